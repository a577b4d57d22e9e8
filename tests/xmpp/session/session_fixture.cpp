#include "session_fixture.h"

#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "support/log_capture.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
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
    // The sign-in's own syncs end with the session services; a test that
    // starts before them would see their answers land in its own stores.
    bool servicesStarted = false;
    const QMetaObject::Connection started = QObject::connect(manager, &Xmpp::XmppManager::peersGroupsFetched,
                                                             [&] { servicesStarted = true; });
    manager->client().connectToServer(configuration());
    const bool connected =
        waitUntil([&] { return manager->connectState() == Xmpp::XmppManager::Connected; }, 20000);
    // The data fetch the chat list's load asks for once the databases are
    // ready; its roster answer starts the syncs.
    if (connected) {
        manager->fetchAllData();
        waitUntil([&] { return servicesStarted; }, 10000);
    }
    QObject::disconnect(started);
    return connected;
}

void SessionCore::signOut()
{
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    manager->client().disconnectFromServer();
    waitUntil([&] { return manager->connectState() == Xmpp::XmppManager::NotConnected; }, 10000);
}

AccountStores::AccountStores(const QString &domain)
{
    using namespace Xmpp;
    Local::setWorkingDir(m_folder.path() + QLatin1Char('/'));
    XmppServerInfo::instance()->xmppDomain = domain;
    m_open = Local::openDb(QStringLiteral("u1001@") + domain, QByteArray(32, '\x5a'));
    setSignedInUser(QStringLiteral("u1001"));
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    for (const char *id : {"u1001", "u1002", "u1003"})
        peers->addUser(User(QString::fromLatin1(id)), false);
    peers->setContactIds({QStringLiteral("u1002"), QStringLiteral("u1003")}, false);
    Group team(QStringLiteral("u1001_1"));
    team.setOwner(QStringLiteral("u1001"));
    team.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002"), QStringLiteral("u1003")});
    peers->addGroup(team, false);
    peers->setGroupIds({QStringLiteral("u1001_1")}, false);
}

AccountStores::~AccountStores()
{
    Xmpp::XmppPeerStorage::instance()->clear();
    Xmpp::XmppMessageStorage::instance()->clear();
    Local::closeDb();
    Local::setWorkingDir(QString());
}
