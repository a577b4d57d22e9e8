// The lookup of a shared web page's application by the signed-in main
// widget against the local organisation server's application server: the
// completed share record, the three failures with their log lines, the
// application id sent whole, verified TLS by host name and by IPv4 literal,
// and lookups at once each completing the record of its own message.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>

#include "core/start_options.h"
#include "kxmpp/stream/client_rig.h"
#include "main_widget_fixture.h"
#include "support/log_capture.h"
#include "window/main_widget.h"
#include "window/share_app_lookup.h"
#include "xmpp/model/xmppserverinfo.h"

namespace {

const char* const kPath = "/app/query_appinfo";

// The record another program handed over, with a key of its own.
QString handedRecord(const QString& title, const QString& appId) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"vk_share_content_type", "webpage"},
                                                       {"vk_share_web_title", title},
                                                       {"vk_share_web_url", "https://pages.test/" + title},
                                                       {"vk_share_web_des", "about " + title},
                                                       {"vk_share_web_thumb", ""},
                                                       {"vk_share_app_name", ""},
                                                       {"vk_share_app_icon", ""},
                                                       {"vk_share_app_id", appId},
                                                       {"program_secret", "x"}})
                                 .toJson(QJsonDocument::Compact));
}

QJsonObject objectOf(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

}  // namespace

TEST(ShareAppLookup, TheTransportFollowsTheHostsForm) {
    for (const auto& [host, flag] : std::vector<std::pair<const char*, int>>{
             {"127.0.0.1", 2}, {"10.20.30.40", 2}, {"localhost", 4}, {"apps.tarno.test", 4}, {"", 4}}) {
        EXPECT_EQ(ShareAppLookup::transportFlag(QString::fromLatin1(host)), flag) << host;
    }
}

class WebShare : public MainWidgetTest {
protected:
    void SetUp() override {
        MainWidgetTest::SetUp();
        info()->appServerIp = QStringLiteral("localhost");
        info()->appServerPort = server->appPort();
        startOptions().shareData = handedRecord(QStringLiteral("plan"), QStringLiteral("wiki.tarno"));
    }
    void TearDown() override {
        answer(QJsonObject{{"path", kPath}});
        startOptions().shareData.clear();
        MainWidgetTest::TearDown();
    }
    static XmppServerInfo* info() { return XmppServerInfo::instance(); }
    static void answer(const QJsonObject& request) {
        ASSERT_TRUE(server->control(QStringLiteral("app-answer"), request).value(QStringLiteral("ok")).toBool());
    }
    // Looks the application up for the message uuid; true when it succeeded.
    static bool lookUp(const QString& appId, const QString& uuid) {
        QSignalSpy succeeded(mainWidget(), &MainWidget::parseShareSuccess);
        QSignalSpy failed(mainWidget(), &MainWidget::parseShareFailed);
        mainWidget()->searchShareParth(appId, uuid);
        EXPECT_TRUE(waitUntil([&] { return succeeded.size() + failed.size() > 0; }, 15000));
        settle(50);
        EXPECT_EQ(succeeded.size() + failed.size(), 1);
        const QSignalSpy& outcome = succeeded.isEmpty() ? failed : succeeded;
        EXPECT_EQ(outcome.isEmpty() ? QString() : outcome.first().first().toString(), uuid);
        return !succeeded.isEmpty();
    }
    static QStringList sentForms() {
        QStringList bodies;
        for (const QJsonValue& row : server->rows(QStringLiteral("app_requests"))) {
            if (row[QStringLiteral("path")].toString() == QLatin1String(kPath)) {
                bodies << row[QStringLiteral("body")].toString();
            }
        }
        return bodies;
    }
};

