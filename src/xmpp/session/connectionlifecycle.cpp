// The fixed chain from "stream connected" to "online", and what a dropped
// stream undoes. Every step runs on the GUI thread but the database open,
// which reports back through a queued signal.

#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/codec/channelcodecs.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/networkmonitoring.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/resultreading.h"
#include "xmpp/session/subscriptionnotices.h"
#include "xmpp/session/syncversions.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/savedaccounts.h"
#include "xmpp/store/usersettings.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include "kxmpp/kxmpprostermanager.h"
#include "storage/databaseupgrade.h"
#include "storage/localdatabase.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

#include <QMutexLocker>
#include <QTimer>
#include <QUuid>

namespace Xmpp {

namespace {

const QString passwordMechanism = QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD");

QMutex previousLock;
QString previousUser;

}  // namespace

QString XmppManager::previousUsername()
{
    QMutexLocker lock(&previousLock);
    return previousUser;
}

void XmppManager::onXmppConnected()
{
    LOG_INFO(QStringLiteral("xmpp connection established."));
    KXmppConfiguration &configuration = m_client.configuration();
    const QString token = configuration.serverParameters().value(QStringLiteral("access_token"));
    if (token.isEmpty()) {
        LOG_ERROR(QStringLiteral("xmpp login success, but no access token."));
        m_client.disconnectFromServer();
        return;
    }
    m_loginAccessToken = token;
    setConnectProgress(ProgressServerAnswered);
    // From here on a dropped stream comes back by itself.
    configuration.setAutoReconnectionEnabled(true);
    m_iqManager.setPaused(false);
    m_presenceManager.setPaused(false);
    m_messageManager.setSuspended(false);
    {
        // A sign-in that failed before its database step leaves its name
        // behind: the next connection, of that account or another, must
        // still open its databases and report the sign-in, as a first one
        // does.
        QMutexLocker lock(&previousLock);
        previousUser = m_accountReady ? currentUsername() : QString();
    }
    setSignedInUser(configuration.user());
    emit connectionChanged();

    NetworkMonitoring::startMonitoring();
    if (isQuorbEdition())
        registerPush();

    const QString user = currentUsername();
    SavedAccounts::instance()->touchActive(user);
    if (configuration.saslAuthMechanism() == passwordMechanism)
        SavedAccounts::instance()->updateKeptPassword(user, configuration.password());

    queryMyKeyBundle(0);
}

void XmppManager::loginWhenReconnect()
{
    if (!previousUsername().isEmpty()) {
        LOG_INFO(QStringLiteral("login when reconnect."));
        emit reloginSucceed();
        fetchAllData();
        return;
    }
    // The own bundle may be answered twice for one connection (the query of
    // a connection that dropped goes out again beside this one's): the
    // databases are opened once.
    if (m_accountReady) {
        LOG_INFO(QStringLiteral("the database step of this sign-in already began"));
        return;
    }
    const QString user = currentUsername();
    SMKeysStore::ensureCreated();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("headKey"), SMKeysStore::instance()->headKey(user, user));
    parameters.insert(QStringLiteral("dbName"), joinUserAndDomain(user, XmppServerInfo::instance()->xmppDomain));
    // From here on a new connection of the account is a reconnect: one made
    // while the database step runs must not start a second step on the
    // same folder.
    m_accountReady = true;
    auto *upgrade = new Local::DBUpgradeThread(parameters);
    // A logout while the step runs gave this sign-in up: its end must not
    // report the session signed in.
    const quint64 logouts = m_logouts;
    connect(
        upgrade, &Local::DBUpgradeThread::UpgradeFinish, this,
        [this, logouts] {
            if (logouts == m_logouts)
                onDBUpgradeFinish();
            else
                LOG_INFO(QStringLiteral("database step over for a sign-in given up"));
        },
        Qt::QueuedConnection);
    connect(upgrade, &QThread::finished, upgrade, &QObject::deleteLater);
    upgrade->start(QThread::InheritPriority);
    setConnectProgress(ProgressUpgradingDatabase);
    emit upgradingDB();
}

void XmppManager::onDBUpgradeFinish()
{
    setConnectProgress(ProgressDatabaseReady);
    emit upgradedDB();
    LOG_INFO(QStringLiteral("first login when app launching."));
    emit loginSucceed();
    userSetting(currentUserJid(), true);
}

bool XmppManager::fetchAllData()
{
    setConnectProgress(ProgressFetchingData);
    LOG_INFO(QStringLiteral("start to fetch all datas"));
    // Whichever screen asked first, the sync changes the account's stored
    // peers, never lists that hold nothing yet; messages that waited for
    // them are filed once they are in. Not before the account's databases
    // are open (a reconnect while the sign-in still upgrades them): the chat
    // list's first load would keep the empty lists.
    loadStoredPeersIfMissing();
    m_client.rosterManager()->requestRoster();
    awaitRoster(0, ++m_rosterFetch);
    m_rosterAsked = m_rosterFetch;
    DepartmentManager::instance()->requestDepartments();
    return true;
}

void XmppManager::onRosterReceived()
{
    if (!m_client.rosterManager()->isRosterReceived())
        return;
    // The applied answer of the account sync, allSyncFetched, carries the
    // chain on.
    LOG_INFO(QStringLiteral("roster received"));
    // Only the answer to the data fetch syncs, once: the client's own roster
    // request at connection time comes before the account's databases are
    // ready, and a late answer to a roster asked again syncs no second time.
    const bool firstAnswer = m_rosterAsked == m_rosterFetch && m_rosterAnswered != m_rosterFetch;
    m_rosterAnswered = m_rosterFetch;
    if (firstAnswer) {
        m_fullSyncFailures = 0;
        allSyncWithVersion();
    }
}

