// The answer of the account sync: applied, its versions held and stored.
#include "xmpp/session/accountsync.h"
#include "xmpp/session/syncversions.h"
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/store/usersettings.h"

namespace Xmpp {

namespace {

// Relays what the reply changed as the manager's signals.
class ManagerSyncEvents : public AccountSyncEvents
{
public:
    explicit ManagerSyncEvents(XmppManager *manager) : m_manager(manager) {}

    void userAdded(User *user) override { emit m_manager->peersUserAdded(user); }
    void channelAdded(const QString &id) override { emit m_manager->peersSubscribedChannelsAdded(id); }
    void channelRemoved(const QString &id) override { emit m_manager->peersSubscribedChannelsRemoved(id); }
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
    if (result != XmppResultSuccess) {
        LOG_WARNING(QStringLiteral("account sync %1 failed (%2)").arg(iq->id()).arg(int(result)));
        return;
    }
    const QString address = currentUserJid();
    SyncVersions &held = heldSyncVersions(address);
    ManagerSyncEvents events(this);
    if (!applyAllSyncReply(iq->resultText().toLatin1(), held, events))
        return;
    storeSyncVersions(address, held);
    if (isFullSyncRequest(iq->requestText().toLatin1()))
        emit allSyncFetched();
}

}  // namespace Xmpp