TEST_F(WebShare, ASuccessCompletesTheRecordWithExactlyTheEightKeys) {
    struct Case {
        const char* what;
        const char* host;
        const char* appId;
        const char* appName;
    };
    for (const Case& c : std::vector<Case>{
             {"by host name", "localhost", "wiki.tarno", "Tarnovelix Wiki"},
             {"by IPv4 literal, checked against the certificate's IP name", "127.0.0.1", "wiki.tarno",
              "Tarnovelix Wiki"},
             {"an id with & and = arrives whole", "localhost", "tickets&id=7", "Tickets"},
         }) {
        SCOPED_TRACE(c.what);
        info()->appServerIp = QString::fromLatin1(c.host);
        const QString handed = handedRecord(QStringLiteral("plan"), QString::fromUtf8(c.appId));
        startOptions().shareData = handed;
        const QString uuid = QStringLiteral("share-") + QString::fromLatin1(c.host);
        ASSERT_TRUE(lookUp(QString::fromUtf8(c.appId), uuid));
        const QJsonObject record = objectOf(mainWidget()->shareRecord(uuid));
        EXPECT_EQ(record.keys(), QStringList({"vk_share_app_icon", "vk_share_app_id", "vk_share_app_name",
                                              "vk_share_content_type", "vk_share_web_des", "vk_share_web_thumb",
                                              "vk_share_web_title", "vk_share_web_url"}));
        EXPECT_EQ(record["vk_share_app_name"].toString(), QString::fromUtf8(c.appName));
        EXPECT_EQ(record["vk_share_app_id"].toString(), QString::fromUtf8(c.appId));
        EXPECT_EQ(record["vk_share_web_title"].toString(), "plan");
        EXPECT_TRUE(record["vk_share_web_thumb"].toString().endsWith("icon-small.png"));
        EXPECT_EQ(startOptions().shareData, mainWidget()->shareRecord(uuid)) << "the program's record takes it";
        QUrlQuery form(sentForms().last());
        EXPECT_EQ(form.queryItemValue("app_id", QUrl::FullyDecoded), QString::fromUtf8(c.appId));
    }

    // An answer without the application's name still succeeds, empty there.
    answer(QJsonObject{{"path", kPath}, {"body", R"({"return_code":0,"icon_url":7})"}});
    ASSERT_TRUE(lookUp(QStringLiteral("wiki.tarno"), QStringLiteral("bare")));
    const QJsonObject bare = objectOf(mainWidget()->shareRecord(QStringLiteral("bare")));
    EXPECT_EQ(bare.size(), 8);
    EXPECT_EQ(bare["vk_share_app_name"], QJsonValue(QString()));
    EXPECT_EQ(bare["vk_share_app_icon"], QJsonValue(QString()));
}

TEST_F(WebShare, FailuresLogAndLeaveTheRecord) {
    const QString handed = startOptions().shareData;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString line;
    };
    for (const Case& c : std::vector<Case>{
             {"an unknown application", [] {}, QStringLiteral("id was not right: %1 return code is 4").arg(handed)},
             {"an empty object", [] { answer({{"path", kPath}, {"body", "{}"}}); },
              QStringLiteral("I got an error response from server !")},
             {"no JSON", [] { answer({{"path", kPath}, {"body", "<html>"}}); },
              QStringLiteral("I got an error response from server !")},
             {"a dropped connection", [] { answer({{"path", kPath}, {"drop", true}}); },
              QStringLiteral("I got no response from server !")},
             {"another host's certificate",
              [] {
                  answer({{"path", kPath}});
                  info()->appServerPort = server->appElsewherePort();
              },
              QStringLiteral("I got no response from server !")},
         }) {
        SCOPED_TRACE(c.what);
        c.arrange();
        LogCapture log;
        const QString appId = QStringLiteral("nobody.tarno");
        EXPECT_FALSE(lookUp(appId, QStringLiteral("failing")));
        EXPECT_TRUE(log.contains(c.line)) << qPrintable(log.text());
        EXPECT_EQ(startOptions().shareData, handed);
        EXPECT_TRUE(mainWidget()->shareRecord(QStringLiteral("failing")).isEmpty());
    }
}

TEST_F(WebShare, LookupsAtOnceEachCompleteTheirOwnRecord) {
    QSignalSpy succeeded(mainWidget(), &MainWidget::parseShareSuccess);
    startOptions().shareData = handedRecord(QStringLiteral("first"), QStringLiteral("wiki.tarno"));
    mainWidget()->searchShareParth(QStringLiteral("wiki.tarno"), QStringLiteral("one"));
    // Another program hands over its page while the first answer is on its
    // way.
    startOptions().shareData = handedRecord(QStringLiteral("second"), QStringLiteral("tickets&id=7"));
    mainWidget()->searchShareParth(QStringLiteral("tickets&id=7"), QStringLiteral("two"));
    ASSERT_TRUE(waitUntil([&] { return succeeded.size() == 2; }, 15000));
    const QJsonObject one = objectOf(mainWidget()->shareRecord(QStringLiteral("one")));
    const QJsonObject two = objectOf(mainWidget()->shareRecord(QStringLiteral("two")));
    EXPECT_EQ(one["vk_share_web_title"].toString() + " " + one["vk_share_app_name"].toString(),
              "first Tarnovelix Wiki");
    EXPECT_EQ(two["vk_share_web_title"].toString() + " " + two["vk_share_app_name"].toString(), "second Tickets");
    EXPECT_EQ(objectOf(startOptions().shareData)["vk_share_app_name"].toString(), "Tickets")
        << "the first answer leaves the newer page alone";
}
