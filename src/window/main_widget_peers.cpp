// Changes of users, groups, channels and bots as the peer store and the
// session report them, the friend or group a start link named, the loss of
// the user's security key, and the opening of a peer a link names.
#include "window/main_widget.h"

#include "app/quitting.h"
#include "app/security_mode.h"
#include "boxes/chat_opening.h"
#include "boxes/confirm_box.h"
#include "core/logs.h"
#include "core/start_options.h"
#include "lang/langfill.h"
#include "lang/langtext.h"
#include "window/kwindow.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peernotifier.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <functional>

namespace {

QString pendingFriendId() {
    const QString number = startOptions().pendingUserTarget;
    return number.isEmpty() ? QString() : QStringLiteral("u") + number;
}

// Whether the account keeps its messages with the peer: the store also holds
// colleagues who are no contacts, groups the account left and channels it
// does not follow, and a chat with them would show what the user sends and
// drop every answer.
bool chatKeptWith(const QString& peerName) {
    return peerName == Xmpp::XmppManager::currentUsername() || Xmpp::XmppManager::isCustomerServicePeer(peerName) ||
           isChatHeldWith(peerName);
}

}  // namespace

void MainWidget::connectPeerNotices() {
    Xmpp::PeerNotifier* notifier = Xmpp::PeerNotifier::instance();
    // Records only read and peers the store let go since announce their
    // changes too: only the account's own peers reach the list. A peer
    // changes while the store restores it, under the store's locks, so the
    // look-up waits for the event loop; the name is read at once, while
    // the peer surely lives.
    const auto whenHeld = [this](Xmpp::Peer* peer, std::function<void()> then) {
        QMetaObject::invokeMethod(
            this,
            [this, peer, name = peer->name(), then = std::move(then)] {
                if (isCurrent() && Xmpp::XmppPeerStorage::instance()->holds(name, peer)) {
                    then();
                }
            },
            Qt::QueuedConnection);
    };
    connect(
        notifier, &Xmpp::PeerNotifier::peerNameChanged, this,
        [this, whenHeld](Xmpp::Peer* peer, const QString& oldName, const QString& oldNameChars) {
            whenHeld(peer, [this, peer, oldName, oldNameChars] { emit peerNameChanged(peer, oldName, oldNameChars); });
        },
        Qt::DirectConnection);
    connect(
        notifier, &Xmpp::PeerNotifier::peerPhotoChanged, this,
        [this, whenHeld](Xmpp::Peer* peer) { whenHeld(peer, [this, peer] { emit peerPhotoChanged(peer); }); },
        Qt::DirectConnection);
    connect(notifier, &Xmpp::PeerNotifier::showPeerProfile, this, [this](const QString& peerName) {
        if (isCurrent()) {
            showPeerProfile(peerName);
        }
    });
}

void MainWidget::onXmppOnline() {
    const QString friendId = pendingFriendId();
    if (!friendId.isEmpty()) {
        if (Xmpp::XmppPeerStorage::instance()->isContact(friendId)) {
            startOptions().pendingUserTarget.clear();
            openPendingChat(friendId);
        } else {
            askToAddPendingFriend(friendId);
        }
    }
    const QString groupId = startOptions().pendingGroupTarget;
    if (!groupId.isEmpty()) {
        if (Xmpp::XmppPeerStorage::instance()->groupIds().contains(groupId)) {
            startOptions().pendingGroupTarget.clear();
            appliedGroup_.clear();
            openPendingChat(groupId);
        } else if (appliedGroup_ != groupId) {
            askToJoinPendingGroup(groupId);
        }
    }
}

void MainWidget::openTargetsWhenOnline() {
    Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
    if (started_ && session && session->connectState() == Xmpp::XmppManager::Connected) {
        onXmppOnline();
    }
}

void MainWidget::openPendingChat(const QString& peerName) {
    bringHistoryUp(peerName);
    showPeerHistory(peerName, QString());
}

void MainWidget::askAboutTarget(QPointer<QWidget>& asking, const QString& text, const QString& confirmText,
                                QString& target, const QString& value, const std::function<void()>& confirmed) {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!window || asking) {
        return;
    }
    auto* box = new ConfirmBox(text, confirmText);
    asking = box;
    // The answer counts only while the link still names the same target.
    connect(box, &ConfirmBox::confirmed, this, [&target, value, confirmed] {
        if (target == value) {
            confirmed();
        }
    });
    connect(box, &ConfirmBox::cancelled, this, [&target, value] {
        if (target == value) {
            target.clear();
        }
    });
    window->replaceLayer(box);
}

