// Signing in to the local organisation server as the messenger does: server
// discovery and desktop login on the HTTPS application server, the token
// mechanism with the granted login session, and kxmpp-probe with a demo
// account and the password mechanism.

#include "org_rig.h"

#include "support/test_environment.h"

#include "kxmpp/kxmppoutgoingclient.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The tests reach the server through a static pointer of the base class, which is what lets get be
// static too. They look at the server's stored rows as well as its answers, so a request added to
// one test can change the row counts it expects.
class SignIn : public DemoServerSuite
{
protected:
    // GET on the application server, trusting only the run's authority.
    static QJsonObject get(const QString &path, const QUrlQuery &query, const QByteArray &accessToken = QByteArray())
    {
        QUrl url(QStringLiteral("https://127.0.0.1:%1%2").arg(server->appPort()).arg(path));
        url.setQuery(query);
        QNetworkRequest request(url);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({server->certificate()});
        request.setSslConfiguration(tls);
        // An empty token sends no header at all, which is how the tests make a request without a
        // token.
        if (!accessToken.isEmpty())
            request.setRawHeader("X-Access-Token", accessToken);
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(request);
        const bool finished = waitUntil([&] { return reply->isFinished(); });
        const QByteArray body = reply->readAll();
        // An HTTP error status fails the test here, so a refusal has to arrive as an ordinary
        // answer with a return_code other than 0. EXPECT is used because ASSERT cannot return from
        // a function that yields a value.
        EXPECT_TRUE(finished && reply->error() == QNetworkReply::NoError) << qPrintable(reply->errorString());
        delete reply;
        // A body that is not a JSON object gives an empty one. Callers therefore pick the default
        // that fails their check: toInt(-1) where 0 is expected, toInt(0) where a refusal is.
        return QJsonDocument::fromJson(body).object();
    }
};

TEST_F(SignIn, DiscoveryNamesTheServersOfTheDeployment)
{
    // The short name and the full domain must both lead to the same domain and ports.
    for (const QString &name : {QStringLiteral("tvx"), server->domain()}) {
        const QJsonObject info = get("/app/discovery", QUrlQuery({{"server", name}}));
        EXPECT_EQ(info.value("return_code").toInt(-1), 0) << qPrintable(name);
        const QJsonObject xmpp = info.value("xmpp").toObject();
        EXPECT_EQ(xmpp.value("domain").toString(), server->domain());
        EXPECT_EQ(xmpp.value("port").toInt(), server->port());
        EXPECT_EQ(info.value("appserver").toObject().value("http_port").toInt(), server->appPort());
    }
    EXPECT_NE(get("/app/discovery", QUrlQuery({{"server", "elsewhere"}})).value("return_code").toInt(0), 0);
}

TEST_F(SignIn, DesktopLoginGrantsASessionTheTokenMechanismSignsInWith)
{
    const QJsonObject granted = get("/app/desktopLogin", QUrlQuery({{"username", "u1002"},
                                                                     {"deviceName", "desk-7"},
                                                                     {"platform", "desktop.win"},
                                                                     {"appVersion", "2.2.14"},
                                                                     {"resource", "pc"}}));
    ASSERT_EQ(granted.value("return_code").toInt(-1), 0);
    const QString sessionId = granted.value("sessionId").toString();
    EXPECT_EQ(sessionId.size(), 32);

    ClientRig rig;
    KXmppConfiguration configuration =
        ClientRig::configuration(server->port(), "u1002", "demo-1002", server->certificate(), "pc");
    configuration.setDomain(server->domain());
    // The password is still in the configuration, but the mechanism chosen here signs in with the
    // session id granted above.
    configuration.setSaslAuthMechanism(QStringLiteral("DRUV-DESKTOP"));
    configuration.setSessionId(sessionId);
    ASSERT_TRUE(rig.signIn(configuration));
    EXPECT_EQ(rig.client->configuration().jid(), "u1002@" + server->domain() + "/pc");

    // A session nobody granted, and a login for nobody.
    ClientRig refused;
    // Has the same 32 characters as a granted id, so its length does not set it apart.
    configuration.setSessionId(QStringLiteral("0123456789abcdef0123456789abcdef"));
    // Keeps the client from trying again after the refusal, so the stream error checked below is
    // that of the one attempt.
    configuration.setAutoReconnectionEnabled(false);
    EXPECT_FALSE(refused.signIn(configuration, 4000));
    EXPECT_EQ(refused.client->stream()->xmppStreamError(), KXmppStanza::Error::NotAuthorized);
    const QJsonObject unknown = get("/app/desktopLogin", QUrlQuery({{"username", "u9999"}}));
    EXPECT_NE(unknown.value("return_code").toInt(0), 0);
    EXPECT_FALSE(unknown.contains("sessionId"));
    // One row, for the granted login: neither the made-up session nor the login for u9999 may
    // leave one.
    EXPECT_EQ(server->rows("login_sessions").size(), 1);
}

