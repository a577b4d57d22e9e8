// The desktop login request and the partner sign-ons against the local
// organisation server, the online presence and the log-collection report,
// and the session's small address pieces.

#include "signin_fixture.h"

#include "xmpp/store/savedaccounts.h"

#include "devserver/org_rig.h"
#include "lang/langtext.h"
#include "support/log_capture.h"
#include "kxmpp/stream/client_rig.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"
#include "xmpp/session/chatkinds.h"
#include "xmpp/session/joingrouppresence.h"
#include "xmpp/session/partnerlogin.h"
#include "xmpp/session/sessionaddresses.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/savedaccounts.h"

#include "kxmpp/kxmpppresence.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamWriter>

namespace {

using Xmpp::XmppManager;

QJsonArray requestsTo(DevServer &server, const QString &path)
{
    QJsonArray matching;
    for (const QJsonValue &row : server.rows("app_requests")) {
        if (row.toObject().value("path").toString() == path)
            matching.append(row);
    }
    return matching;
}

TEST_F(SignInSuite, TheDesktopLoginGrantsASessionTheTokenLoginUses)
{
    QList<QPair<int, QString>> answers;
    QObject watcher;
    QObject::connect(manager(), &XmppManager::desktopLoginRequest, &watcher,
                     [&](int code, const QString &text) { answers.append({code, text}); });
    const auto ask = [&](const QString &user) {
        answers.clear();
        manager()->requestPcLogin({{"username", user}, {"deviceName", "desk 7"}, {"resource", "pc"}});
        return waitUntil([&] { return !answers.isEmpty(); });
    };
    ASSERT_TRUE(ask("u1001"));
    ASSERT_EQ(answers[0].first, 0);
    const QString sessionId = answers[0].second;
    EXPECT_EQ(sessionId.size(), 32);
    // The server reads the query decoded.
    EXPECT_EQ(requestsTo(*server, "/app/desktopLogin").last().toObject().value("query").toString(),
              QStringLiteral("deviceName=desk 7&resource=pc&username=u1001"));

    ASSERT_TRUE(ask("u9999"));
    EXPECT_EQ(answers[0], qMakePair(3, QStringLiteral("no such account")));
    // Success without a session id, and a body that is no JSON object.
    for (const char *body : {"{\"return_code\":0}", "<html>"}) {
        server->control("app-answer", QJsonObject{{"path", "/app/desktopLogin"}, {"body", body}});
        ASSERT_TRUE(ask("u1001"));
        EXPECT_EQ(answers[0], qMakePair(131476, QString())) << body;
    }
    server->control("app-answer", QJsonObject{{"path", "/app/desktopLogin"}});

    // A token sign-in leaves the saved password alone.
    Xmpp::SavedAccounts::instance()->add(account());
    Xmpp::SavedAccounts::instance()->setPassword(account(), QStringLiteral("kept"));
    SignInRecorder recorder(manager());
    ASSERT_TRUE(manager()->login(account(), password(), "pc", sessionId, true));
    ASSERT_TRUE(recorder.waitFor("loginSucceed")) << qPrintable(recorder.events.join(", "));
    EXPECT_EQ(Xmpp::SavedAccounts::instance()->password(account()), "kept");
    EXPECT_EQ(manager()->loginAccessToken(),
              manager()->client().configuration().serverParameters().value("access_token"));
}

TEST(AppServerUrl, ThePortFollowsTheHostUnlessItIsZero)
{
    XmppServerInfo *info = XmppServerInfo::instance();
    const quint16 kept = info->appServerHttpPort;
    const QString host = info->appServerIp;
    info->appServerIp = QStringLiteral("app.test");
    info->appServerHttpPort = 0;
    EXPECT_EQ(Xmpp::appServerUrl("/app/x"), "https://app.test/app/x");
    info->appServerHttpPort = 8443;
    EXPECT_EQ(Xmpp::appServerUrl("/app/x"), "https://app.test:8443/app/x");
    info->appServerIp = host;
    info->appServerHttpPort = kept;
}

// The partner platforms stand on "localhost", the application server on
// 127.0.0.1: a different host, which must never see the access token.
TEST_F(SignInSuite, EachPartnerFormatEndsInAPasswordLoginOfItsAccount)
{
    XmppServerInfo *info = XmppServerInfo::instance();
    info->korvandisHost = info->mersaloHost = info->quorbTokenHost = QStringLiteral("localhost");
    info->korvandisPort = info->mersaloPort = info->quorbTokenPort = server->appPort();
    struct Case
    {
        const char *edition;
        const char *path;
    };
    for (const Case &c : {Case{"korvandis", "/api/sso/user"}, Case{"mersalo", "/api/oauth/sso/t%2F1%20x"},
                          Case{"quorb", "/KRVO_TANSEL/cas/auth/authToken"}}) {
        signOut();
        info->tokenLogin = QLatin1String(c.edition);
        SignInRecorder recorder(manager());
        ASSERT_TRUE(manager()->tokenLogin(0, "t/1 x", "desk"));
        ASSERT_TRUE(recorder.waitFor("loginSucceed")) << c.edition << qPrintable(recorder.events.join(", "));
        EXPECT_EQ(XmppManager::currentUsername(), account());
        const QJsonArray asked = requestsTo(*server, QString::fromLatin1(c.path).replace("%2F", "/").replace("%20", " "));
        ASSERT_FALSE(asked.isEmpty()) << c.edition;
        const QJsonObject request = asked.last().toObject();
        EXPECT_TRUE(request.value("token").toString().isEmpty()) << c.edition;
        if (QLatin1String(c.edition) == QLatin1String("korvandis"))
            EXPECT_EQ(request.value("body").toString(), QStringLiteral("access_token=t%2F1%20x"));
        if (QLatin1String(c.edition) == QLatin1String("quorb"))
            EXPECT_EQ(request.value("query").toString(), QStringLiteral("token=t/1 x"));
    }
    EXPECT_EQ(XmppManager::partnerUserId(), "partner-77");

    // Signed in now: a second sign-on still carries no token to the partner.
    const int before = requestsTo(*server, "/KRVO_TANSEL/cas/auth/authToken").size();
    ASSERT_FALSE(manager()->loginAccessToken().isEmpty());
    manager()->tokenLogin(0, "again", "desk");
    ASSERT_TRUE(waitUntil([&] { return requestsTo(*server, "/KRVO_TANSEL/cas/auth/authToken").size() > before; }));
    EXPECT_TRUE(requestsTo(*server, "/KRVO_TANSEL/cas/auth/authToken").last().toObject().value("token").toString().isEmpty());
    signOut();

    // A name with a letter, and an edition without a partner route.
    info->tokenLogin = QStringLiteral("korvandis");
    server->control("app-answer", QJsonObject{{"path", "/api/sso/user"},
                                              {"body", "{\"attrMap\":{\"EXT_CHAT\":\"10a1\",\"password\":\"x\"}}"}});
    SignInRecorder recorder(manager());
    ASSERT_TRUE(manager()->tokenLogin(0, "t", "desk"));
    ASSERT_TRUE(recorder.waitFor("loginFailed"));
    EXPECT_EQ(recorder.events.at(recorder.indexOf("loginFailed")), "loginFailed 1002 ");
    server->control("app-answer", QJsonObject{{"path", "/api/sso/user"}});
    info->tokenLogin = QStringLiteral("other");
    recorder.events.clear();
    EXPECT_FALSE(manager()->tokenLogin(0, "t", "desk"));
    EXPECT_EQ(recorder.events, QStringList{"loginFailed 1003 "});
    EXPECT_FALSE(manager()->tokenLogin(0, "", "desk"));
    info->tokenLogin.clear();
}

// The partner's answer comes back whenever the partner sends it: by then the
// user may have logged out or started another sign-on, and the answer must
// not sign its account in over that.
TEST_F(SignInSuite, APartnerAnswerAfterALogoutOrANewerSignOnSignsNothingIn)
{
    XmppServerInfo *info = XmppServerInfo::instance();
    info->korvandisHost = info->quorbTokenHost = QStringLiteral("localhost");
    info->korvandisPort = info->quorbTokenPort = server->appPort();
    const auto answered = [] { return waitUntil([] { return VelkNetWork::pendingCount() == 0; }); };

    // Logged out, and then a direct login of the user's choice, while the
    // quorb partner (which names u1001) is still to answer.
    for (bool loginAfter : {false, true}) {
        signOut();
        info->tokenLogin = QStringLiteral("quorb");
        SignInRecorder recorder(manager());
        ASSERT_TRUE(manager()->tokenLogin(0, "t", "desk"));
        manager()->logout();
        if (loginAfter)
            ASSERT_TRUE(manager()->passwordLogin("u1002", "wrong", "desk", false));
        ASSERT_TRUE(answered());
        EXPECT_EQ(recorder.count("p3"), loginAfter ? 1 : 0) << qPrintable(recorder.events.join(", "));
        if (loginAfter)
            EXPECT_EQ(manager()->client().configuration().user().toStdString(), "u1002");
        else
            EXPECT_EQ(manager()->connectState(), XmppManager::NotConnected);
    }
    signOut();

    // Two sign-ons in a row: only the second one's answer counts, here a
    // refusal, though the first one's partner names an account.
    server->control("app-answer", QJsonObject{{"path", "/api/sso/user"},
                                              {"body", "{\"attrMap\":{\"EXT_CHAT\":\"10a1\",\"password\":\"x\"}}"}});
    SignInRecorder recorder(manager());
    info->tokenLogin = QStringLiteral("quorb");
    ASSERT_TRUE(manager()->tokenLogin(0, "first", "desk"));
    info->tokenLogin = QStringLiteral("korvandis");
    ASSERT_TRUE(manager()->tokenLogin(0, "second", "desk"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(recorder.count("p3"), 0) << qPrintable(recorder.events.join(", "));
    EXPECT_EQ(recorder.count("loginFailed 1002 "), 1);
    EXPECT_EQ(manager()->connectState(), XmppManager::NotConnected);
    server->control("app-answer", QJsonObject{{"path", "/api/sso/user"}});
    info->tokenLogin.clear();
}

TEST_F(SignInSuite, APlainListenerInAPartnersPlaceGetsNeitherTokenNorPassword)
{
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = plain.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] {
            received += socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
        });
    });
    XmppServerInfo *info = XmppServerInfo::instance();
    info->tokenLogin = QStringLiteral("quorb");
    info->quorbTokenHost = QStringLiteral("127.0.0.1");
    info->quorbTokenPort = plain.serverPort();
    SignInRecorder recorder(manager());
    ASSERT_TRUE(manager()->tokenLogin(0, "partner-secret", "desk"));
    ASSERT_TRUE(recorder.waitFor("loginFailed"));
    EXPECT_EQ(recorder.events.at(recorder.indexOf("loginFailed")), "loginFailed 1002 ");
    EXPECT_FALSE(received.contains("partner-secret"));
    EXPECT_FALSE(received.contains("X-Access-Token"));
    info->tokenLogin.clear();
}

