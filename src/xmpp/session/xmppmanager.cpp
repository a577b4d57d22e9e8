#include "xmpp/session/xmppmanager.h"
#include "xmpp/session/messagesessionrelay.h"
#include "xmpp/session/sessionstores.h"

#include "core/logs.h"
#include "xmpp/e2e/leancloud.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/topicserver.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/groupattention.h"
#include "xmpp/session/pushednotices.h"
#include "xmpp/session/subscriptionnotices.h"
#include "xmpp/session/trafficlog.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/peerstoresignals.h"
#include "xmpp/velkmanager/grouptopmanager.h"

#include "kxmpp/kxmppoutgoingclient.h"
#include "kxmpp/kxmpprostermanager.h"
#include "storage/localdatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutexLocker>
#include <QThread>
#include <QUuid>

namespace Xmpp {

namespace {

XmppManager *theInstance = nullptr;

// The signed-in user and the configured customer-service account: written
// on the GUI thread, read from any.
QMutex namesLock;
QString signedInUser;
QString configuredCustomerService;

const QString fixedCustomerService = QStringLiteral("customerservice");

void deleteInstance()
{
    setSessionContext(nullptr);
    delete theInstance;
    theInstance = nullptr;
}

}  // namespace

// What the data model asks of the session, answered by the manager.
class XmppManager::Context : public SessionContext
{
public:
    explicit Context(XmppManager &manager) : m_manager(manager) {}

    QString currentUsername() const override { return XmppManager::currentUsername(); }
    QString configurationUser() const override { return m_manager.m_client.configuration().user(); }
    QString customerServiceName() const override { return XmppManager::customerServiceName(); }
    bool securityMode() const override { return m_manager.m_securityMode && m_manager.m_securityMode(); }
    QString deviceResource() const override { return m_manager.m_client.configuration().resource(); }

    QString ownBindingId() const override
    {
        const QString user = XmppManager::currentUsername();
        User *own = user.isEmpty() ? nullptr : XmppPeerStorage::instance()->user(user);
        return own ? own->bindingId() : QString();
    }

    QString sourceDeviceOf(const QString &messageId) const override
    {
        Message *message = XmppMessageStorage::instance()->message(messageId);
        return message ? message->sourceDevice() : QString();
    }

    SMKeysStore &keyStore() override
    {
        SMKeysStore::ensureCreated();
        return *SMKeysStore::instance();
    }

