// Forwarding messages: the chooser over the chat list, the target's checks,
// the forwarding set with the two texts of its bar, and the copies sent to
// the target in the order the chat shows the originals.
#include "window/main_widget.h"

#include "app/cloud_store_requests.h"
#include "app/forward_drag_types.h"
#include "app/interaction_slots.h"
#include "app/media_records.h"
#include "app/message_item_registry.h"
#include "app/window_state.h"
#include "boxes/confirm_box.h"
#include "gui/image.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/history_message.h"
#include "history/media_audio.h"
#include "history/outgoing_message.h"
#include "history/records/media_records.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "storage/localfilekeys.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "xmpp/model/group.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>

#include <algorithm>

namespace {

Xmpp::XmppMessageStorage* messages() {
    return Xmpp::XmppMessageStorage::instance();
}

// The message item registered for the id, when it is a message's.
HistoryItem* messageItem(const QString& id) {
    auto* item = id.isEmpty() ? nullptr : dynamic_cast<HistoryItem*>(App::histItemByUniqueId(id));
    return item && item->toHistoryMessage() && item->message() ? item : nullptr;
}

// The chat's order: time, then the server's number.
bool chatOrder(const QString& a, const QString& b) {
    const Xmpp::Message* first = messages()->message(a);
    const Xmpp::Message* second = messages()->message(b);
    const qint64 firstTime = first ? first->timestamp().toLongLong() : 0;
    const qint64 secondTime = second ? second->timestamp().toLongLong() : 0;
    if (firstTime != secondTime) {
        return firstTime < secondTime;
    }
    const quint64 firstSeq = first ? first->seqNo() : 0;
    const quint64 secondSeq = second ? second->seqNo() : 0;
    return firstSeq != secondSeq ? firstSeq < secondSeq : a < b;
}

bool isMedia(int type) {
    return type == Xmpp::Message::Audio || type == Xmpp::Message::Image || type == Xmpp::Message::Video ||
           type == Xmpp::Message::File;
}

// The message's file on this computer: the copy kept under its id (a sent
// or downloaded file), else under its object key.
QString localPathOf(const Xmpp::Message& message) {
    const QString path = MainWidget::keptFile(message.uniqueId());
    return path.isEmpty() ? MainWidget::keptFile(message.attachment().key) : path;
}

// Outside its channel an article message shows its first article only,
// while its sender picks whatever else the content lists: the copy carries
// no more than the user saw.
QString shownArticles(const Xmpp::Message& message) {
    Xmpp::Peer* chat = Xmpp::XmppPeerStorage::instance()->peer(message.with());
    if (chat && chat->isChannel()) {
        return message.content();
    }
    const QJsonArray articles = QJsonDocument::fromJson(message.content().toUtf8()).array();
    return articles.isEmpty()
               ? QString()
               : QString::fromUtf8(QJsonDocument(QJsonArray{articles.first()}).toJson(QJsonDocument::Compact));
}

}  // namespace

void MainWidget::showForwardLayer(App::ForwardChooserPart* chooser) {
    if (!chooser) {
        return;
    }
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (window && window->passcodePage()) {
        delete chooser->widget();
        return;
    }
    if (forwardChooser_ && forwardChooser_ != chooser) {
        App::ForwardChooserPart* old = forwardChooser_;
        forwardChooser_ = nullptr;
        old->startHide();
    }
    setForwardChooser(chooser);
    showPages();
}

void MainWidget::confirmForwardTarget(const QString& peerName) {
    if (!forwardChooser_) {
        return;
    }
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (window && window->layer()) {
        window->layer()->onClose();
    }
    forwardConfirm_ = nullptr;
    // In one column the question comes as a box over the list; wide, the
    // chooser asks it itself.
    if (forwardChooser_->offerPeer(peerName) && !App::wideMode()) {
        showPages();
    }
}

void MainWidget::refuseForward(const QString& text, bool modal) {
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->showLayer(new InformBox(text), false, modal, false);
    }
}