TEST_F(SignIn, TheLogCollectionResultIsTakenFromSignedInClientsOnly)
{
    ClientRig rig;
    KXmppConfiguration configuration =
        ClientRig::configuration(server->port(), "u1003", "demo-1003", server->certificate(), "logs");
    configuration.setDomain(server->domain());
    ASSERT_TRUE(rig.signIn(configuration));
    // The token comes from the parameters the server gave this client, so it can be read only
    // after signing in.
    const QByteArray token = rig.client->configuration().serverParameters().value("access_token").toLatin1();
    ASSERT_EQ(token.size(), 32);
    const QUrlQuery result({{"collect_id", "c-17"}, {"logurl", "https://files.example/logs.zip"}, {"status", "success"}});

    // No token, one of the right length that was never issued, and one shaped like a relative
    // path. The table is checked before the valid request, while it must still be empty.
    for (const QByteArray &wrong : {QByteArray(), QByteArray(32, 'a'), QByteArray("../../settings.json")})
        EXPECT_NE(get("/app/log/collect_result", result, wrong).value("return_code").toInt(0), 0) << wrong.constData();
    EXPECT_TRUE(server->rows("log_collections").isEmpty());

    EXPECT_EQ(get("/app/log/collect_result", result, token).value("return_code").toInt(-1), 0);
    const QJsonArray stored = server->rows("log_collections");
    ASSERT_EQ(stored.size(), 1);
    // The request names no account, so u1003 can only have been found through the token.
    EXPECT_EQ(stored[0].toObject().value("account").toString(), QStringLiteral("u1003"));
    EXPECT_EQ(stored[0].toObject().value("collect_id").toString(), QStringLiteral("c-17"));
    EXPECT_EQ(stored[0].toObject().value("log_url").toString(), QStringLiteral("https://files.example/logs.zip"));
}

TEST_F(SignIn, AnAccountSeededWhileRunningSignsIn)
{
    // Only a password is given, and the server is not restarted between seeding and signing in.
    ASSERT_TRUE(server->seed(QJsonObject{{"accounts", QJsonObject{{"u5005", QJsonObject{{"password", "late-pw"}}}}}}))
        << qPrintable(server->errorString());
    ClientRig rig;
    KXmppConfiguration configuration =
        ClientRig::configuration(server->port(), "u5005", "late-pw", server->certificate(), "late");
    configuration.setDomain(server->domain());
    EXPECT_TRUE(rig.signIn(configuration));
}

TEST_F(SignIn, ProbeSignsInWithADemoAccount)
{
    QProcess probe;
    probe.start(TestEnvironment::builtProgram(QStringLiteral("kxmpp-probe")),
                {"--host", "127.0.0.1", "--port", QString::number(server->port()), "--domain", server->domain(),
                 "--user", "u2001", "--password", "demo-2001", "--ca", server->certificatePath(), "--server-key",
                 "test-server-key"});
    ASSERT_TRUE(probe.waitForFinished(40000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();
    // The whole output is compared, including the line end. The resource probe is not among the
    // arguments; the program supplies it.
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()), "connected as u2001@" + server->domain() + "/probe\n");
}

}  // namespace
