// The chat page's side of the context menus: each choice acts on the
// message under the menu, and only when it is one of the open chat's.
#include "historyUI/history_widget.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "history/history.h"
#include "historyUI/history_hider.h"
#include "historyUI/history_input_bar.h"
#include "xmpp/model/message.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

// The message under the menu is asked for once, at the moment of the choice. When it is gone by
// then, the choice does nothing, even for actions such as CopySelectedText that do not use the
// message themselves.
void HistoryWidget::onContextAction(ContextAction action) {
    Xmpp::Message* message = inner_.contextMessage();
    if (!message) {
        return;
    }
    switch (action) {
    case ContextAction::MentionSender:
        input_->mentionMember(message->src());
        break;
    case ContextAction::Reply:
        // Nothing is sent yet: the bar keeps the id as its reply target, and the focus lets the
        // user type the answer straight away.
        input_->setReplyTo(message->uniqueId());
        input_->focusField();
        break;
    case ContextAction::OpenArticle:
        inner_.openArticle();
        break;
    case ContextAction::OpenFile:
        inner_.openContextFile();
        break;
    case ContextAction::OpenLink:
        inner_.openContextLink();
        break;
    case ContextAction::OpenSharedPage:
        inner_.openUrl();
        break;
    case ContextAction::OpenImage:
        inner_.openContextImage();
        break;
    case ContextAction::SaveFile:
        inner_.saveContextFile();
        break;
    case ContextAction::SaveImage:
        inner_.saveContextImage();
        break;
    case ContextAction::CopyText:
        inner_.copyContextText();
        break;
    case ContextAction::CopyLink:
        inner_.copyContextLink();
        break;
    case ContextAction::CopySelectedText:
        inner_.copySelectedText();
        break;
    case ContextAction::CopyImage:
        inner_.copyContextImage();
        break;
    case ContextAction::CancelDownload:
        inner_.cancelContextDownload();
        break;
    case ContextAction::ShowInFolder:
        inner_.showContextInFolder();
        break;
    case ContextAction::Delete:
        // This asks the question first; the deletion itself waits for onDeleteContextSure.
        deleteContextMessage();
        break;
    case ContextAction::RemoteDestroy:
        remoteDestroyContextMessage();
        break;
    case ContextAction::ToggleAttention: {
        Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
        // The server call names the message by its sequence number, so one without a positive
        // number cannot be marked. For an unmarked message 57 of a group the call gets 57 and
        // true; for a marked one, 57 and false.
        if (peers && peers->group(message->with()) && message->seqNo() > 0) {
            // The mark changes once the server's presence says so.
            Xmpp::XmppManager::instance()->setGroupAttentionMessage(message->with(), message->seqNo(),
                                                                    !message->attention());
        }
        break;
    }
    case ContextAction::ReadStatus:
        if (App::MainWidgetSeam* main = App::mainWidget()) {
            main->fetchGroupMsgStatus(message->with(), message->uniqueId());
        }
        break;
    case ContextAction::Forward:
        chooseForwardTarget(false);
        break;
    case ContextAction::StoreToCloud:
        if (App::MainWidgetSeam* main = App::mainWidget()) {
            main->storeMessageToCloud(message->uniqueId());
        }
        break;
    }
}

void HistoryWidget::chooseForwardTarget(bool selected) {
    App::MainWidgetSeam* main = App::mainWidget();
    if (!main || !parentWidget()) {
        return;
    }
    auto* chooser = new HistoryHider(parentWidget(), selected);
    // The chooser itself finds out whether there is something to forward. When there is not, it is
    // deleted here, before the main widget has seen it; otherwise it would stay behind as a child
    // of the page's parent.
    if (!chooser->hasContent()) {
        delete chooser;
        return;
    }
    main->showForwardLayer(chooser);
    chooser->setFocus(Qt::OtherFocusReason);
}

void HistoryWidget::updateForwardingBar() {
    QString from, text;
    App::MainWidgetSeam* main = App::mainWidget();
    // The call fills both strings when there is a forwarding set. Without one, or without a main
    // widget, the bar gets two empty strings, so that the texts of an earlier set do not stay.
    if (main && main->forwardingBarInfo(from, text)) {
        input_->setForwarding(from, text);
    } else {
        input_->setForwarding(QString(), QString());
    }
}
