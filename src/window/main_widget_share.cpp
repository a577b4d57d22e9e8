// Sharing into a chat through the chooser: a link with its text put into
// the target chat's input field, and files sent into it.
#include "window/main_widget.h"

#include "boxes/confirm_box.h"
#include "history/history.h"
#include "lang/langtext.h"
#include "window/kwindow.h"
#include "xmpp/model/group.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

namespace {

// The kind under which shared files go: every one as a file.
constexpr int kFilesAsDocuments = 4;

// A muted group takes shares from its owner only; a voice-only group from
// nobody.
bool takesShare(Xmpp::Peer* peer) {
    if (!peer) {
        return false;
    }
    const Xmpp::Group* group = peer->asGroup();
    if (!group) {
        return true;
    }
    if (group->voiceState()) {
        return false;
    }
    return !group->forbiddenState() || group->owner() == Xmpp::Session::currentUsername();
}

}  // namespace

bool MainWidget::shareLinkTo(const QString& peerName, const QString& link, const QString& text) {
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    Xmpp::Peer* peer = peers ? peers->peer(peerName) : nullptr;
    if (!takesShare(peer)) {
        if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
            window->showLayer(new InformBox(langText(lng_share_cant)));
        }
        return false;
    }
    History* history = Histories::findOrInsert(peerName, 0);
    // The link on its own line, the text after it selected, so that typing
    // replaces it.
    history->draftText = link + QLatin1Char('\n') + text;
    history->draftCursor.anchor = link.size() + 1;
    history->draftCursor.position = history->draftCursor.anchor + text.size();
    history->draftCursor.scroll = MessageCursor::ScrollToEnd;
    if (chatPage_ && chatPage_->openPeerName() == peerName) {
        chatPage_->reloadDraft();
    } else {
        showPeerHistory(peerName, Xmpp::XmppMessageStorage::instance()->firstCountedUnread(peerName), false);
    }
    return true;
}

void MainWidget::sendFilesTo(const QString& peerName, const QStringList& paths) {
    showPeerHistory(peerName, QString(), false);
    if (chatPage_ && chatPage_->openPeerName() == peerName) {
        chatPage_->sendFiles(paths, kFilesAsDocuments);
    }
}