// The partner's token travels in its address (a path segment, a query
// item), which the network's error texts quote.
TEST_F(SignInSuite, APartnerAnsweringWithAnErrorLeavesTheTokenOutOfTheLog)
{
    XmppServerInfo *info = XmppServerInfo::instance();
    info->mersaloHost = info->quorbTokenHost = QStringLiteral("localhost");
    // The chunk store knows neither partner's path: it answers 404.
    info->mersaloPort = info->quorbTokenPort = server->chunkPort();
    for (const char *edition : {"mersalo", "quorb"}) {
        info->tokenLogin = QLatin1String(edition);
        LogCapture log;
        SignInRecorder recorder(manager());
        ASSERT_TRUE(manager()->tokenLogin(0, "partner-secret-77", "desk"));
        ASSERT_TRUE(recorder.waitFor("loginFailed")) << edition;
        EXPECT_EQ(recorder.events.at(recorder.indexOf("loginFailed")), "loginFailed 1002 ") << edition;
        EXPECT_TRUE(log.contains(QStringLiteral("request username and password failed"))) << edition;
        EXPECT_TRUE(log.contains(QStringLiteral("404"))) << edition << qPrintable(log.text());
        EXPECT_FALSE(log.contains(QStringLiteral("partner-secret-77"))) << edition << qPrintable(log.text());
    }
    info->tokenLogin.clear();
}