bool MainWidget::prepareForward(const QString& peerName, int what) {
    const auto kind = App::ForwardWhat(what);
    Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(peerName);
    if (!peer) {
        refuseForward(langText(lng_forward_cant));
        return false;
    }
    Xmpp::Group* group = peer->asGroup();
    const bool voiceOnly = group && group->voiceState();
    if ((group && group->forbiddenState() && group->owner() != Xmpp::Session::currentUsername()) ||
        (voiceOnly && kind != App::ForwardWhat::SelectedMessages && kind != App::ForwardWhat::ContextMessage)) {
        refuseForward(langText(lng_forward_cant));
        return false;
    }
    forwarding_.clear();
    QStringList ids;
    switch (kind) {
    case App::ForwardWhat::SelectedMessages:
        if (chatPage_) {
            ids = chatPage_->selectedMessageIds();
        }
        break;
    case App::ForwardWhat::ContextMessage:
        ids << App::contextMessageId();
        break;
    case App::ForwardWhat::PressedMessage:
        ids << App::pressItemId();
        break;
    case App::ForwardWhat::PressedLinkMessage:
        ids << App::pressLinkItemId();
        break;
    }
    for (const QString& id : ids) {
        if (messageItem(id) && !forwarding_.contains(id)) {
            forwarding_ << id;
        }
    }
    std::sort(forwarding_.begin(), forwarding_.end(), chatOrder);
    if (voiceOnly) {
        for (const QString& id : qAsConst(forwarding_)) {
            if (!dynamic_cast<HistoryAudio*>(messageItem(id)->getMedia())) {
                // Kept, the refused messages would go with the next text
                // the user sends, into whichever chat that is.
                dropForwardingSet();
                refuseForward(langText(lng_forward_cant));
                return false;
            }
        }
    }
    refreshForwardingTexts();
    showPeerHistory(peerName, Xmpp::XmppMessageStorage::instance()->firstCountedUnread(peerName), false);
    if (chatPage_) {
        chatPage_->updateForwardingBar();
    }
    return true;
}

void MainWidget::dropOnChat(const QString& peerName, const QMimeData* data) {
    if (!data) {
        return;
    }
    // The chat list hands forward types on only from this program's drags.
    App::ForwardWhat what;
    if (App::carriesForward(data, &what)) {
        prepareForward(peerName, int(what));
    } else {
        showPeerHistory(peerName, QString(), false);
        if (chatPage_) {
            chatPage_->takeDroppedData(data);
        }
    }
}

void MainWidget::sendForwardingSet(History* history, bool attention) {
    if (forwarding_.isEmpty() || !history || !history->peer()) {
        return;
    }
    reportChatRead(history, false);
    Xmpp::Peer* peer = history->peer();
    if (peer->isChannel() || peer->isBot()) {
        dropForwardingSet();
        return;
    }
    if (peer->isCustomerService()) {
        for (const QString& id : qAsConst(forwarding_)) {
            const Xmpp::Message* message = messages()->message(id);
            if (!message) {
                dropForwardingSet();
                return;
            }
            const int type = message->type();
            if (type == Xmpp::Message::Card || type == Xmpp::Message::File || type == Xmpp::Message::Video) {
                refuseForward(langText(lng_attach_unsupported_msg_send_to_velk_sekro));
                dropForwardingSet();
                return;
            }
        }
    }
    const Xmpp::Group* group = peer->asGroup();
    const bool voiceOnly = group && group->voiceState();
    const QStringList ids = forwarding_;
    for (const QString& id : ids) {
        const HistoryItem* item = messageItem(id);
        if (!item || !item->allowsForward() || (voiceOnly && item->message()->type() != Xmpp::Message::Audio)) {
            continue;
        }
        sendForwardedMessages(peer->name(), id, attention);
    }
    clearForwardingSet();
    if (chatPage_) {
        chatPage_->peerMessagesChanged(peer->name());
        chatPage_->scrollHistoryToEnd(history);
        chatPage_->updateForwardingBar();
    }
    if (chatList_ && chatList_->searchTextEmpty()) {
        chatList_->scrollToTop();
    }
}

QStringList MainWidget::sendForwardedMessages(const QString& peerName, const QString& messageId, bool attention) {
    const Xmpp::Message* source = messages()->message(messageId);
    if (!source || source->burnType() == Xmpp::Message::BurnShould || source->type() == Xmpp::Message::GroupVote ||
        source->type() == Xmpp::Message::GroupReview) {
        return {};
    }
    History* history = Histories::find(peerName);
    if (!history) {
        return {};
    }
    if (isMedia(source->type())) {
        return resendMediaCopy(peerName, *source, attention);
    }
    // The copy is built anew from the stored article, with the same filtering
    // as the browser's.
    if (source->type() == Xmpp::Message::ChannelArticle) {
        return sendArticles(peerName, shownArticles(*source), attention);
    }
    std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(source->type());
    if (!factory) {
        return {};
    }
    factory->setContent(source->content());
    factory->setWith(peerName);
    factory->setAttachment(source->attachment());
    factory->setAttention(attention);
    Xmpp::Message* copy = factory->create();
    if (!copy) {
        return {};
    }
    Outgoing::store(peerName, copy);
    const QString id = copy->uniqueId();
    dispatchMessage(history, copy, attention);
    showOutgoingMessage(history, copy);
    return {id};
}

