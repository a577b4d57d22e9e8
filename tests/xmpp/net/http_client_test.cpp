// The HTTP client against the loopback echo server: what goes on the wire,
// the access token, and TLS verification.
#include "xmpp/net/velknetwork.h"
#include "xmpp/model/xmppserverinfo.h"

#include "support/log_capture.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/net/http_echo_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

#include <memory>

namespace {

// Session whose token is the one value a test can change; the other answers are fixed. keyStore()
// must return a reference, so it forwards to the store of Xmpp::Session instead of holding its
// own.
class TokenSession : public Xmpp::SessionContext
{
public:
    QString currentUsername() const override { return QStringLiteral("u1001"); }
    QString customerServiceName() const override { return QStringLiteral("customerservice"); }
    bool securityMode() const override { return false; }
    QString deviceResource() const override { return QString(); }
    QString ownBindingId() const override { return QString(); }
    QString sourceDeviceOf(const QString &) const override { return QString(); }
    SMKeysStore &keyStore() override { return Xmpp::Session::keyStore(); }
    QString accessToken() const override { return token; }
    QString token;
};

// Values copied out of the reply inside the callback, so the checks made after the wait do not
// touch the QNetworkReply again.
struct Answer
{
    bool arrived = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QJsonObject echo;
    QThread *thread = nullptr;
    QUrl url;

