// The application server's origin rule and the script bridge, without pages:
// the bridge's page address is a plain function here.
#include <gtest/gtest.h>

#include <memory>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include "browser/app_server_origin.h"
#include "browser/browser_style.h"
#include "browser/velk_js_bridge.h"

namespace {

// Runs the function for the bridge's next user-information request only.
void onNextRequest(VelkJsBridge& bridge, std::function<void(const QString&)> function) {
    // The handler needs the connection's handle, which exists only after connect() has returned.
    // The handler's copy of the shared pointer sees the value assigned then and keeps it alive
    // after this function ends.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&bridge, &VelkJsBridge::currentUserInfo, &bridge, [=](const QString& id) {
        // Disconnected before the call, so that a further request made while the function runs
        // does not start it a second time.
        QObject::disconnect(*connection);
        function(id);
    });
}

TEST(AppServerOrigin, HttpsHostAndPortOnly) {
    const struct { const char* url; const char* origin; bool matches; } cases[] = {
        {"https://localhost:8443/article?id=1", "https://localhost:8443", true},
        {"https://LocalHost:8443/x", "https://localhost:8443", true},
        {"https://localhost:8443/x", "https://LOCALHOST:8443", true},
        {"https://localhost/x", "https://localhost", true},
        {"https://localhost:443/x", "https://localhost", true},
        {"http://localhost:8443/x", "https://localhost:8443", false},
        {"https://localhost:8444/x", "https://localhost:8443", false},
        {"https://127.0.0.1:8443/x", "https://localhost:8443", false},
        {"https://localhost.evil.test:8443/x", "https://localhost:8443", false},
        {"https://evil.test/?https://localhost:8443", "https://localhost:8443", false},
        {"https://localhost:8443/x", "", false},
        {"https://localhost:8443/x", "http://localhost:8443", false},
        {"https://localhost:8443/x", "not an origin", false},
        {"", "https://localhost:8443", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAppServerOrigin(QUrl(QString::fromLatin1(c.url)), QString::fromLatin1(c.origin)), c.matches)
            << c.url << " / " << c.origin;
    }
}

// The bridge asks for the page address through a function that reads the member, so a test moves
// the page to another origin by assigning to it.
class BridgeTest : public ::testing::Test
{
protected:
    void SetUp() override {
        BrowserStyle::initFor(96, 1.0);
        // The origin is set through a static function and one test empties it, so it is set anew
        // for every test.
        BrowserStyle::setAppServerOrigin(QStringLiteral("https://localhost:8443"));
        bridge.setPageAddress([this] { return address; });
    }
    // Answers the next user-information request after the delay.
    void answerAfter(int ms, const QString& info, bool rightKey = true) {
        // The answer comes from a timer, while getCurrentUserInfo() is still waiting for it. This
        // works only because that wait lets events run.
        onNextRequest(bridge, [=](const QString& id) {
            QTimer::singleShot(ms, &bridge, [=] {
                const QString key = rightKey ? id : QStringLiteral("0123");
                bridge.setCurrentUserInfo(QStringLiteral("{\"key\":\"%1\",\"info\":\"%2\"}").arg(key, info).toUtf8());
            });
        });
    }

    // Declared before the bridge and so destroyed after it: the bridge's address function reads
    // this member.
    QUrl address = QUrl(QStringLiteral("https://localhost:8443/article"));
    VelkJsBridge bridge;
};