void MainWidget::askToAddPendingFriend(const QString& userId) {
    if (confirmedFriend_ == userId) {
        // Asked once: a request the server did not take goes again.
        Xmpp::XmppManager::instance()->autoAddUser(userId);
        return;
    }
    askAboutTarget(friendBox_,
                   langFillTag(langText(lng_box_new_user_subscription_without_reason__tagged), lt_user, userId),
                   langText(lng_public_add_friend), startOptions().pendingUserTarget,
                   startOptions().pendingUserTarget, [this, userId] {
                       confirmedFriend_ = userId;
                       Xmpp::XmppManager::instance()->autoAddUser(userId);
                   });
}

void MainWidget::askToJoinPendingGroup(const QString& groupId) {
    askAboutTarget(groupBox_, langFillTag(langText(lng_group_invite_want_join__tagged), lt_title, groupId),
                   langText(lng_group_invite_join), startOptions().pendingGroupTarget, groupId, [this, groupId] {
                       // Sent once; the group opens when it arrives.
                       if (!Xmpp::XmppManager::instance()->applyToJoinGroup(groupId, QString(), nullptr).isEmpty()) {
                           appliedGroup_ = groupId;
                       }
                   });
}

void MainWidget::onNewPeerAdded(const QString& peerName) {
    const QString friendId = pendingFriendId();
    if (peerName.isEmpty() || friendId.isEmpty() || peerName != friendId) {
        return;
    }
    startOptions().pendingUserTarget.clear();
    confirmedFriend_.clear();
    showPeerHistory(peerName, QString());
}

void MainWidget::onGroupUpdated(Xmpp::Group* group) {
    if (!group) {
        return;
    }
    const QString name = group->name();
    if (header_) {
        header_->widget()->update();
    }
    if (chatPage_) {
        chatPage_->peerUpdated(group);
    }
    ensureHistory(name);
    if (chatList_) {
        chatList_->refreshPeerRow(name);
    }
    if (!startOptions().pendingGroupTarget.isEmpty() && startOptions().pendingGroupTarget == name) {
        startOptions().pendingGroupTarget.clear();
        appliedGroup_.clear();
        openPendingChat(name);
    } else if (Xmpp::XmppPeerStorage::instance()->isGroupJustCreated(name)) {
        showPeerHistory(name, QString());
    }
}

void MainWidget::onUserUpdated(Xmpp::User* user) {
    if (!user) {
        return;
    }
    if (header_) {
        header_->widget()->update();
    }
    if (chatPage_) {
        chatPage_->peerUpdated(user);
    }
    ensureHistory(user->name());
    if (chatList_) {
        chatList_->refreshPeerRow(user->name());
    }
}

void MainWidget::onPeerRemoved(Xmpp::Peer* peer) {
    if (!peer) {
        return;
    }
    const QString name = peer->name();
    // The server removed the peer: its conversation goes there too.
    removeConversation(name, true);
    if (chatList_) {
        chatList_->removePeerRow(name);
    }
}

void MainWidget::onGroupMembersRemoved(Xmpp::Peer* group, const QStringList& members) {
    if (group && chatPage_) {
        chatPage_->groupMembersRemoved(group->name(), members);
    }
}

void MainWidget::onPeersSubscribedChannelsRemoved(const QString& name) {
    if (Xmpp::XmppPeerStorage::instance()->channel(name)) {
        removeConversation(name, false);
    }
}

void MainWidget::onPeersSubscribedBotsRemoved(const QString& name) {
    if (Xmpp::XmppPeerStorage::instance()->bot(name)) {
        removeConversation(name, false);
    }
}

void MainWidget::updateInforms() {
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->updateTitleButtons();
    }
}

void MainWidget::onSelfVelkChanged() {
    if (!App::securityModeOffered()) {
        return;
    }
    const Xmpp::User* self = Xmpp::XmppPeerStorage::instance()->user(Xmpp::XmppManager::currentUsername());
    if (!self || !App::securityMode() || self->velkType() != Xmpp::User::None) {
        return;
    }
    showFinalNotice(langText(lng_velk_unbinded_restart), SLOT(onResetVelkConfirmed()));
}

void MainWidget::onResetVelkConfirmed() {
    if (!App::securityModeOffered()) {
        return;
    }
    App::setSecurityMode(false);
    if (!App::quitting()) {
        // The shutdown starts the updater, which starts the messenger again.
        App::requestRestart(false);
        App::quit();
    }
}

void MainWidget::openPeerLink(const QString& peerName, bool profile) {
    const Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(peerName);
    if (!peer) {
        return;
    }
    if (profile) {
        showPeerProfile(peer->name());
    } else if (chatKeptWith(peer->name())) {
        emit showPeerAsync(peer->name(), QString());
    } else {
        LOG_WARNING(QStringLiteral("a link to %1 opens no chat: the account keeps none with it").arg(peer->name()));
    }
}