    void loadLocalData() override { XmppManager::loadLocalData(); }
    void fetchAllData() override { m_manager.fetchAllData(); }
    QString accessToken() const override { return m_manager.m_loginAccessToken; }

private:
    XmppManager &m_manager;
};

XmppManager::XmppManager() : m_context(new Context(*this))
{
    LOG_INFO(QStringLiteral("xmpp working thread %1")
                 .arg(quint64(reinterpret_cast<quintptr>(QThread::currentThreadId()))));
    connectProgress = ProgressNone;

    attachTrafficLog(m_trafficLogger, QDateTime::currentDateTime(), deploymentSettings().logTrafficPayloads);
    m_client.setLogger(&m_trafficLogger);
    m_client.configuration().setStreamSecurityMode(KXmppConfiguration::TlsRequired);

    // The client offers each stanza to its extensions in this order until
    // one takes it.
    m_client.addExtension(&m_iqManager);
    m_client.addExtension(&m_presenceManager);
    m_client.addExtension(&m_messageManager);
    m_client.addExtension(&m_infoSyncManager);

    connectClient();
    connectOwnFollowUps();
    m_infoSyncManager.setSession(this);
    addSessionPresenceNotices(*this, m_presenceManager.notices());
    addSubscriptionNotices(*this, m_presenceManager.notices());
    m_messageSession = std::make_unique<MessageSessionRelay>(this);
    m_messageManager.setSession(m_messageSession.get());
    // The message manager and its threads file through the session's stores.
    static SessionMessageStore messageStore;
    static SessionPeerStore peerStore;
    setMessageStore(&messageStore);
    setPeerStore(&peerStore);

    GroupTopManager *pinned = GroupTopManager::instance();
    connect(this, &XmppManager::getGroupTopMsgsFailed, pinned, &GroupTopManager::onGroupTopMsgsFailed);
    connect(this, &XmppManager::getGroupTopMsgsReceived, pinned, &GroupTopManager::onGroupTopMsgsReceived);
    connect(this, &XmppManager::onlineNewMessageReceived, pinned, &GroupTopManager::onNewMessageReceived);
    connect(this, &XmppManager::groupTopConfirmed, pinned, &GroupTopManager::onGroupTopConfirmed);
    pinned->setRequests(&sessionPinnedPageRequests());

    relayPeerStoreSignals();
}

XmppManager::~XmppManager()
{
    // The client outlives this object's own members; nothing it still
    // reports may reach the half-destroyed manager.
    m_client.disconnect(this);
    m_client.rosterManager()->disconnect(this);
}

void XmppManager::connectClient()
{
    connect(&m_client, &KXmppClient::connected, this, &XmppManager::onXmppConnected);
    connect(&m_client, &KXmppClient::disconnected, this, &XmppManager::onXmppDisconnected);
    connect(&m_client, &KXmppClient::presenceReceived, this, &XmppManager::onXmppPresenceReceived);
    connect(&m_client, &KXmppClient::iqReceived, this, &XmppManager::onXmppIqReceived);
    connect(&m_client, &KXmppClient::error, this, &XmppManager::onXmppError);
    connect(&m_client, &KXmppClient::saslError, this, &XmppManager::onSaslError);
    connect(&m_client, &KXmppClient::sslErrors, this, &XmppManager::onSslErrors);

    KXmppRosterManager *roster = m_client.rosterManager();
    connect(roster, &KXmppRosterManager::presenceChanged, this, &XmppManager::onPresenceChanged);
    connect(roster, &KXmppRosterManager::rosterReceived, this, &XmppManager::onRosterReceived);
    connect(roster, &KXmppRosterManager::itemAdded, this, &XmppManager::onRosterAdded);
    connect(roster, &KXmppRosterManager::itemChanged, this, &XmppManager::onRosterAdded);
    connect(roster, &KXmppRosterManager::itemRemoved, this, &XmppManager::onRosterRemoved);
    connect(roster, &KXmppRosterManager::subscriptionReceived, this, &XmppManager::takeSubscriptionRequest);

    connect(&m_messageManager, &XmppMessageManager::messageReceived, this, &XmppManager::onXmppMessageReceived);
}

void XmppManager::connectOwnFollowUps()
{
    connect(this, &XmppManager::fetchAllBotInfoResult, this, &XmppManager::onAllBotInfoFetched);
    connect(this, &XmppManager::allSyncFetched, this, &XmppManager::onAllSyncFetched);
    connect(this, &XmppManager::friendBundleQueried, this, &XmppManager::onFriendKeysQueried);
    connect(this, &XmppManager::mucroomBundleQueried, this, &XmppManager::onMucroomKeysQueried);
    connect(this, &XmppManager::peerBundleKeyQueried, this, &XmppManager::onPeerBundleKeysQueried);
    connect(this, &XmppManager::groupAttentionMsgsSetByPresence, this, &XmppManager::onGroupAttentionMsgsSet);
    connect(this, &XmppManager::groupTopMsgsConfrimByPresence, this, &XmppManager::onGroupTopMsgsConfrim);
    connect(this, &XmppManager::peersSubscribedChannelsAdded, this, [](const QString &id) { noteChannelListed(id); });
}

// The peer store announces its changes on its own object, from the thread
// that made them; they leave as the manager's signals, in the same thread.
void XmppManager::relayPeerStoreSignals()
{
    PeerStoreSignals *store = PeerStoreSignals::instance();
    connect(store, &PeerStoreSignals::peersLoaded, this, &XmppManager::peersLoaded, Qt::DirectConnection);
    // The store loads on a worker; the waiting messages are filed here.
    connect(store, &PeerStoreSignals::peersLoaded, this, &XmppManager::fileParkedMessages, Qt::QueuedConnection);
    connect(store, &PeerStoreSignals::peersUserUpdated, this, &XmppManager::peersUserUpdated, Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersUserAdded, this, &XmppManager::peersUserAdded, Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersGroupUpdated, this, &XmppManager::peersGroupUpdated,
            Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersGroupAdded, this, &XmppManager::peersGroupAdded, Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersPeerRemoved, this, &XmppManager::peersPeerRemoved, Qt::DirectConnection);
    connect(
        store, &PeerStoreSignals::peersGroupMembersRemoved, this,
        [this](Group *group, const QStringList &members) { emit peersGroupMembersRemoved(group, members); },
        Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersContactsUpdated, this, &XmppManager::peersContactsUpdated,
            Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersGroupsUpdated, this, &XmppManager::peersGroupsUpdated,
            Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersSubscribedChannelsUpdated, this,
            &XmppManager::peersSubscribedChannelsUpdated, Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersChannelsUpdated, this, &XmppManager::peersChannelsUpdated,
            Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersChannelsAdded, this, &XmppManager::peersChannelsAdded,
            Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersSubscribedBotsUpdated, this, &XmppManager::peersSubscribedBotsUpdated,
            Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersBotsUpdated, this, &XmppManager::peersBotsUpdated, Qt::DirectConnection);
    connect(store, &PeerStoreSignals::peersBotsAdded, this, &XmppManager::peersBotsAdded, Qt::DirectConnection);
}

void XmppManager::init()
{
    const bool creating = !theInstance;
    if (creating) {
        const DeploymentSettings &settings = deploymentSettings();
        if (!settings.namespaceBase.isEmpty())
            setCustomNamespaceBase(settings.namespaceBase);
        theInstance = new XmppManager;
        setSessionContext(theInstance->m_context.get());
        // The manager lives for the whole run; it goes with the application
        // object, before the stores its destructor may still touch.
        if (QCoreApplication::instance())
            qAddPostRoutine(deleteInstance);
    }
    LeanCloud::ensureCreated();
    XmppServerInfo::ensureCreated();
    if (creating)
        theInstance->connectKeyDataChecker();
}

XmppManager *XmppManager::instance() { return theInstance; }

void setSignedInUser(const QString &user)
{
    QMutexLocker lock(&namesLock);
    signedInUser = user;
}

void XmppManager::initialiseData()
{
    XmppPeerStorage::instance();
    XmppMessageStorage::instance();
    LOG_INFO(QStringLiteral("init data done."));
}

void XmppManager::loadLocalData()
{
    XmppMessageStorage::instance();
    // A reconnect's data fetch may have loaded the peers before the chat
    // list's first load came here: loading them again would free every peer
    // object handed out since, which the chat list and the histories keep.
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    if (!peers->isLoaded())
        peers->loadPeers();
    TopicServer::instance()->setOwner(currentUsername());
    LOG_INFO(QStringLiteral("load local data done."));
}

void XmppManager::loadStoredPeersIfMissing()
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    if (!peers->isLoaded() && peers->listsEmpty() && Local::isDbOpen())
        loadLocalData();
}

