// The chat list's context menu with its confirmations, sticking a chat to
// the top, the start link of the security mode, and how the list follows
// the session's changes of peers and rows.
#include "dialogs/dialogs_inner.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "boxes/confirm_box.h"
#include "dialogs/dialogs_host.h"
#include "gui/popup_menu.h"
#include "history/history.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "style/style_aliases.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>

namespace {

// Remote destruction is offered for users but the customer service, and
// for groups that allow it or that the user runs.
bool offersRemoteDestroy(Xmpp::Peer* peer) {
    if (peer->isSelf()) {
        return false;
    }
    if (peer->isUser()) {
        return !peer->isCustomerService();
    }
    const Xmpp::Group* group = peer->asGroup();
    if (!group) {
        return false;
    }
    const QString self = Xmpp::Session::currentUsername();
    return group->remoteDestroy() || group->owner() == self || group->groupManagers().contains(self);
}

// The profile entry's text for the peer's kind; -1 for a kind without one.
int profileEntryKey(const Xmpp::Peer* peer) {
    if (peer->isUser() || peer->isCustomerService()) {
        return lng_context_view_user_profile;
    }
    if (peer->isGroup()) {
        return lng_context_view_group_profile;
    }
    if (peer->isChannel()) {
        return lng_context_view_channel_profile;
    }
    return peer->isBot() ? lng_context_view_bot_profile : -1;
}

}  // namespace

void DialogsInner::contextMenuEvent(QContextMenuEvent* e) {
    if (menu) {
        menu->deleteLater();
        menu = nullptr;
    }
    if (menuPeer) {
        repaintPeerRow(menuPeer);
        menuPeer = nullptr;
    }
    if (e->reason() == QContextMenuEvent::Mouse) {
        lastMousePos = mapToGlobal(e->pos());
        selectedByMouse = true;
        onUpdateSelected(true);
    }
    History* history = nullptr;
    if (state_ == Plain) {
        history = selected ? selected->history : nullptr;
    } else if (peerResultsSelected >= 0 && peerResultsSelected < int(peerResults.size())) {
        history = Histories::findOrInsert(peerResults[peerResultsSelected]->name(), 0);
    }
    if (!history || !history->peer()) {
        return;
    }
    menuPeer = history->peer();
    menu = new PopupMenu(defaultPopupMenuStyle);
    if (menuPeer->isSelf()) {
        menu->addAction(langText(lng_profile_search_messages), this, SLOT(onContextSearch()));
        menu->addAction(langText(lng_profile_clear_history), this, SLOT(onContextClearHistory()));
    } else {
        const bool stuck = Xmpp::XmppPeerStorage::instance()->stickyRank(menuPeer->name()) > 0;
        if (stuck) {
            menu->addAction(langText(lng_context_unsticky_from_top), this, SLOT(onUnstickyFromTop()));
        } else {
            menu->addAction(langText(lng_context_sticky_on_top), this, SLOT(onStickyOnTop()));
        }
        menu->addAction(langText(lng_profile_delete_session), this, SLOT(onContextClearHistory()));
        if (const int profileKey = profileEntryKey(menuPeer); profileKey >= 0) {
            menu->addAction(langText(profileKey), this, SLOT(onContextProfile()));
        }
        menu->addAction(langText(lng_profile_search_messages), this, SLOT(onContextSearch()));
        if (offersRemoteDestroy(menuPeer)) {
            menu->addAction(langText(lng_context_remote_destroy_conversation), this,
                            SLOT(onContextRemoteDestroyConversation()));
        }
    }
    connect(menu, &QObject::destroyed, this, &DialogsInner::onMenuDestroyed);
    menu->popup(e->globalPos());
    e->accept();
}

void DialogsInner::onMenuDestroyed(QObject* object) {
    if (object != menu) {
        return;
    }
    menu = nullptr;
    if (menuPeer) {
        repaintPeerRow(menuPeer);
        menuPeer = nullptr;
    }
    lastMousePos = QCursor::pos();
    if (rect().contains(mapFromGlobal(lastMousePos))) {
        selectedByMouse = true;
        setMouseTracking(true);
        onUpdateSelected(true);
    }
}

