// Server discovery against loopback hosts that accept the connection and
// then say nothing: the time limit of a request.

#include "xmpp/iq/serverdiscovery.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Xmpp::ServerDiscovery;

// Accepts every connection and never sends a byte.
class SilentHost : public QObject
{
public:
    SilentHost()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The sockets stay open as the server's children.
            while (m_server.nextPendingConnection())
                ++m_connections;
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    int m_connections = 0;
};

// The time limit for the requests started while it lives.
class TimeLimit
{
public:
    explicit TimeLimit(int milliseconds) : m_usual(ServerDiscovery::transferTimeout())
    {
        ServerDiscovery::setTransferTimeout(milliseconds);
    }
    ~TimeLimit() { ServerDiscovery::setTransferTimeout(m_usual); }

private:
    int m_usual;
};

TEST(ServerDiscoveryRequest, AHostThatNeverAnswersFailsTheRequestLikeANetworkFailure)
{
    EXPECT_EQ(ServerDiscovery::transferTimeout(), 60000) << "a minute by default";
    const TimeLimit shortened(300);
    SilentHost host;
    ASSERT_TRUE(host.listen());
    ServerDiscovery discovery;
    QSignalSpy finished(&discovery, &ServerDiscovery::finished);
    ASSERT_TRUE(discovery.start(host.address(), QStringLiteral("tvx"), {}));
    // Bounded: without a limit the request would wait for ever.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 15000));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(discovery.lastRefused()) << "no answer, not a refusal";
    EXPECT_EQ(host.connections(), 1);
}

}  // namespace