void XmppManager::clearSessionData()
{
    if (XmppManager *manager = theInstance) {
        manager->m_messageManager.forgetSession();
        manager->m_iqManager.forgetSession();
        manager->m_presenceManager.forgetSession();
        const bool announced = !manager->m_friendRequests.isEmpty() || !manager->m_sentGroupApplications.isEmpty()
                               || !manager->m_groupApplications.isEmpty()
                               || !manager->m_groupApplicationCounts.isEmpty()
                               || !manager->m_groupApplicationLists.isEmpty();
        manager->m_friendRequests.clear();
        manager->m_sentGroupApplications.clear();
        // The received applications belong to the account that leaves too:
        // the next one must not see or answer them.
        manager->m_groupApplications.clear();
        manager->m_groupApplicationCounts.clear();
        manager->m_groupApplicationLists.clear();
        // Its request went with the waiting ones.
        manager->m_applicationRefetch.clear();
        manager->m_applicationRefetchAgain = false;
        {
            QMutexLocker lock(&manager->m_pendingPullsLock);
            manager->m_pendingPulls.clear();
            manager->m_deferredArrivals.clear();
        }
        manager->m_memberKeyWaits.clear();
        manager->m_deletedNewest.clear();
        manager->m_chatDeletedAt.clear();
        manager->m_parked.clear();
        manager->m_accountReady = false;
        if (announced)
            emit manager->userAndGroupInform();
    }
    XmppPeerStorage::instance()->clear();
    XmppMessageStorage::instance()->clear();
    {
        QMutexLocker lock(&namesLock);
        signedInUser.clear();
    }
    SMKeysStore::ensureCreated();
    SMKeysStore::instance()->clear();
    LOG_INFO(QStringLiteral("reset data done."));
}