void DialogsInner::onContextProfile() {
    if (menuPeer) {
        host_->showPeerProfile(menuPeer);
    }
}

void DialogsInner::onContextSearch() {
    if (menuPeer) {
        host_->searchInPeer(menuPeer);
    }
}

void DialogsInner::confirmFor(const QString& text, const QString& confirmText, const char* sure) {
    clearPeer = menuPeer;
    auto* box = new ConfirmBox(text, confirmText, baseBoxAttentionButton);
    connect(box, SIGNAL(confirmed()), this, sure);
    host_->showBox(box);
}

void DialogsInner::onContextClearHistory() {
    if (!menuPeer) {
        return;
    }
    QString text;
    if (menuPeer->isSelf()) {
        text = langText(lng_sure_delete_my_velk_cloud);
    } else if (menuPeer->isUser() || menuPeer->isCustomerService()) {
        text = lng_sure_delete_history(lt_contact_tag, menuPeer->nickname());
    } else {
        text = lng_sure_delete_group_history(lt_group_tag, menuPeer->nickname());
    }
    confirmFor(text, langText(lng_box_delete), SLOT(onContextClearHistorySure()));
}

void DialogsInner::onContextClearHistorySure() {
    if (!clearPeer) {
        return;
    }
    host_->closeLayer();
    host_->deleteConversation(clearPeer, true);
}

void DialogsInner::onContextRemoteDestroyConversation() {
    if (!menuPeer) {
        return;
    }
    const QString text = menuPeer->isUser() ? lng_sure_destroy_history(lt_contact_tag, menuPeer->nickname())
                                            : lng_sure_destroy_group_history(lt_group_tag, menuPeer->nickname());
    confirmFor(text, langText(lng_box_remote_destroy), SLOT(onContextRemoteDestroyConversationSure()));
}

void DialogsInner::onContextRemoteDestroyConversationSure() {
    if (!clearPeer) {
        return;
    }
    host_->closeLayer();
    host_->remoteDestroyConversation(clearPeer);
}

void DialogsInner::setSticky(bool sticky) {
    if (!menuPeer || menuPeer->isSelf()) {
        return;
    }
    const QString name = menuPeer->name();
    auto* peers = Xmpp::XmppPeerStorage::instance();
    if (sticky) {
        peers->stickToTop(name, true);
    } else {
        peers->unstickFromTop(name, true);
    }
    // The new key carries the sticky rank; the histories hand it to the
    // main widget's chat list, which places the row.
    Histories::findOrInsert(name, 0)->updateSortKey(QDateTime::currentDateTime(), true);
}

void DialogsInner::onStickyOnTop() {
    setSticky(true);
}

void DialogsInner::onUnstickyFromTop() {
    setSticky(false);
}

void DialogsInner::onStartChatOpenSecurity() {
    host_->openSecurityMode();
}

void DialogsInner::onUpdateDialog(const QString&) {
    if (App::MainWindowSeam* window = App::mainWindow()) {
        window->updateCounter();
    }
}

void DialogsInner::onDeleteDialog(const QString& peerName) {
    Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(peerName);
    if (peer && !peer->isCustomerService()) {
        host_->deleteConversation(peer, false);
    }
}

void DialogsInner::onPeerNameChanged(Xmpp::Peer* peer, const QString&, const QString& oldNameChars) {
    if (!peer) {
        return;
    }
    for (IndexedDialogRowList* list : {&dialogs, &contacts, &groups}) {
        list->peerNameChanged(peer, oldNameChars);
    }
    repaintAll();
}

void DialogsInner::onPeerPhotoChanged(Xmpp::Peer*) {
    repaintAll();
}

void DialogsInner::onDialogRowReplaced(DialogRow* oldRow, DialogRow* newRow) {
    if (selected == oldRow) {
        selected = newRow;
    }
}

void DialogsInner::onMsgAttentionChanged(const QString& groupName, const QString&) {
    onGroupTopConfirmed(groupName);
}

void DialogsInner::onGroupTopConfirmed(const QString& groupName) {
    if (Xmpp::XmppPeerStorage::instance()->group(groupName)) {
        repaintDialogByName(groupName);
    }
}
