#include "app/update_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "core/working_folder.h"
#include "storage/settingsvalues.h"
#include "support/log_capture.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/http_echo_server.h"
#include "xmpp/net/velknetwork.h"

using App::UpdateCheck;

namespace {

const qint32 kNow = 1800000000;

// The clock and random part of one check, a scratch working folder and the
// application server's address.
struct CheckRig {
    QTemporaryDir folder;
    QString previousFolder = workingFolder();
    int random = 0;
    UpdateCheck check{UpdateCheck::Clock{[] { return kNow; }, [this] { return random; }}};
    QSignalSpy checking{&check, &UpdateCheck::updateChecking};
    QSignalSpy failed{&check, &UpdateCheck::updateFailed};
    QSignalSpy latest{&check, &UpdateCheck::updateLatest};

    explicit CheckRig(const QString& host = QStringLiteral("127.0.0.1"), quint16 port = 9) {
        setWorkingFolder(folder.path() + QLatin1Char('/'));
        Local::settings().autoUpdate = true;
        Local::settings().updateCheckTime = 0;
        XmppServerInfo::ensureCreated();
        XmppServerInfo::instance()->appServerIp = host;
        XmppServerInfo::instance()->appServerPort = port;
    }
    ~CheckRig() {
        check.stop();
        setWorkingFolder(previousFolder);
    }
    // The last check so long ago that the next one is due in `seconds`.
    void nextDueIn(qint64 seconds) { Local::settings().updateCheckTime = qint32(kNow - 28800 - random + seconds); }
    void leaveStaleDownload(const QString& name) {
        QDir(folder.path()).mkpath(QStringLiteral("kupdates/") + name);
    }
};

}  // namespace

TEST(UpdateCheck, WhenTheNextRequestGoesOut) {
    const struct {
        const char* name;
        qint64 dueIn;  // seconds until the next check is due
        int random;
        const char* stale;  // a file left in the update folder
        bool forceWait, forceCheck;
        bool sent;
    } cases[] = {
        {"last check 10 hours ago", -7200, 0, nullptr, false, false, true},
        {"wrong clock, far in the future", 57601, 0, nullptr, false, false, true},
        {"due in an hour", 3600, 0, nullptr, false, false, false},
        {"due in an hour, random part counts", 3600, 1200, nullptr, false, false, false},
        {"an interrupted download waits", 3600, 0, "kupdate123", false, false, true},
        {"stale names are case-insensitive", 3600, 0, "KLinuxUpd7", false, false, true},
        {"only digits may follow the name", 3600, 0, "kupdate12.tmp", false, false, false},
        {"forceWait ignores the download", 3600, 0, "kupdate123", true, false, false},
        {"forceCheck sends", 3600, 0, nullptr, false, true, true},
    };
    for (const auto& c : cases) {
        CheckRig rig;
        rig.random = c.random;
        rig.nextDueIn(c.dueIn);
        if (c.stale) {
            rig.leaveStaleDownload(QString::fromLatin1(c.stale));
        }
        rig.check.start(c.forceWait, c.forceCheck);
        EXPECT_EQ(rig.checking.count(), c.sent ? 1 : 0) << c.name;
        if (!c.sent) {
            EXPECT_TRUE(rig.check.timer().isActive()) << c.name;
            EXPECT_EQ(rig.check.timer().interval(), (c.dueIn + 5) * 1000) << c.name;
        }
    }
}

TEST(UpdateCheck, AutomaticUpdatesOffSendNothingAndArmNothing) {
    CheckRig rig;
    Local::settings().autoUpdate = false;
    rig.check.start(false, true);
    EXPECT_EQ(rig.checking.count(), 0);
    EXPECT_FALSE(rig.check.timer().isActive());
    Local::settings().autoUpdate = true;
}

TEST(UpdateCheck, ACheckInFlightIsNotDoubled) {
    CheckRig rig;
    rig.check.start(false, true);
    rig.check.start(false, true);
    EXPECT_EQ(rig.checking.count(), 1);
}

TEST(UpdateCheck, AnotherHostsCertificateFailsTheCheckAndSchedulesTheNext) {
    HttpEchoServer server;
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    ASSERT_TRUE(VelkNetWork::loadExtraCaCertificates(server.authorityPath()));
    LogCapture log;
    CheckRig rig(QStringLiteral("127.0.0.1"), server.otherNamePort());
    rig.check.start(false, true);
    ASSERT_EQ(rig.checking.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.failed.count() == 1; }, 30000));
    EXPECT_TRUE(log.contains(QStringLiteral("App Error: could not get current version (update check): ")));
    // Counted as a check: the next one is eight to sixteen hours away.
    EXPECT_EQ(Local::settings().updateCheckTime, kNow);
    EXPECT_TRUE(rig.check.timer().isActive());
    EXPECT_EQ(rig.check.timer().interval(), (28800 + 5) * 1000);
}

TEST(UpdateCheck, TheRequestNamesThisClientAndAnAnswerWithoutCodeOffersNothing) {
    HttpEchoServer server;
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    ASSERT_TRUE(VelkNetWork::loadExtraCaCertificates(server.authorityPath()));
    LogCapture log;
    // An IPv4 literal is verified like a name: the certificate carries it.
    CheckRig rig(QStringLiteral("127.0.0.1"), server.httpsPort());
    rig.random = 100;
    Local::settings().updateSerial = QStringLiteral("Release");
    rig.check.start(false, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.check.timer().isActive(); }, 30000));
    EXPECT_EQ(rig.failed.count(), 0);
    // The echo is JSON without "result_code": read as 0 with no "info".
    EXPECT_EQ(rig.latest.count(), 0);
    EXPECT_TRUE(rig.check.releaseNotes().isEmpty());
    EXPECT_EQ(Local::settings().updateCheckTime, kNow);
    EXPECT_EQ(rig.check.timer().interval(), (28800 + 100 + 5) * 1000);
    EXPECT_FALSE(log.contains(QStringLiteral("an update is offered")));
}