TEST_F(SignInSuite, TheOnlinePresenceReachesAContactAndTheLogReportTheServer)
{
    OrgRig bruno(*server, "u1002", "demo-1002", "watch");
    ASSERT_TRUE(bruno.signedIn());
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    int progressSeen = -1;
    QObject watcher;
    QObject::connect(manager(), &XmppManager::xmppOnline, &watcher, [&] { progressSeen = manager()->connectProgress; });
    recorder.events.clear();
    EXPECT_TRUE(manager()->sendOnlinePresence());
    EXPECT_EQ(recorder.events, QStringList{"p10"});
    EXPECT_EQ(progressSeen, XmppManager::ProgressOnline);
    const QDomElement presence = bruno.waitFor([](const QDomElement &element) {
        return element.tagName() == "presence" && element.attribute("from").startsWith("u1001@")
               && element.attribute("type").isEmpty();
    });
    EXPECT_FALSE(presence.isNull());

    EXPECT_TRUE(manager()->uploadCollectedLogs("c-9", "https://files.test/logs 1.zip"));
    ASSERT_TRUE(waitUntil([&] { return !server->rows("log_collections").isEmpty(); }));
    const QJsonObject stored = server->rows("log_collections").last().toObject();
    EXPECT_EQ(stored.value("collect_id").toString(), "c-9");
    EXPECT_EQ(stored.value("log_url").toString(), "https://files.test/logs 1.zip");
    const QJsonObject request = requestsTo(*server, "/app/log/collect_result").last().toObject();
    EXPECT_EQ(request.value("query").toString(),
              QStringLiteral("collect_id=c-9&logurl=https://files.test/logs 1.zip&status=success"));
    EXPECT_EQ(request.value("token").toString(), manager()->loginAccessToken());
}

