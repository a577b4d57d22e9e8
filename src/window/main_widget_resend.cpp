// Sending a failed message again: the question first, then a new copy by
// the message's kind; once the copy is on its way the failed message is
// destroyed on both sides, so that the chat keeps one of them.
#include "window/main_widget.h"

#include "app/media_records.h"
#include "gui/image.h"
#include "history/history.h"
#include "history/media_card.h"
#include "history/outgoing_message.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "storage/localfilekeys.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/resend_confirm_box.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// A null image is the answer for a picture that is absent, not loaded yet or of no width;
// resendPhoto takes it as the sign to try its next source.
QImage loadedPicture(Image* image) {
    if (!image) {
        return QImage();
    }
    return image->isLoaded() && image->width() > 0 ? image->pix().toImage() : QImage();
}

QImage pictureFile(const QString& path) {
    if (path.isEmpty()) {
        return QImage();
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, so that a photo taken sideways is sent upright.
    // An unreadable file gives a null image.
    reader.setAutoTransform(true);
    return reader.read();
}

}  // namespace

// A path comes back only while its file still exists on disk; an empty key, an unknown one and a
// deleted file all give an empty string, so callers need a single test.
QString MainWidget::keptFile(const QString& key) {
    const QString path = key.isEmpty() ? QString() : Local::localFilePath(key, true).path;
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

void MainWidget::confirmResend(const QString& peerName, const QString& messageId) {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (peerName.isEmpty() || messageId.isEmpty() || !window) {
        return;
    }
    auto* box = new ResendComfirmBox(langText(lng_resend_title), langText(lng_box_ok), langText(lng_cancel));
    box->setTarget(peerName, messageId);
    // The signal is overloaded, and this form hands the slot both strings. Nothing about the
    // message is checked here: resendFailedMsg looks at its state after the answer, since that can
    // change while the question stands.
    connect(box, qOverload<const QString&, const QString&>(&ResendComfirmBox::confirmed), this,
            &MainWidget::resendFailedMsg);
    window->showLayer(box);
}

void MainWidget::showResendError(const QString& text) {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!window) {
        return;
    }
    auto* box = new InformBox(text);
    // The question may still stand in the layer: the notice takes its place.
    if (window->layer() && window->layer()->box() && !window->layer()->hiding()) {
        // A layer already on its way out is not reused, as the notice would vanish with it; such a
        // case gets a new layer below.
        window->layer()->replaceInner(box);
    } else {
        window->showLayer(box);
    }
}

void MainWidget::resendFailedMsg(const QString& peerName, const QString& messageId) {
    History* history = Histories::findOrInsert(peerName, 0);
    Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    // Only a failed message of that very chat.
    if (!history || !message || message->state() != Xmpp::Message::Error || message->with() != peerName) {
        return;
    }
    const QString replyTo = message->replyInfo() ? message->attachment().rMsgUid : QString();
    const bool attention = message->attention();
    // Two separate results: sent lets the failed message be destroyed, media scrolls the open chat
    // to its end. Sent means that a copy was made, not that it was delivered, since the outcome
    // arrives later in onSendMessageResult.
    bool sent = false;
    bool media = false;
    switch (message->type()) {
    case Xmpp::Message::Text:
        // Sets no media flag, because sendMessage scrolls the chat page itself. A long text may go
        // out as several messages, and one that went out is enough for true.
        sent = sendMessage(history, message->content(), replyTo, message->atNames(), attention);
        break;
    case Xmpp::Message::Audio:
        sent = media = resendVoice(peerName, messageId, replyTo);
        break;
    case Xmpp::Message::Image:
        sent = media = resendPhoto(peerName, messageId, replyTo);
        break;
    case Xmpp::Message::Video:
        sent = media = resendVideo(peerName, messageId, replyTo);
        break;
    case Xmpp::Message::File:
        sent = media = resendFile(peerName, messageId, replyTo);
        break;
    case Xmpp::Message::Card: {
        // The card is built anew from the peer its content names. With no name, or a peer the
        // store does not hold, nothing is sent and the failed card stays.
        const QString name = readCardFields(message->content()).name;
        Xmpp::Peer* described = name.isEmpty() ? nullptr : Xmpp::XmppPeerStorage::instance()->peer(name);
        sent = described && sendCard(history, described, attention);
        break;
    }
    case Xmpp::Message::ChannelArticle:
        // The article goes out as a forward of the failed message into its own chat; an empty list
        // of new messages means that no copy was made.
        sent = media = !sendForwardedMessages(peerName, messageId, attention).isEmpty();
        break;
    case Xmpp::Message::Share: {
        // The failed share stays beside its copy.
        std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(Xmpp::Message::Share);
        factory->setContent(message->content());
        factory->setWith(peerName);
        factory->setAttention(attention);
        if (Xmpp::Message* copy = factory->create()) {
            // Stored before it is dispatched: a dispatch can fail at once, and onSendMessageResult
            // finds the message by its id in the store, giving up if it is not there.
            Outgoing::store(peerName, copy);
            dispatchMessage(history, copy, attention);
            showOutgoingMessage(history, copy);
            // Only the scroll is wanted: sent stays false, which keeps the destroy below from
            // taking the failed share.
            media = true;
        }
        break;
    }
    default:
        break;
    }
    if (media && chatPage_ && chatPage_->openPeerName() == peerName) {
        chatPage_->scrollHistoryToEnd(history);
    }
    // Comes last, as the cases above still read the failed message and its files while making the
    // copy. When no copy was made, it remains for another try.
    if (sent) {
        sendRemoteDestroyOf(peerName, {messageId});
    }
}