void XmppManager::onLoginTokenInvalid() { LOG_INFO(QStringLiteral("login token invalid.")); }

QString XmppManager::currentUsername()
{
    QMutexLocker lock(&namesLock);
    return signedInUser;
}

QString XmppManager::customerServiceName()
{
    QMutexLocker lock(&namesLock);
    return configuredCustomerService.isEmpty() ? fixedCustomerService : configuredCustomerService;
}

void XmppManager::setCustomerServiceName(const QString &name)
{
    QMutexLocker lock(&namesLock);
    configuredCustomerService = name;
}

bool XmppManager::isCustomerServicePeer(const QString &name) { return name == fixedCustomerService; }

int XmppManager::connectState() const
{
    const KXmppOutgoingClient *stream = m_client.stream();
    if (stream->isConnected())
        return Connected;
    return stream->isConnecting() ? Connecting : NotConnected;
}

void XmppManager::setConnectProgress(int progress)
{
    connectProgress = progress;
    emit velkConnectStateChanged();
}

bool XmppManager::ensureConnected(const char *refusalLine) const
{
    if (connectState() == Connected)
        return true;
    if (refusalLine)
        LOG_WARNING(QString::fromUtf8(refusalLine));
    return false;
}

void XmppManager::addFriendRequest(const QString &user, const QString &text)
{
    m_friendRequests.insert(user, text);
    emit userAndGroupInform();
}

void XmppManager::removeFriendRequest(const QString &user, bool notify)
{
    if (m_friendRequests.remove(user) && notify)
        emit userAndGroupInform();
}

XmppIqReceiver XmppManager::makeResultHandler(ResultSlot<XmppManager> slot)
{
    return Xmpp::makeResultHandler(this, slot);
}

QString XmppManager::sendRequest(KXmppIq *iq, int timeoutSeconds, int retries, ResultSlot<XmppManager> slot)
{
    return sendRequest(iq, timeoutSeconds, retries, makeResultHandler(slot));
}

QString XmppManager::sendRequest(KXmppIq *iq, int timeoutSeconds, int retries,
                                 const QSharedPointer<XmppAbstractResultHandler> &handler)
{
    return sendRequest(iq, timeoutSeconds, retries, iqReceiverFor(handler));
}

QString XmppManager::sendRequest(KXmppIq *iq, int timeoutSeconds, int retries, const XmppIqReceiver &receiver)
{
    if (!iq)
        return QString();
    // Read before the send: the tracker may dispose of the IQ at once.
    if (iq->id().isEmpty())
        iq->setId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString id = iq->id();
    bool registered = false;
    m_iqManager.send(iq, timeoutSeconds, retries, receiver, &registered);
    return registered ? id : QString();
}

}  // namespace Xmpp