    // Reads the headers as the server echoed them, so this is what really went over the wire.
    // Names are matched exactly and the callers pass them in lower case. A missing header and an
    // empty one both give an empty string; a test that must tell them apart asks the headers
    // object with contains().
    QString header(const char *name) const
    {
        return echo.value(QStringLiteral("headers")).toObject().value(QLatin1String(name)).toString();
    }
    QString query() const { return echo.value(QStringLiteral("query")).toString(); }
    QString path() const { return echo.value(QStringLiteral("path")).toString(); }
};

class HttpClientTest : public ::testing::Test
{
protected:
    // One server process serves the whole suite, so its start-up cost is paid once and its ports
    // and authority stay the same from test to test.
    static void SetUpTestSuite()
    {
        server = new HttpEchoServer;
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    // Runs before each test because the extra authorities are static state of the client, and the
    // certificate test replaces them.
    void SetUp() override
    {
        ASSERT_TRUE(VelkNetWork::loadExtraCaCertificates(server->authorityPath()));
    }
    // The token test hands out a pointer to a session on its own stack. Clearing it here keeps the
    // next test from reaching a destroyed object.
    void TearDown() override { Xmpp::setSessionContext(nullptr); }

    static QString base(const char *scheme, const char *host, quint16 port)
    {
        return QStringLiteral("%1://%2:%3").arg(QLatin1String(scheme), QLatin1String(host)).arg(port);
    }

    // Starts a request through send(callback) and waits for its answer.
    template <typename Send>
    std::shared_ptr<Answer> answerOf(Send send)
    {
        // Shared with the callback by value: if the wait below gives up first, a late reply still
        // writes into a live object.
        auto answer = std::make_shared<Answer>();
        const qint64 id = send([answer](QNetworkReply *reply) {
            answer->arrived = true;
            answer->error = reply->error();
            answer->thread = QThread::currentThread();
            answer->url = reply->url();
            answer->echo = QJsonDocument::fromJson(reply->readAll()).object();
        });
        // An id of 0 means that no request was started. This is EXPECT and not ASSERT because
        // gtest's fatal assertions need a function that returns void.
        EXPECT_NE(id, 0);
        QElapsedTimer clock;
        clock.start();
        // The callback is delivered through this thread's event loop, so events must be run while
        // waiting. The 30 second limit turns a lost answer into a failed test instead of a hang.
        while (!answer->arrived && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(answer->arrived);
        return answer;
    }

    static HttpEchoServer *server;
};

HttpEchoServer *HttpClientTest::server = nullptr;

TEST_F(HttpClientTest, GetNormalisesTheAddressAndOrdersTheQueryByKey)
{
    // A trailing slash or a bare question mark is dropped: "/x/" arrives as "/x" and "/y?" as
    // "/y", while "/z" stays as it is.
    struct Case
    {
        const char *suffix;
        const char *path;
    } cases[] = {{"/x/", "/x"}, {"/y?", "/y"}, {"/z", "/z"}};
    for (const Case &c : cases) {
        // The address says http but carries the TLS port, so the request can succeed only if
        // httpsGet changes the scheme to https.
        const QString url = base("http", "localhost", server->httpsPort()) + QLatin1String(c.suffix);
        auto answer = answerOf([&](VelkNetWork::ReplyCallback done) {
            // The parameters are listed with b first, while the query on the wire must read
            // a=1&b=2.
            return VelkNetWork::httpsGet(url, {{QStringLiteral("b"), QStringLiteral("2")},
                                               {QStringLiteral("a"), QStringLiteral("1")}},
                                         done, 4);
        });
        EXPECT_EQ(answer->error, QNetworkReply::NoError) << c.suffix;
        EXPECT_EQ(answer->url.scheme(), QStringLiteral("https")) << c.suffix;
        EXPECT_EQ(answer->path(), QLatin1String(c.path)) << c.suffix;
        EXPECT_EQ(answer->query(), QStringLiteral("a=1&b=2")) << c.suffix;
    }
}

TEST_F(HttpClientTest, ValuesWithQueryCharactersArriveWhole)
{
    // Each value would change meaning if it were pasted in unescaped: "a&b=c" would become two
    // parameters, "x#y" would lose everything from the fragment mark on, and the literal "%41"
    // would turn into "A".
    const QString awkward[] = {QStringLiteral("a&b=c"), QStringLiteral("x#y"), QStringLiteral("1+1 %41"),
                               QStringLiteral("名字"), QStringLiteral("=&#")};
    for (const QString &value : awkward) {
        auto answer = answerOf([&](VelkNetWork::ReplyCallback done) {
            // The key needs escaping as well as the value. The second parameter shows that nothing
            // of the first one spilled over or swallowed what follows.
            return VelkNetWork::httpGet(base("http", "127.0.0.1", server->httpPort()) + QStringLiteral("/q"),
                                        {{QStringLiteral("k&ey"), value}, {QStringLiteral("next"), QStringLiteral("1")}},
                                        done);
        });
        const QUrlQuery query(answer->query());
        // QUrlQuery does not turn a plus into a space, so "1+1 %41" compares equal only if the
        // plus, the space and the percent sign were each sent in a form that decodes to itself.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("k&ey"), QUrl::FullyDecoded), value) << value.toStdString();
        EXPECT_EQ(query.queryItemValue(QStringLiteral("next")), QStringLiteral("1")) << value.toStdString();
    }
}

TEST_F(HttpClientTest, PostSendsAFormBodyWithItsByteLength)
{
    // The second body has 3 characters but 5 bytes in UTF-8. A Content-Length counted in
    // characters would announce 3 and cut the body short.
    const QString bodies[] = {QStringLiteral("abc"), QStringLiteral("k=名")};
    for (const QString &body : bodies) {
        auto answer = answerOf([&](VelkNetWork::ReplyCallback done) {
            return VelkNetWork::httpsPost(base("https", "localhost", server->httpsPort()) + QStringLiteral("/form/"),
                                          body, done, 2, {{"X-Extra", "one"}, {"X-Other", "two"}});
        });
        EXPECT_EQ(answer->echo.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        EXPECT_EQ(answer->path(), QStringLiteral("/form"));
        EXPECT_EQ(answer->header("content-length").toInt(), body.toUtf8().size());
        EXPECT_EQ(answer->header("content-type"), QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
        EXPECT_EQ(answer->echo.value(QStringLiteral("body")).toString(), body);
        EXPECT_EQ(answer->header("x-extra"), QStringLiteral("one"));
        EXPECT_EQ(answer->header("x-other"), QStringLiteral("two"));
    }
}

TEST_F(HttpClientTest, TheAccessTokenGoesOnlyOverHttpsToTheApplicationServer)
{
    // The header needs four things together: a session, a token that is not empty, https, and a
    // request host equal to the application server's. The rows after the one that sends each
    // change a single condition of it.
    TokenSession session;
    struct Case
    {
        bool signedIn;
        const char *token;
        bool https;
        // The application server's host in the server information.
        const char *appServer;
        bool sent;
    } cases[] = {
        {false, "", true, "localhost", false},
        {true, "", true, "localhost", false},
        {true, "secret-token", true, "localhost", true},
        {true, "secret-token", false, "localhost", false},
        {true, "secret-token", true, "app.elsewhere.test", false},
        {true, "secret-token", true, "", false},
    };
    for (const Case &c : cases) {
        session.token = QLatin1String(c.token);
        XmppServerInfo::instance()->appServerIp = QLatin1String(c.appServer);
        // A null context is the signed-out state.
        Xmpp::setSessionContext(c.signedIn ? &session : nullptr);
        const quint16 port = c.https ? server->httpsPort() : server->httpPort();
        auto answer = answerOf([&](VelkNetWork::ReplyCallback done) {
            // The address always says http; the last argument decides whether TLS is used, and the
            // port is chosen to match it.
            return VelkNetWork::sendRequest(base("http", "localhost", port) + QStringLiteral("/t"), QString(), done, 4,
                                            {}, VelkNetWork::Get, c.https);
        });
        // Withholding the token does not stop the request, so an error here would mean that a row
        // failed for another reason.
        EXPECT_EQ(answer->error, QNetworkReply::NoError);
        // Looks for the header itself, because a token header sent with an empty value must count
        // as sent.
        const bool sent = answer->echo.value(QStringLiteral("headers")).toObject().contains(QStringLiteral("x-access-token"));
        EXPECT_EQ(sent, c.sent) << c.signedIn << c.token << c.https << c.appServer;
        if (c.sent)
            EXPECT_EQ(answer->header("x-access-token"), QLatin1String(c.token));
    }
    // The server information is shared by the whole process, so the host must not stay behind for
    // later tests.
    XmppServerInfo::instance()->appServerIp.clear();
}

TEST_F(HttpClientTest, CertificatesAreVerifiedWhateverTheOption)
{
    // The failing rows cover a certificate issued for another name, an authority that is not
    // trusted, and a server that offers nothing newer than TLS 1.0. The port selects which of the
    // server's listeners is met.
    struct Case
    {
        const char *host;
        quint16 port;
        bool trustAuthority;
        bool succeeds;
    } cases[] = {
        {"localhost", server->httpsPort(), true, true},
        {"127.0.0.1", server->httpsPort(), true, true},  // the address as an IP SAN
        {"localhost", server->otherNamePort(), true, false},
        {"127.0.0.1", server->otherNamePort(), true, false},
        {"localhost", server->httpsPort(), false, false},
        {"localhost", server->tls10Port(), true, false},
    };
    for (const Case &c : cases) {
        // An empty list takes the run's authority away again, so its certificate no longer leads
        // to a trusted root.
        VelkNetWork::setExtraCaCertificates(c.trustAuthority ? QSslCertificate::fromPath(server->authorityPath())
                                                             : QList<QSslCertificate>());
        // Both option values must give the same result: the option has no say in verification.
        for (int option : {2, 4}) {
            auto answer = answerOf([&](VelkNetWork::ReplyCallback done) {
                return VelkNetWork::httpsGet(base("https", c.host, c.port) + QStringLiteral("/v"), {}, done, option);
            });
            EXPECT_EQ(answer->error == QNetworkReply::NoError, c.succeeds) << c.host << " " << c.port << " " << option;
            // The exact error matters: a refused connection or a timeout would also be a failure,
            // but would prove nothing about the certificate.
            if (!c.succeeds)
                EXPECT_EQ(answer->error, QNetworkReply::SslHandshakeFailedError) << c.host << " " << c.port;
        }
    }
}

TEST_F(HttpClientTest, NothingIsSentWithoutAnAddressOrAKnownMethod)
{
    bool called = false;
    auto callback = [&](QNetworkReply *) { called = true; };
    // A request that is not started returns 0, the value answerOf takes as a failure.
    EXPECT_EQ(VelkNetWork::httpsGet(QString(), {}, callback), 0);
    EXPECT_EQ(VelkNetWork::sendRequest(base("http", "localhost", server->httpPort()), QString(), callback, 2, {}, 2,
                                       false),
              0);
    // Gives a callback that was queued by mistake the chance to run before the flag is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, RequestsFromAnotherThreadAreAnsweredOnTheGuiThread)
{
    std::shared_ptr<Answer> answer;
    qint64 id = 0;
    const QString url = base("http", "127.0.0.1", server->httpPort()) + QStringLiteral("/w");
    auto result = std::make_shared<Answer>();
    // The worker runs this function and ends without an event loop of its own, so the reply can be
    // delivered only if the client carries the request on in another thread.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        id = VelkNetWork::httpGet(url, {{QStringLiteral("a"), QStringLiteral("1")}}, [result](QNetworkReply *reply) {
            result->arrived = true;
            result->thread = QThread::currentThread();
            result->echo = QJsonDocument::fromJson(reply->readAll()).object();
        });
    }));
    worker->start();
    QElapsedTimer clock;
    clock.start();
    // The callback runs on this same thread from within processEvents, so the plain flag can be
    // polled without a lock.
    while (!result->arrived && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The worker writes id, so it may be read only after the thread has been joined.
    worker->wait();
    EXPECT_NE(id, 0);
    ASSERT_TRUE(result->arrived);
    EXPECT_EQ(result->thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(result->query(), QStringLiteral("a=1"));
    // An answered request must also leave the client's list of pending ones.
    EXPECT_EQ(VelkNetWork::pendingCount(), 0);
}

// A loopback peer that takes each connection, reads the request and writes
// the given bytes, then stays silent with the connection open.
class StallingPeer : public QObject
{
public:
    explicit StallingPeer(QByteArray written) : m_written(std::move(written))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket becomes a child of the peer and stays open until the peer is
                // destroyed; the peer never closes it itself, which is what makes the client wait.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (!m_written.isEmpty())
                        socket->write(m_written);
                });
            }
        });
    }
    // With no port given the system picks a free one, so port() is meaningful only after this has
    // succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QByteArray m_written;
};

