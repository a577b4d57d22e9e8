// The context menu's actions on a message's media and links.
#include "historyUI/history_inner_base.h"

#include "app/interaction_slots.h"
#include "app/media_records.h"
#include "app/message_item_registry.h"
#include "app/app_registry.h"
#include "app/services.h"
#include "core/logs.h"
#include "gui/file_dialog.h"
#include "gui/image.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/media_links.h"
#include "history/media_shell.h"
#include "history/message_links.h"
#include "history/records/media_records.h"
#include "images/write_image.h"
#include "lang/langtext.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Accepts null, so the result of contextMessage() can be passed in unchecked.
bool isType(const Xmpp::Message* message, Xmpp::Message::ChatMessageType type) {
    return message && message->type() == type;
}

// The full picture of an image message once the photo is known and its
// full image loaded; null otherwise.
Image* loadedFullImage(const Xmpp::Message* message) {
    if (!isType(message, Xmpp::Message::Image)) {
        return nullptr;
    }
    PhotoRecord* photo = App::photoRecordById(message->uniqueId());
    // A record may exist before its details do: a date of 0 counts as not known yet, and a full
    // picture still loading is refused, so callers never save or copy a partial one.
    if (!photo || photo->date == 0 || !photo->full || !photo->full->isLoaded()) {
        return nullptr;
    }
    return photo->full;
}

// Runs the action that fits the record of a file, voice or video message;
// false for any other message.
template <typename OnDocument, typename OnAudio, typename OnVideo>
bool onContextFile(const Xmpp::Message* message, OnDocument onDocument, OnAudio onAudio, OnVideo onVideo) {
    if (!message) {
        return false;
    }
    // The message's type picks the registry to search, since each kind of record has its own;
    // exactly one callback runs. True tells that the message was of a file kind, not that the
    // action succeeded.
    const QString id = message->uniqueId();
    switch (message->type()) {
    case Xmpp::Message::File:
        onDocument(App::documentRecordById(id));
        return true;
    case Xmpp::Message::Audio:
        onAudio(App::audioRecordById(id));
        return true;
    case Xmpp::Message::Video:
        onVideo(App::videoRecordById(id));
        return true;
    default:
        return false;
    }
}

}  // namespace

Xmpp::Message* HistoryInnerBase::contextMessage() const {
    const QString id = App::contextMessageId();
    if (!history_ || id.isEmpty()) {
        return nullptr;
    }
    // Looked up anew for each action, so a message removed while the menu was open gives null. The
    // storage is not limited to one chat, hence the comparison with the shown peer.
    Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(id);
    return message && message->with() == history_->peerName() ? message : nullptr;
}

TextLinkPtr& HistoryInnerBase::contextLink() {
    // One link shared by every list, created at first use. It holds on to the link after the
    // pointer has left it.
    static TextLinkPtr link;
    return link;
}

void HistoryInnerBase::openUrl() {
    const Xmpp::Message* message = contextMessage();
    if (!isType(message, Xmpp::Message::Share)) {
        return;
    }
    // Content that is not a JSON object, or has no such text value, passes through as an empty
    // object and ends as an empty string, so nothing opens.
    const QString url =
        QJsonDocument::fromJson(message->content().toUtf8()).object().value(QLatin1String("vk_share_web_url")).toString();
    if (!url.isEmpty()) {
        ShareMsgOpenLink(url).onClick(Qt::LeftButton);
    }
}

void HistoryInnerBase::openArticle() {
    const Xmpp::Message* message = contextMessage();
    if (!isType(message, Xmpp::Message::ChannelArticle)) {
        return;
    }
    // An empty or unreadable array makes at(0) undefined and the object empty, which leaves both
    // ids as empty texts.
    const QJsonObject first = QJsonDocument::fromJson(message->content().toUtf8()).array().at(0).toObject();
    const QJsonValue article = first.value(QLatin1String("article_id"));
    const QJsonValue channel = first.value(QLatin1String("channel_inner_id"));
    // Ids come as numbers or as texts.
    const auto text = [](const QJsonValue& value) {
        // Going through qint64 writes all the digits: 1234567890 stays "1234567890", where
        // formatting the double directly would give "1.23457e+09". Whole numbers are exact up to
        // 2^53, the limit of a JSON double.
        return value.isDouble() ? QString::number(qint64(value.toDouble())) : value.toString();
    };
    ChannelArticleOpenLink(text(channel), text(article), message->content()).onClick(Qt::LeftButton);
}