bool MainWidget::resendVoice(const QString& peerName, const QString& messageId, const QString& replyTo) {
    const Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    AudioRecord* audio = App::audioRecordById(messageId);
    // The record's own length wins, and the message's attachment fills in when it is not positive:
    // a record of 0 with an attachment of 7 gives 7 seconds. If neither is known, the file is not
    // read and the resend fails.
    const int seconds = audio->duration > 0 ? audio->duration : (message ? message->attachment().audioLength : 0);
    QByteArray bytes = audio->bytes();
    // Bytes in memory are preferred; the local file is read only when there are none.
    if (bytes.isEmpty() && seconds > 0) {
        QFile file(audio->localFile(true).path);
        if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
        }
    }
    // The reply target goes with the copy, as it does for the other kinds.
    // A copy the chat page did not make (the cache took no data, the chat is
    // gone) leaves the failed message as all the user has.
    const QString copy = seconds > 0 && !bytes.isEmpty() && chatPage_
                             ? chatPage_->sendVoiceData(bytes, seconds, message && message->attention(), replyTo,
                                                        peerName)
                             : QString();
    if (copy.isEmpty()) {
        showResendError(langText(lng_resend_audio_failed_not_exist));
        return false;
    }
    return true;
}

// Tries four sources from best to poorest: the loaded full picture, the kept file, the loaded
// thumbnail, the kept thumbnail. The copy may therefore be smaller than the photo that failed, and
// the error shows only when all four give nothing or the chat page makes no copy.
bool MainWidget::resendPhoto(const QString& peerName, const QString& messageId, const QString& replyTo) {
    const Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    PhotoRecord* photo = App::photoRecordById(messageId);
    QImage picture = loadedPicture(photo->full);
    if (picture.isNull()) {
        picture = pictureFile(keptFile(messageId));
    }
    if (picture.isNull()) {
        picture = loadedPicture(photo->thumb);
    }
    if (picture.isNull()) {
        // The thumbnail is kept under the message id with a suffix: for the id m1 the key is
        // m1thumb.
        picture = pictureFile(keptFile(messageId + QStringLiteral("thumb")));
    }
    const QString copy = !picture.isNull() && chatPage_
                             ? chatPage_->sendPhotoImage(picture, peerName, replyTo, message && message->attention())
                             : QString();
    if (copy.isEmpty()) {
        showResendError(langText(lng_resend_photo_failed_not_exist));
        return false;
    }
    return true;
}

// The kept file is required, the thumbnail is not: one that is not loaded goes along as a null
// image and does not stop the resend.
bool MainWidget::resendVideo(const QString& peerName, const QString& messageId, const QString& replyTo) {
    const Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    VideoRecord* video = App::videoRecordById(messageId);
    const QString path = keptFile(messageId);
    const QString copy = !path.isEmpty() && chatPage_
                             ? chatPage_->sendVideoFile(path, loadedPicture(video->thumb),
                                                        message && message->attention(), replyTo, peerName)
                             : QString();
    if (copy.isEmpty()) {
        showResendError(langText(lng_resend_file_failed_not_exist));
        return false;
    }
    return true;
}

// Works from the kept file alone. A missing file, no chat page and a copy the page did not make
// all end in the same notice and false, so resendFailedMsg leaves the failed message in place.
bool MainWidget::resendFile(const QString& peerName, const QString& messageId, const QString& replyTo) {
    const Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    const QString path = keptFile(messageId);
    const QString copy = !path.isEmpty() && chatPage_
                             ? chatPage_->sendDocumentFile(path, message && message->attention(), replyTo, peerName)
                             : QString();
    if (copy.isEmpty()) {
        showResendError(langText(lng_resend_file_failed_not_exist));
        return false;
    }
    return true;
}