// The account's own chat is its cloud notebook: a copy of the message goes
// there and, once sent, into the collected items' category.
void MainWidget::storeMessageToCloud(const QString& messageId) {
    const QString self = Xmpp::Session::currentUsername();
    if (self.isEmpty() || !messages()->message(messageId)) {
        return;
    }
    Histories::findOrInsert(self, 0);
    for (const QString& copy : sendForwardedMessages(self, messageId, false)) {
        App::storeToVelkCloud(copy, App::kCollectedCloudCategory);
    }
}

QStringList MainWidget::resendMediaCopy(const QString& peerName, const Xmpp::Message& source, bool attention) {
    if (!chatPage_) {
        return {};
    }
    const QString id = source.uniqueId();
    QString sent;
    bool onThisComputer = true;
    switch (source.type()) {
    case Xmpp::Message::Image: {
        PhotoRecord* photo = App::photoRecordById(id);
        onThisComputer = photo && photo->date != 0 && photo->full && photo->full->isLoaded() &&
                         photo->full->width() > 0;
        if (onThisComputer) {
            sent = chatPage_->sendPhotoImage(photo->full->pix().toImage(), peerName, QString(), attention);
        }
        break;
    }
    case Xmpp::Message::Audio: {
        AudioRecord* audio = App::audioRecordById(id);
        const int seconds = audio->duration > 0 ? audio->duration : source.attachment().audioLength;
        if (seconds <= 0) {
            return {};
        }
        QByteArray bytes = audio->bytes();
        if (bytes.isEmpty()) {
            QFile file(audio->localFile(true).path);
            onThisComputer = !file.fileName().isEmpty() && file.open(QIODevice::ReadOnly);
            bytes = onThisComputer ? file.readAll() : QByteArray();
        }
        if (onThisComputer) {
            sent = chatPage_->sendVoiceData(bytes, seconds, attention, QString(), peerName);
        }
        break;
    }
    case Xmpp::Message::Video: {
        VideoRecord* video = App::videoRecordById(id);
        const QString path = localPathOf(source);
        onThisComputer = !path.isEmpty();
        if (onThisComputer) {
            const QImage thumb = video->thumb ? video->thumb->pix().toImage() : QImage();
            sent = chatPage_->sendVideoFile(path, thumb, attention, QString(), peerName);
        }
        break;
    }
    case Xmpp::Message::File: {
        const QString path = localPathOf(source);
        onThisComputer = !path.isEmpty();
        if (onThisComputer) {
            sent = chatPage_->sendDocumentFile(path, attention, QString(), peerName);
        }
        break;
    }
    default:
        return {};
    }
    if (!onThisComputer) {
        refuseForward(langText(peerName == Xmpp::Session::currentUsername() ? lng_collect_cant_need_download_first
                                                                           : lng_forward_cant_need_download_first),
                      true);
        return {};
    }
    return sent.isEmpty() ? QStringList() : QStringList{sent};
}

void MainWidget::refreshForwardingTexts() {
    forwardingFrom_.clear();
    forwardingText_.clear();
    if (forwarding_.isEmpty()) {
        return;
    }
    QStringList senders;
    for (const QString& id : qAsConst(forwarding_)) {
        const HistoryItem* item = messageItem(id);
        Xmpp::Peer* sender = item ? item->sender() : nullptr;
        const QString name = sender ? (sender->nickname().isEmpty() ? sender->fullName() : sender->nickname())
                                    : QString();
        if (!name.isEmpty() && !senders.contains(name)) {
            senders << name;
        }
    }
    if (senders.size() == 1) {
        forwardingFrom_ = senders.first();
    } else if (senders.size() == 2) {
        forwardingFrom_ = lng_forwarding_from_two(lt_user_tag, senders.at(0), lt_second_user_tag, senders.at(1));
    } else if (senders.size() > 2) {
        forwardingFrom_ = lng_forwarding_from(lt_user_tag, senders.first(), lt_count_tag, senders.size() - 1);
    }
    if (forwarding_.size() > 1) {
        forwardingText_ = lng_forward_messages(lt_count_tag, forwarding_.size());
    } else if (const HistoryItem* item = messageItem(forwarding_.first())) {
        forwardingText_ = item->notificationText();
    }
}

bool MainWidget::forwardingBarInfo(QString& from, QString& text) {
    if (forwarding_.isEmpty()) {
        return false;
    }
    refreshForwardingTexts();
    from = forwardingFrom_;
    text = forwardingText_;
    return true;
}

void MainWidget::clearForwardingSet() {
    forwarding_.clear();
    forwardingFrom_.clear();
    forwardingText_.clear();
}

void MainWidget::dropForwardingSet() {
    if (forwarding_.isEmpty()) {
        return;
    }
    clearForwardingSet();
    if (chatPage_) {
        chatPage_->updateForwardingBar();
    }
}
