// The server's order to collect the debug logs, signed in to the local
// organisation server: the zip of the period reaches the object store, the
// server's record holds its address and the zip is gone; refused ids pack
// nothing; a failed upload keeps the zip and tells nothing.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

#include "app/cloud_files.h"
#include "core/working_folder.h"
#include "kxmpp/stream/client_rig.h"
#include "main_widget_fixture.h"
#include "storage/logscollectiontask.h"
#include "window/main_widget.h"
#include "xmpp/cloud/local_stores.h"

namespace {

QString timeText(const QDateTime& time) {
    return time.toString(LogsCollectionTask::kTimeFormat);
}

QString folder() {
    return LogsCollectionTask::logsFolder();
}

QStringList zips() {
    return QDir(folder()).entryList({QStringLiteral("*.zip")}, QDir::Files);
}

class LogsTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        // The program's upload of the log archive.
        App::fillCloudFileHooks();
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        pointAtLocalStores(*server, cloudFile::StoreKind::Chunk);
        QDir().mkpath(folder());
        for (const QString& zip : zips()) {
            QFile::remove(folder() + zip);
        }
        QFile log(folder() + QStringLiteral("collected_piece.log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("a line the organisation asked for\n");
    }
    // The server's records of the collection.
    QJsonArray records(const QString& id) {
        QJsonArray found;
        for (const QJsonValue& row : server->rows(QStringLiteral("log_collections"))) {
            if (row.toObject().value(QStringLiteral("collect_id")).toString() == id) {
                found.append(row);
            }
        }
        return found;
    }
    void order(const QString& id) {
        const QDateTime now = QDateTime::currentDateTime();
        ASSERT_TRUE(server->collectLogs(QStringLiteral("u1001"), id, timeText(now.addSecs(-3600)),
                                        timeText(now.addSecs(3600))));
    }
    QByteArray fetch(const QString& address) {
        QNetworkAccessManager network;
        QNetworkRequest request{QUrl(address)};
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({server->certificate()});
        request.setSslConfiguration(ssl);
        QNetworkReply* reply = network.get(request);
        waitUntil([reply] { return reply->isFinished(); }, 15000);
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        delete reply;
        return body;
    }
};

TEST_F(LogsTest, TheOrderedZipGoesUpAndItsAddressIsReported) {
    order(QStringLiteral("collect_7-A"));
    ASSERT_TRUE(waitUntil([this] { return !records(QStringLiteral("collect_7-A")).isEmpty(); }, 30000));
    const QJsonObject record = records(QStringLiteral("collect_7-A")).first().toObject();
    EXPECT_EQ(record.value(QStringLiteral("account")).toString(), "u1001");
    EXPECT_EQ(record.value(QStringLiteral("status")).toString(), "success");
    const QString address = record.value(QStringLiteral("log_url")).toString();
    ASSERT_TRUE(address.startsWith(QStringLiteral("http"))) << address.toStdString();
    EXPECT_TRUE(zips().isEmpty()) << "the zip is deleted once up";

    const QByteArray zip = fetch(address);
    ASSERT_TRUE(zip.startsWith("PK\x03\x04")) << "the store gives back a zip";
    EXPECT_TRUE(zip.contains("collected_piece.log"));
}

// The orders are carried out in turn: once the last is reported, a refused
// one before it would have been too.
TEST_F(LogsTest, ACollectIdOfAnotherFormPacksNothing) {
    const QStringList refused = {QStringLiteral("../../evil"), QStringLiteral("a b"), QString(65, QLatin1Char('x')),
                                 QStringLiteral("id&status=failed"), QString()};
    for (const QString& id : refused) {
        order(id);
    }
    order(QString(64, QLatin1Char('y')));
    ASSERT_TRUE(waitUntil([this] { return !records(QString(64, QLatin1Char('y'))).isEmpty(); }, 30000));
    for (const QString& id : refused) {
        EXPECT_TRUE(records(id).isEmpty()) << id.toStdString();
    }
}

// The upload's end as the store reports it: a failure keeps the zip and
// tells the server nothing; a name that is not one of DebugLogs' files is
// never deleted.
TEST_F(LogsTest, OnlyASucceededUploadOfADebugLogsZipDeletesIt) {
    const QString zip = QStringLiteral("u1001_kept_logs.zip");
    QFile(folder() + zip).open(QIODevice::WriteOnly);
    const QString outside = workingFolder() + QStringLiteral("outside.zip");
    QFile(outside).open(QIODevice::WriteOnly);

    mainWidget()->onLogsSent(3, QStringLiteral("failed_upload"), zip, QStringLiteral("f1"));
    EXPECT_TRUE(QFile::exists(folder() + zip));
    mainWidget()->onLogsSent(0, QStringLiteral("outside_name"), QStringLiteral("../outside.zip"), QStringLiteral("f2"));
    EXPECT_TRUE(QFile::exists(outside));
    settle(1500);
    EXPECT_TRUE(records(QStringLiteral("failed_upload")).isEmpty());
    QFile::remove(outside);
}

}  // namespace