void HistoryInnerBase::openContextFile() {
    // A temporary link object is clicked for each kind, so the menu takes the same path as a click
    // on the message; the object lives until onClick returns.
    onContextFile(
        contextMessage(), [](DocumentRecord* document) { DocumentOpenLink(document).onClick(Qt::LeftButton); },
        [](AudioRecord* audio) { AudioOpenLink(audio).onClick(Qt::LeftButton); },
        [](VideoRecord* video) { VideoOpenLink(video).onClick(Qt::LeftButton); });
}

void HistoryInnerBase::saveContextFile() {
    onContextFile(
        contextMessage(), [](DocumentRecord* document) { DocumentSaveLink::save(document, true); },
        [](AudioRecord* audio) { AudioSaveLink::save(audio, true); },
        [](VideoRecord* video) { VideoSaveLink::save(video, true); });
}

void HistoryInnerBase::showContextInFolder() {
    // A generic lambda, because the three record types share no base here but all offer
    // localFile(). An empty path means there is no file to show, and nothing happens.
    const auto show = [](auto* record) {
        const QString path = record->localFile(true).path;
        if (!path.isEmpty()) {
            mediaShell().showInFolder(path);
        }
    };
    onContextFile(contextMessage(), show, show, show);
}

void HistoryInnerBase::cancelContextDownload() {
    const Xmpp::Message* message = contextMessage();
    const auto cancel = [](auto* record) { record->cancel(false); };
    // False covers a missing message as well as one of another kind, so message can be used
    // without a check below.
    if (!onContextFile(message, cancel, cancel, cancel)) {
        return;
    }
    App::MessageItem* item = App::histItemByUniqueId(message->uniqueId());
    // The item's look depends on the download, so it is repainted. The main widget finds where the
    // chat is shown; either it or the item may be absent, and the cancelling stands regardless.
    if (App::MainWidgetSeam* main = App::mainWidget(); main && item) {
        main->repaintHistoryItem(message->with(), item);
    }
}

void HistoryInnerBase::openContextImage() {
    const Xmpp::Message* message = contextMessage();
    if (isType(message, Xmpp::Message::Image)) {
        // Unlike saving and copying, opening does not wait for the full picture to be loaded.
        PhotoLink(App::photoRecordById(message->uniqueId())).onClick(Qt::LeftButton);
    }
}

void HistoryInnerBase::saveContextImage() {
    Image* full = loadedFullImage(contextMessage());
    if (!full) {
        return;
    }
    // Converted before the dialog opens, so that the writing afterwards works on its own copy and
    // does not need the record's image any more.
    const QImage picture = full->pix().toImage();
    QString file;
    const QString filter = QStringLiteral("JPEG Image (*.jpg);;") + QStringLiteral("All files (*.*)");
    // The dialog fills in file; cancelling it or leaving the name empty ends the action with
    // nothing written.
    if (!mediaShell().askSaveFileName(file, langText(lng_save_photo), filter,
                                      defaultSaveFileName(QStringLiteral("photo"), QStringLiteral(".jpg"))) ||
        file.isEmpty()) {
        return;
    }
    // The format is fixed, so the data is JPEG whatever extension the user typed. A failed write
    // is only logged.
    if (!App::writeImageWhole(picture, file, "JPG")) {
        LOG_WARNING(QStringLiteral("the picture could not be written to %1").arg(file));
    }
}

void HistoryInnerBase::copyContextImage() {
    if (Image* full = loadedFullImage(contextMessage())) {
        QApplication::clipboard()->setImage(full->pix().toImage());
    }
}

void HistoryInnerBase::openContextLink() {
    // The local copy keeps the link alive during its click, even if another menu replaces the
    // shared one meanwhile.
    if (const TextLinkPtr link = contextLink()) {
        link->onClick(Qt::LeftButton);
    }
}

void HistoryInnerBase::copyContextLink() {
    // A link without text leaves the clipboard as it was rather than emptying it.
    if (const TextLinkPtr link = contextLink(); link && !link->text().isEmpty()) {
        QApplication::clipboard()->setText(link->text());
    }
}

void HistoryInnerBase::copyContextText() {
    // The item's text: a secure message's stored content is not what shows,
    // and a self-destroy message shows none of its words.
    const Xmpp::Message* message = contextMessage();
    // The item may be missing although the message is stored, so it is checked along with the type
    // before its text is read.
    const HistoryItem* item = message ? historyItem(message->with(), message->uniqueId()) : nullptr;
    if (isType(message, Xmpp::Message::Text) && item && item->allowsCopy() && !item->isBurnMessage() &&
        !item->originalText().isEmpty()) {
        QApplication::clipboard()->setText(item->originalText());
    }
}
