#include "session_fixture.h"

#include "support/log_capture.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/deploymentsettings.h"

QDateTime SessionCore::startedAt;

void SessionCore::SetUpTestSuite()
{
    DemoServerSuite::SetUpTestSuite();
    if (!Xmpp::XmppManager::instance()) {
        // Opens the program log in a scratch working folder first.
        LogCapture log;
        Xmpp::deploymentSettings().namespaceBase = server->namespaceBase();
        startedAt = QDateTime::currentDateTime();
        Xmpp::XmppManager::init();
    }
}

void SessionCore::TearDownTestSuite()
{
    // The next suite's server is another one: nothing of this connection
    // may look alive to it.
    signOut();
    DemoServerSuite::TearDownTestSuite();
}

void SessionCore::SetUp()
{
    ASSERT_TRUE(server);
    EXPECT_EQ(Xmpp::customNamespaceBase(), server->namespaceBase());
}

KXmppConfiguration SessionCore::configuration()
{
    KXmppConfiguration configuration =
        ClientRig::configuration(server->port(), account(), password(), server->certificate(), QStringLiteral("core"));
    configuration.setDomain(server->domain());
    return configuration;
}

bool SessionCore::signIn()
{
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    if (manager->connectState() == Xmpp::XmppManager::Connected)
        return true;
    manager->client().connectToServer(configuration());
    return waitUntil([&] { return manager->connectState() == Xmpp::XmppManager::Connected; }, 20000);
}

void SessionCore::signOut()
{
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    manager->client().disconnectFromServer();
    waitUntil([&] { return manager->connectState() == Xmpp::XmppManager::NotConnected; }, 10000);
}
