// The group operations that the group's profile and the contacts box ask for
// once their boxes confirmed them. Their results come back through the
// session's group signals, so nothing waits for them here; the user goes
// back to the group's chat at once, whatever the server answers later.
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

namespace {

Xmpp::XmppManager* session() {
    return Xmpp::XmppManager::instance();
}

// A group's box may outlive the account's place in it (the group was
// dissolved, the account left or was removed, and the store let the group
// go): nothing is asked for such a group and its chat, closed with it, is
// not opened again.
bool accountInGroup(const QString& groupName) {
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    return peers && peers->groupIds().contains(groupName);
}

Xmpp::XmppManager* sessionForGroup(const QString& groupName) {
    return accountInGroup(groupName) ? session() : nullptr;
}

}  // namespace

void MainWidget::closeLayerAndViewer() {
    // The photo viewer is not part of this program yet; only the layer goes.
    if (auto* window = qobject_cast<KWindow*>(parentWidget()); window && window->layer()) {
        window->hideLayer();
    }
}

void MainWidget::backToGroupChat(const QString& groupName) {
    closeLayerAndViewer();
    if (accountInGroup(groupName)) {
        showPeerHistory(groupName, QString(), false);
    }
}

void MainWidget::inviteMembers(const QString& groupName, const QStringList& userIds) {
    if (Xmpp::XmppManager* manager = sessionForGroup(groupName)) {
        manager->inviteGroupMembers(groupName, userIds);
    }
}

void MainWidget::kickMember(const QString& groupName, const QString& userId) {
    if (Xmpp::XmppManager* manager = sessionForGroup(groupName)) {
        manager->kickGroupMembers(groupName, {userId}, {});
    }
    backToGroupChat(groupName);
}

void MainWidget::setGroupManagers(const QString& groupName, const QStringList& managers) {
    if (Xmpp::XmppManager* manager = sessionForGroup(groupName)) {
        manager->setGroupManagers(groupName, managers);
    }
    backToGroupChat(groupName);
}

void MainWidget::addGroupManager(const QString& groupName, const QStringList& managers, const QString& userId) {
    setGroupManagers(groupName, QStringList(managers) << userId);
}

void MainWidget::removeGroupManager(const QString& groupName, const QStringList& managers, const QString& userId) {
    QStringList left = managers;
    left.removeAll(userId);
    setGroupManagers(groupName, left);
}

void MainWidget::transferGroupOwner(const QString& groupName, const QString& newOwner) {
    if (Xmpp::XmppManager* manager = sessionForGroup(groupName)) {
        manager->transferGroupOwner(groupName, newOwner, {});
    }
    // The page the hand-over was chosen on stays.
    closeLayerAndViewer();
}

void MainWidget::acceptJoinRequest(const QString& groupName, const QString& applicant) {
    if (Xmpp::XmppManager* manager = sessionForGroup(groupName)) {
        manager->acceptJoinRequest({{groupName, applicant}});
    }
    backToGroupChat(groupName);
}

void MainWidget::rejectJoinRequest(const QString& groupName, const QString& applicant) {
    if (Xmpp::XmppManager* manager = sessionForGroup(groupName)) {
        manager->rejectJoinRequest({{groupName, applicant}});
    }
    backToGroupChat(groupName);
}