TEST(SessionPieces, PeerNamesOfSessionIdsAndAddresses)
{
    const struct
    {
        const char *sessionId;
        QString peer;
    } cases[] = {
        {"u1_u2", "u2"},       {"u1_u2_5", "u2_5"}, {"u1", ""}, {"u1_u2_5_6", ""},
        {"u1_", ""},           {"_u2", "u2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Xmpp::sessionPeerName(c.sessionId), c.peer) << c.sessionId;
    XmppManager::setCustomerServiceName("helpdesk");
    EXPECT_EQ(Xmpp::sessionPeerName("u1_customerservice"), "helpdesk");
    XmppManager::setCustomerServiceName(QString());

    EXPECT_EQ(Xmpp::botJid("bot_a", "d.test"), "bot_a@bot.d.test");
    EXPECT_EQ(Xmpp::channelJid("c1", "d.test"), "c1@channel.d.test");
    EXPECT_EQ(Xmpp::groupRoomJid("u1_2", "d.test"), "u1_2@conference.d.test");
    EXPECT_EQ(Xmpp::dotJoin("customerservice", "d.test"), "customerservice.d.test");
    // A name that would point the stanza elsewhere gets no address.
    for (const char *bad : {"", "a@evil.test", "a/b", "a b", "a\tb"}) {
        EXPECT_TRUE(Xmpp::groupRoomJid(bad, "d.test").isEmpty()) << bad;
        EXPECT_TRUE(Xmpp::botJid(bad, "d.test").isEmpty()) << bad;
    }
}

TEST(SessionPieces, TheJoinPresenceAsksForTheHistorySince)
{
    const Xmpp::JoinGroupPresence presence("u1_2@conference.d.test", "u1", "2025-03-01T10:00:00Z");
    QByteArray xml;
    QBuffer buffer(&xml);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    presence.toXml(&writer);
    buffer.close();
    QDomDocument document;
    ASSERT_TRUE(document.setContent(xml, true)) << xml.constData();
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), "presence");
    EXPECT_EQ(root.attribute("to"), "u1_2@conference.d.test/u1");
    EXPECT_FALSE(root.hasAttribute("type"));
    const QDomElement x = root.firstChildElement("x");
    EXPECT_EQ(x.namespaceURI(), "http://jabber.org/protocol/muc");
    const QDomElement history = x.firstChildElement("history");
    EXPECT_EQ(history.attribute("since"), "2025-03-01T10:00:00Z");
    EXPECT_EQ(x.childNodes().size(), 1);
    EXPECT_TRUE(history.nextSiblingElement().isNull());
}

