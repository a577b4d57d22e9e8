// The chat page's grid of the open group's members, opened and closed from
// the chat's top bar.

#include "historyUI/history_widget.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "history/history.h"
#include "historyUI/group_member_dropdown.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peer.h"

namespace {

const Xmpp::Group* groupOf(Xmpp::Peer* peer) {
    return peer ? peer->asGroup() : nullptr;
}

}  // namespace

void HistoryWidget::toggleGroupMembers() {
    if (!members_->isHidden()) {
        members_->close();
        focusInput();
        return;
    }
    closeAttentionPanel();
    members_->showMembers(groupOf(peer()), width());
}

void HistoryWidget::refreshGroupMembers() {
    if (!members_->isHidden()) {
        members_->showMembers(groupOf(peer()), width());
    }
}

void HistoryWidget::openMemberProfile(const QString& userName) {
    members_->close();
    if (App::MainWidgetSeam* main = App::mainWidget()) {
        main->showPeerProfile(userName);
    }
}
