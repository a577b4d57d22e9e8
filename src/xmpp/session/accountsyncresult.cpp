// The answer of the account sync: applied, its versions held and stored.
#include "xmpp/session/accountsync.h"
#include "xmpp/session/syncversions.h"
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/store/usersettings.h"

#include <QTimer>

namespace Xmpp {

namespace {

// Asks after the first failure of a full sync before the sign-in goes on.
constexpr int kFullSyncRetries = 3;

// Relays what the reply changed as the manager's signals.
class ManagerSyncEvents : public AccountSyncEvents
{
public:
    explicit ManagerSyncEvents(XmppManager *manager) : m_manager(manager) {}

    void userAdded(User *user) override { emit m_manager->peersUserAdded(user); }
    void channelAdded(const QString &id) override { emit m_manager->peersSubscribedChannelsAdded(id); }
    void channelRemoved(const QString &id) override { emit m_manager->peersSubscribedChannelsRemoved(id); }
    void groupRemoved(const QString &id) override
    {
        // Its applications go with it: the server tells no more of them.
        m_manager->removeGroupApplicationRecord(id);
        emit m_manager->groupDestroyed();
    }
    void selfUpdated() override { emit m_manager->peersSelfUpdated(); }
    void customerServiceNamed(const QString &id) override { XmppManager::setCustomerServiceName(id); }
    void switchChanged(Switch which, bool value) override
    {
        switch (which) {
        case Switch::AutoAddFriend: emit m_manager->serverParamAutoAddFriendChange(value); break;
        case Switch::ForbiddenEditBasicInfo: emit m_manager->serverForbiddenEditUserBasicinfoChange(value); break;
        case Switch::GroupWatermark: emit m_manager->serverSupportGroupWaterMarkChange(value); break;
        case Switch::Workspace: emit m_manager->serverSupportWorkspaceChange(value); break;
        }
    }
    void securityModeRequired() override
    {
        if (m_manager->securityModeSwitch())
            m_manager->securityModeSwitch()();
        else
            LOG_WARNING(QStringLiteral("plain mode withdrawn; no security-mode switch installed"));
    }

private:
    XmppManager *m_manager;
};

}  // namespace

void XmppManager::onConfigSyncResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    auto *iq = dynamic_cast<SyncConfigIQ *>(stanza);
    if (!iq) {
        LOG_WARNING(QStringLiteral("account sync result of another class"));
        return;
    }
    // Only this sign-in's full sync carries the chain on: the tracker may
    // resend an older one on a later connection.
    const QByteArray request = iq->requestText().toLatin1();
    const bool full = isFullSyncRequest(request) && m_fullSync.isCurrent(iq->id(), m_rosterFetch);
    if (result != XmppResultSuccess) {
        LOG_WARNING(QStringLiteral("account sync %1 failed (%2)").arg(iq->id()).arg(int(result)));
        if (full)
            retryFullSync();
        return;
    }
    // A change notice in a sign-in's first seconds, before its data fetch,
    // brings an answer for lists that hold nothing of the account yet:
    // applied to them, it would write them over the stored ones.
    loadStoredPeersIfMissing();
    const QString address = currentUserJid();
    SyncVersions &held = heldSyncVersions(address);
    ManagerSyncEvents events(this);
    if (!applyAllSyncReply(iq->resultText().toLatin1(), askedSyncVersions(request), held, events)) {
        if (full)
            retryFullSync();
        return;
    }
    storeSyncVersions(address, held);
    if (full) {
        m_fullSyncFailures = 0;
        m_fullSync = {};
        emit allSyncFetched();
    }
}

// Without the full sync the sign-in would stay short of online until the
// next connection: it is asked again, later each time, and after the last
// try the chain goes on with the data held.
void XmppManager::retryFullSync()
{
    const int failures = ++m_fullSyncFailures;
    if (failures > kFullSyncRetries) {
        LOG_WARNING(QStringLiteral("account sync failed %1 times; going on with the data held").arg(failures));
        m_fullSyncFailures = 0;
        onAllSyncFetched();
        return;
    }
    askAgainLater(QStringLiteral("account sync"), failures, &XmppManager::allSyncWithVersion);
}

int XmppManager::answerSeconds(int failures)
{
    constexpr int kFirstTrySeconds = 10;
    constexpr int kLongestSeconds = 60;
    return failures >= 3 ? kLongestSeconds : qMin(kFirstTrySeconds << qMax(failures, 0), kLongestSeconds);
}

void XmppManager::askAgainLater(const QString &step, int failures, bool (XmppManager::*request)())
{
    const int first = qMax(1, deploymentSettings().syncRetrySeconds);
    const int waitSeconds = qMin(first << (failures - 1), first * 8);
    LOG_WARNING(QStringLiteral("%1 not answered (%2); asked again in %3 s").arg(step).arg(failures).arg(waitSeconds));
    if (m_signInWaiting)
        m_signInWaiting(step, failures + 1, waitSeconds);
    const int fetch = m_rosterFetch;
    QTimer::singleShot(waitSeconds * 1000, this, [this, fetch, request] {
        if (fetch == m_rosterFetch && connectState() == Connected)
            (this->*request)();
    });
}

}  // namespace Xmpp