TEST_F(SignInSuite, TheCloudWelcomeMessageIsStoredAndAnnounced)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    QList<Xmpp::Message *> announced;
    QObject watcher;
    QObject::connect(manager(), &XmppManager::newMessageReceived, &watcher,
                     [&](Xmpp::Message *message) { announced.append(message); });
    manager()->insertCloudWelcomeMessage();
    manager()->insertCloudWelcomeMessage();
    ASSERT_EQ(announced.size(), 2);
    Xmpp::Message *message = announced[0];
    EXPECT_NE(message->uniqueId(), announced[1]->uniqueId());
    EXPECT_EQ(Xmpp::XmppMessageStorage::instance()->message(message->uniqueId()), message);
    EXPECT_EQ(message->with(), account());
    EXPECT_EQ(message->src(), account());
    EXPECT_EQ(message->dir(), Xmpp::Message::Recv);
    EXPECT_EQ(message->state(), Xmpp::Message::Success);
    EXPECT_EQ(message->readState(), Xmpp::Message::Read);
    EXPECT_TRUE(message->security());
    EXPECT_EQ(message->content(), langText(lng_welcome_velk_cloud));
}

TEST(PartnerAnswers, EachFormatNamesTheAccountOnlyWithDigitsAndAPassword)
{
    using Xmpp::PartnerFormat;
    const struct
    {
        PartnerFormat format;
        const char *body;
        bool valid;
    } cases[] = {
        {PartnerFormat::Korvandis, R"({"attrMap":{"EXT_CHAT":"1001","password":"p"}})", true},
        {PartnerFormat::Korvandis, R"({"attrMap":{"EXT_CHAT":"10a1","password":"p"}})", false},
        {PartnerFormat::Korvandis, R"({"attrMap":{"EXT_CHAT":"1001"}})", false},
        {PartnerFormat::Mersalo, R"({"phone":"555","password":"p"})", true},
        {PartnerFormat::Mersalo, R"({"phone":"","password":"p"})", false},
        {PartnerFormat::Quorb, R"({"props":{"user":{"userBaseInfo":{"phoneNum":"7","userPassword":"p","userId":"q"}}}})",
         true},
        {PartnerFormat::Quorb, R"({"props":{"user":{"userBaseInfo":{"phoneNum":"7","userPassword":"p"}}}})", false},
        {PartnerFormat::Mersalo, "not json", false},
        {PartnerFormat::Mersalo, R"({"phone":555,"password":"p"})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Xmpp::readPartnerAccount(c.format, c.body).valid, c.valid) << c.body;
}

}  // namespace
