// Server discovery against loopback hosts that accept the connection and
// then say nothing, or hang up when told: the time limit of a request, and
// which of several discoveries' requests counts.

#include "xmpp/iq/serverdiscovery.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Xmpp::ServerDiscovery;

// Accepts every connection and never sends a byte; after hangUp it drops
// the connections it holds and every later one (the network code may try
// again on a fresh connection).
class SilentHost : public QObject
{
public:
    SilentHost()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The sockets stay open as the server's children.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                if (m_hungUp)
                    socket->abort();
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return m_connections; }
    void hangUp()
    {
        m_hungUp = true;
        for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
            socket->abort();
    }

private:
    QTcpServer m_server;
    int m_connections = 0;
    bool m_hungUp = false;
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

// The start-up discovery and the server-search box each have a discovery of
// their own; both refill the one server information record.
TEST(ServerDiscoveryRequest, OnlyTheLatestRequestOfAnyDiscoveryCounts)
{
    SilentHost startupHost;
    SilentHost chosenHost;
    ASSERT_TRUE(startupHost.listen());
    ASSERT_TRUE(chosenHost.listen());
    ServerDiscovery startup;
    ServerDiscovery box;
    QSignalSpy startupFinished(&startup, &ServerDiscovery::finished);
    QSignalSpy boxFinished(&box, &ServerDiscovery::finished);
    ASSERT_TRUE(startup.start(startupHost.address(), QStringLiteral("tvx"), {}));
    ASSERT_TRUE(box.start(chosenHost.address(), QStringLiteral("chosen"), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return startupHost.connections() > 0 && chosenHost.connections() > 0; }, 15000));

    // The start-up request fails after the user picked a server in the box.
    QNetworkReply *late = startup.findChild<QNetworkReply *>();
    ASSERT_NE(late, nullptr);
    QSignalSpy lateDone(late, &QNetworkReply::finished);
    startupHost.hangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lateDone.count() > 0; }, 15000));
    // Its discovery has taken the reply by now: it was connected first.
    EXPECT_EQ(startupFinished.count(), 0) << "an older request's failure would forget the chosen server";

    // The box's request still counts.
    chosenHost.hangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxFinished.count() > 0; }, 15000));
    EXPECT_FALSE(boxFinished.at(0).at(0).toBool());
    EXPECT_EQ(startupFinished.count(), 0);
}

}  // namespace