// Without a roster the chain would stay at progress 8 until the next
// connection, connected but never online.
void XmppManager::awaitRoster(int attempt, int fetch)
{
    const int first = qMax(1, deploymentSettings().rosterRetrySeconds);
    const int waitSeconds = qMin(first << qMin(attempt, 3), first * 8);
    QTimer::singleShot(waitSeconds * 1000, this, [this, attempt, fetch] {
        if (fetch != m_rosterFetch || m_rosterAnswered == fetch || connectState() != Connected)
            return;
        LOG_WARNING(QStringLiteral("roster not answered, asking again (%1)").arg(attempt + 1));
        if (m_signInWaiting)
            m_signInWaiting(QStringLiteral("roster"), attempt + 2, 0);
        m_client.rosterManager()->requestRoster();
        awaitRoster(attempt + 1, fetch);
    });
}

void XmppManager::onRosterRemoved(const QString &bareJid)
{
    LOG_INFO(QStringLiteral("contact removed."));
    const QString user = bareJid.section(QLatin1Char('@'), 0, 0);
    if (user.isEmpty())
        return;
    // The whole conversation goes with the contact.
    XmppMessageStorage::instance()->removeMessages(user, {});
    XmppPeerStorage::instance()->removeContact(user, true);
}

void XmppManager::onPresenceChanged(const QString &bareJid, const QString &)
{
    const QString user = bareJid.section(QLatin1Char('@'), 0, 0);
    if (user.isEmpty() || user == currentUsername())
        return;
    if (User *known = XmppPeerStorage::instance()->user(user)) {
        LOG_INFO(QStringLiteral("contact status update"));
        emit peersUserUpdated(known);
    }
}

void XmppManager::onAllSyncFetched() { sendBotSync(); }

void XmppManager::sendBotSync()
{
    // The held bots and their versions count only when the stored records
    // are of this format; otherwise the empty list asks for every bot.
    QList<BotSyncEntry> held;
    if (holdsCurrentSyncData(currentUserJid())) {
        for (const QSharedPointer<BotVersion> &bot : XmppPeerStorage::instance()->subscribedBotVersions())
            held.append({bot->versioncode, bot->name});
    }
    auto *iq = new SyncAllBotsInfo();
    iq->setRequestText(QString::fromLatin1(buildAllBotsInfoSyncRequest(held)));
    if (iq->id().isEmpty())
        iq->setId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_lastBotSyncId = iq->id();
    sendRequest(iq, 30, 3, &XmppManager::onFetchAllBotInfo);
}

void XmppManager::onFetchAllBotInfo(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    static const ResultLines lines = {
        {"fetch all bot info failed! resultIq null", LogLevel::Warning},
        {"%1 fetch all bot failed(%2)", LogLevel::Warning},
        {"%1 fetch all bot failed timeout(%2)", LogLevel::Warning},
        {" fetch all bot failed !res.has_result()", LogLevel::Error},
        {" fetch all bot failed.", LogLevel::Error},
    };
    auto *iq = resultIqOf<SyncAllBotsInfo>(stanza, lines);
    if (!iq)
        return;
    AllBotsInfoSyncResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, lines);
    if (outcome.ok)
        applyBotSync(response);
    emit fetchAllBotInfoResult(iq->id(), outcome.ok ? 0 : outcome.code, outcome.description);
}

void XmppManager::applyBotSync(const AllBotsInfoSyncResponse &response)
{
    for (const BotInfo &info : response.addbots())
        takeSubscribedBot(*this, info);
    for (const BotInfo &info : response.updatebots())
        takeBotRecord(info);
    for (const std::string &deleted : response.deletebots())
        dropSubscribedBot(*this, QString::fromStdString(deleted));
}

void XmppManager::onAllBotInfoFetched(const QString &id, int, const QString &)
{
    // A failed bot sync does not stop the chain.
    if (id.isEmpty() || id != m_lastBotSyncId)
        return;
    m_lastBotSyncId.clear();
    finishFetchAllData();
}

void XmppManager::finishFetchAllData()
{
    // Queries that never answered may be asked again.
    SMKeysStore::ensureCreated();
    SMKeysStore::instance()->clearAllQueryPending();
    startSessionServices();
}

void XmppManager::startSessionServices()
{
    emit peersContactsFetched();
    emit peersGroupsFetched();
    m_syncStartTime = QDateTime::currentDateTime();
    queryCloudNotesCapacity();
    m_changedSessionFailures = 0;
    fetchChangedSessions();
    const XmppServerInfo *server = XmppServerInfo::instance();
    if (server->conferenceByOpenMcu && !server->mcuIp.isEmpty()) {
        if (m_callServices.startSipUserAgent)
            m_callServices.startSipUserAgent(server->mcuIp, currentUsername(), server->mcuPort);
    } else if (server->conferenceByThree) {
        if (m_callServices.initVideoEngine)
            m_callServices.initVideoEngine();
    }
}

void XmppManager::onXmppDisconnected()
{
    LOG_INFO(QStringLiteral("xmpp disconnected"));
    // The next connection fetches anew; this one's roster waits end.
    ++m_rosterFetch;
    m_iqManager.setPaused(true);
    m_presenceManager.setPaused(true);
    m_messageManager.setSuspended(true);
    // Both tables hold only what this connection saw.
    XmppMessageStorage::instance()->clearRequested();
    XmppPeerStorage::instance()->clearCreatedGroups();
    m_loginAccessToken.clear();
    emit connectionChanged();
}

}  // namespace Xmpp