TEST_F(HttpClientTest, AServerThatStopsAnsweringEndsTheRequestWithAnError)
{
    const int usual = VelkNetWork::transferTimeout();
    EXPECT_GT(usual, 0) << "requests give up by default";
    // Short enough for the client to give up well before the 30 seconds of answerOf run out. The
    // setting is static, so the usual value is put back at the end.
    VelkNetWork::setTransferTimeout(1000);
    struct Case {
        const char *what;
        QByteArray written;
    } cases[] = {
        {"no answer at all", QByteArray()},
        {"an answer cut off in its body",
         QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"a\":")},
    };
    // The second answer promises 100 bytes of body and sends 5, so the client has a good status
    // and headers and still waits for 95 bytes. Its error can therefore come only from the
    // transfer that stalled, not from the status.
    for (const Case &c : cases) {
        StallingPeer peer(c.written);
        ASSERT_TRUE(peer.listen());
        auto answer = answerOf([&](VelkNetWork::ReplyCallback done) {
            return VelkNetWork::httpGet(base("http", "127.0.0.1", peer.port()) + QStringLiteral("/stall"), {}, done);
        });
        EXPECT_TRUE(answer->arrived) << c.what;
        EXPECT_NE(answer->error, QNetworkReply::NoError) << c.what;
        EXPECT_EQ(VelkNetWork::pendingCount(), 0) << c.what;
    }
    VelkNetWork::setTransferTimeout(usual);
}

// A null and an empty string both count as empty, while a single space does not: nothing is
// trimmed.
TEST(HttpClientHelpers, TextHelpers)
{
    EXPECT_FALSE(notEmpty(QString()));
    EXPECT_FALSE(notEmpty(QStringLiteral("")));
    EXPECT_TRUE(notEmpty(QStringLiteral(" ")));
    EXPECT_EQ(joinedListText({}), QStringLiteral("[]"));
    EXPECT_EQ(joinedListText({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("[a, b]"));
}

}  // namespace