TEST_F(BridgeTest, LogsAndMessagesPassOnlyWhenNotEmpty) {
    QSignalSpy logs(&bridge, &VelkJsBridge::receiveLog);
    QSignalSpy messages(&bridge, &VelkJsBridge::getWebMessage);
    bridge.postLog(QString());
    // The result is true although nothing is passed on, so it does not tell whether a message was
    // delivered; the signal counts do.
    EXPECT_TRUE(bridge.postMessage(QString()));
    EXPECT_EQ(logs.count() + messages.count(), 0);
    bridge.postLog(QStringLiteral("page ready"));
    EXPECT_TRUE(bridge.postMessage(QStringLiteral("{\"action\":\"go_to_channel_info\"}")));
    ASSERT_EQ(logs.count(), 1);
    EXPECT_EQ(logs.at(0).at(0).toString(), QStringLiteral("page ready"));
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(BridgeTest, APageOfAnotherOriginGetsNothing) {
    QSignalSpy logs(&bridge, &VelkJsBridge::receiveLog);
    QSignalSpy messages(&bridge, &VelkJsBridge::getWebMessage);
    QSignalSpy asks(&bridge, &VelkJsBridge::currentUserInfo);
    // Each address differs from the allowed origin in one part only: the host, the scheme, then
    // the port.
    for (const char* url : {"https://127.0.0.1:8443/article", "http://localhost:8443/article",
                            "https://localhost:9000/article"}) {
        address = QUrl(QString::fromLatin1(url));
        bridge.postLog(QStringLiteral("x"));
        EXPECT_TRUE(bridge.postMessage(QStringLiteral("x")));
        EXPECT_EQ(bridge.getCurrentUserInfo(), QString()) << url;
    }
    // With no origin set, even the page address that was allowed before is refused.
    BrowserStyle::setAppServerOrigin(QString());
    address = QUrl(QStringLiteral("https://localhost:8443/article"));
    EXPECT_EQ(bridge.getCurrentUserInfo(), QString());
    // No request went out either: a foreign page is turned away before the messenger is asked.
    EXPECT_EQ(logs.count() + messages.count() + asks.count(), 0);
}

TEST_F(BridgeTest, TheAnswerWithTheRightKeyIsReturnedAsItArrives) {
    answerAfter(100, QStringLiteral("6e616d65"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(bridge.getCurrentUserInfo(), QStringLiteral("6e616d65"));
    // The answer is due after 100 ms and an unanswered wait takes at least 2500, so staying under
    // 1000 shows that the answer itself ended the wait.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(bridge.isWaiting());
}

TEST_F(BridgeTest, RequestIdsAreFreshHexDigits) {
    QStringList ids;
    // This connection stays for the whole test beside the one-time handlers of answerAfter(), so
    // it sees the id of both requests.
    QObject::connect(&bridge, &VelkJsBridge::currentUserInfo, [&](const QString& id) { ids << id; });
    answerAfter(0, QStringLiteral("a"));
    bridge.getCurrentUserInfo();
    answerAfter(0, QStringLiteral("b"));
    bridge.getCurrentUserInfo();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);
    for (const QString& id : ids) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch()) << qPrintable(id);
    }
}

TEST_F(BridgeTest, AWrongKeyOrALateAnswerIsDropped) {
    answerAfter(50, QStringLiteral("wrong"), false);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(bridge.getCurrentUserInfo(), QString());
    // The wrong key came after 50 ms but did not end the wait, which ran to its time limit. The
    // bounds are wide to allow for a slow machine.
    EXPECT_GE(clock.elapsed(), 2500);
    EXPECT_LT(clock.elapsed(), 6000);

    // An answer after the wait finds nobody; the next call starts empty.
    QString lateId;
    // Only notes the id and gives no answer, so the next call also runs to its time limit before
    // the late answer is handed over.
    onNextRequest(bridge, [&](const QString& id) { lateId = id; });
    bridge.getCurrentUserInfo();
    bridge.setCurrentUserInfo(QStringLiteral("{\"key\":\"%1\",\"info\":\"late\"}").arg(lateId).toUtf8());
    bridge.setCurrentUserInfo(QByteArrayLiteral("not json"));
    answerAfter(10, QStringLiteral("fresh"));
    // Neither the late answer, though its key was once right, nor the text that is not JSON may be
    // kept and returned here.
    EXPECT_EQ(bridge.getCurrentUserInfo(), QStringLiteral("fresh"));
}

TEST_F(BridgeTest, ASecondCallWhileOneWaitsGetsAnEmptyText) {
    QString inner = QStringLiteral("unset");
    // The second call starts at 20 ms, inside the outer wait, and the outer answer follows at 80
    // ms. The inner call must neither use up the outer request nor replace its key, or "outer"
    // would not come back.
    onNextRequest(bridge, [&](const QString& id) {
        QTimer::singleShot(20, &bridge, [&] { inner = bridge.getCurrentUserInfo(); });
        // The id is copied because the handler's parameter is gone when the timer fires; the
        // test's locals outlive the outer call.
        QTimer::singleShot(80, &bridge, [&, id] {
            bridge.setCurrentUserInfo(QStringLiteral("{\"key\":\"%1\",\"info\":\"outer\"}").arg(id).toUtf8());
        });
    });
    EXPECT_EQ(bridge.getCurrentUserInfo(), QStringLiteral("outer"));
    EXPECT_EQ(inner, QString());
}

}  // namespace
