/*
 * Holds the shared behaviour of history items and their media, and the functions that register and
 * destroy items. An item ties a stored message, or none, to its History and block. regItem()
 * enters it under its peer name and id and then measures it; destroyHistoryItem() unhooks it from
 * the blocks, the player, downloads and the overview before deleting it. The History's pointers to
 * items, such as lastMsg, unreadBar and previewCachedFor, are plain addresses, so they have to be
 * cleared or replaced as an item goes.
 */
#include "history/history_item.h"

#include "app/app_registry.h"
#include "app/message_item_registry.h"
#include "app/services.h"
#include "core/uuid_text.h"
#include "gui/image.h"
#include "history/history.h"
#include "history/item_animations.h"
#include "history/records/media_records.h"
#include "storage/cloudfilekey.h"
#include "style/style_constants.h"
#include "voip/audio_player.h"
#include "voip/audio_shared.h"
#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/user.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QMutexLocker>
#include <QPainter>

QString HistoryMedia::composePhrase(const QString& name, const QString& sentText, const QString& receivedText,
                                    bool out, bool withName) {
    // An outgoing phrase never carries the name, whatever withName says.
    if (out) {
        return sentText;
    }
    if (!withName) {
        return receivedText;
    }
    // The English phrases begin with a word ("sent you a picture"): a space
    // keeps it off the name. A phrase that begins with a mark, such as
    // "[Channel]", follows the name directly.
    const bool word = !receivedText.isEmpty() && receivedText.front().isLetterOrNumber() && !name.isEmpty() &&
                      !name.back().isSpace();
    return word ? name + QLatin1Char(' ') + receivedText : name + receivedText;
}

bool HistoryMedia::hasPoint(int x, int y, const HistoryItem* parent, int w) const {
    (void)parent;
    (void)w;
    // The right and bottom edges are exclusive: with a width of 100, x = 99 hits and x = 100 does
    // not.
    return x >= 0 && x < width && y >= 0 && y < height;
}

int HistoryMedia::countHeight(const HistoryItem* parent, int w) const {
    (void)parent;
    (void)w;
    return height;
}

int HistoryMedia::resize(int w, const HistoryItem* parent) {
    (void)parent;
    // Media never grows past maxWidth. The height stays as it was, so the result does not depend
    // on w.
    width = qMin(w, maxWidth);
    return height;
}

Image* HistoryMedia::thumb() const {
    return blankImage();
}

// The numbers pick the History's overview lists. destroyHistoryItem() hands them to
// removeFromOverview(), so they must agree with the ones used when the lists are filled.
int HistoryMedia::overviewType() const {
    switch (type()) {
    case Photo:
        return 0;
    case Video:
        return 1;
    case Audio:
        return 4;
    case Document:
        return 3;
    default:
        return History::NoOverview;
    }
}

// Paints the chat view's fading highlight of the item over its whole row.
void paintItemHighlight(QPainter& p, const HistoryItem* item, int width) {
    App::MainWidgetSeam* widget = App::mainWidget();
    if (!widget) {
        return;
    }
    const qint64 elapsed = widget->highlightElapsed(item->id());
    // Zero means there is nothing to paint for this item.
    if (elapsed == 0) {
        return;
    }
    const double appear = historyHighlightAppearDuration;
    const double fade = historyHighlightFadeDuration;
    if (elapsed > appear + fade) {
        widget->stopHighlight();
        return;
    }
    // Rises from 0 to 1 over the first phase and falls back to 0 over the second: halfway through
    // either one it is 0.5. It is multiplied with the painter's own opacity, which is put back
    // afterwards.
    const double opacity = elapsed <= appear ? elapsed / appear : 1. - (elapsed - appear) / fade;
    const double was = p.opacity();
    p.setOpacity(was * opacity);
    p.fillRect(0, 0, width, item->height, historyMsgInPalette.selectionColor.brush());
    p.setOpacity(was);
}

QDateTime messageDate(const QString& timestamp) {
    bool ok = false;
    const qint64 ms = timestamp.toLongLong(&ok);
    // The timestamp is text holding milliseconds since the epoch. Text that is no number gives the
    // epoch itself, so the date is valid in either case.
    return QDateTime::fromMSecsSinceEpoch(ok ? ms : 0);
}

HistoryItem::HistoryItem(History* history, HistoryItemBlock* block, Xmpp::Message* message)
    : peer_(Xmpp::XmppPeerStorage::instance()->peer(message->src())),
      message_(message),
      history_(history),
      block_(block),
      id_(message->uniqueId()) {
    setDate(messageDate(message->timestamp()));
}

// For items that may have no stored message. With an empty messageId, or one the store does not
// find, message_ is null and a fresh UUID serves as the id, so other methods test message_ before
// using it.
HistoryItem::HistoryItem(History* history, HistoryItemBlock* block, const QString& messageId, const QDateTime& date,
                         const QString& userId)
    : message_(messageId.isEmpty() ? nullptr : Xmpp::XmppMessageStorage::instance()->message(messageId)),
      history_(history),
      block_(block) {
    if (!userId.isEmpty()) {
        peer_ = Xmpp::XmppPeerStorage::instance()->user(userId);
    }
    id_ = message_ ? message_->uniqueId() : newUuidString();
    setDate(date);
}

HistoryItem::~HistoryItem() {
    ItemAnimations::instance().remove(this);
    // The chat list knows its laid-out preview by the item's address, which
    // the next item made may take.
    if (history_->previewCachedFor == this) {
        history_->previewCachedFor = nullptr;
    }
    // Only regItem() sets the flag. An item it turned away as a duplicate must not unregister the
    // one that holds the id.
    if (registered_) {
        // The shared-media page of the chat holds rows of its items too.
        App::unregisterMessageItem(this, true, history_->peerName(), true);
    }
}

void HistoryItem::setDate(const QDateTime& date) {
    // date_ and msecs_ hold the same moment, so both are set here together.
    date_ = date;
    msecs_ = date.toMSecsSinceEpoch();
}

bool HistoryItem::isOutgoing() const {
    return message_ && message_->dir() == Xmpp::Message::Send;
}

bool HistoryItem::hasPoint(int x, int y) const {
    (void)x;
    (void)y;
    return false;
}

void HistoryItem::getState(TextLinkPtr& link, int& cursor, int x, int y) const {
    (void)x;
    (void)y;
    link.reset();
    cursor = CursorNone;
}

void HistoryItem::getSymbol(quint16& symbol, bool& after, bool& upon, int x, int y) const {
    upon = hasPoint(x, y);
    symbol = upon ? 0xFFFF : 0;
    after = false;
}

quint32 HistoryItem::adjustSelection(quint16 from, quint16 to, int type) const {
    (void)type;
    // Packs both ends into one number, from in the upper 16 bits: 2 and 5 give 0x00020005.
    return (quint32(from) << 16) | to;
}

QString HistoryItem::selectedText(quint32 selection) const {
    (void)selection;
    return QStringLiteral("[-]");
}

RichText HistoryItem::senderNameText() const {
    RichText result;
    if (!peer_) {
        return result;
    }
    QString name = peer_->fullName();
    Xmpp::Peer* chat = chatPeer();
    // In a group chat a message's sender goes by the member name kept for that group instead of
    // the full name.
    if (itemType() == App::MessageItem::Message && chat && chat->isGroup()) {
        name = Xmpp::XmppPeerStorage::instance()->memberDisplayName(chat->name(), peer_->name());
    }
    result.setText(historyMsgNameFont, name, plainRichTextOptions);
    return result;
}

void HistoryItem::drawInfo(QPainter& p, int right, int bottom, bool selected, int type, bool overPicture) const {
    (void)p;
    (void)right;
    (void)bottom;
    (void)selected;
    (void)type;
    (void)overPicture;
}

void HistoryItem::drawSenderName(QPainter& p, bool selected, int width) const {
    (void)p;
    (void)selected;
    (void)width;
}

void HistoryItem::drawQuote(QPainter& p, const HistoryItem* item, int left, int top, int width) const {
    (void)p;
    (void)item;
    (void)left;
    (void)top;
    (void)width;
}

bool HistoryItem::pointInTime(int right, int bottom, int x, int y, int type) const {
    (void)right;
    (void)bottom;
    (void)x;
    (void)y;
    (void)type;
    return false;
}

Xmpp::Peer* HistoryItem::chatPeer() const {
    return message_ ? Xmpp::XmppPeerStorage::instance()->peer(message_->with()) : nullptr;
}

bool HistoryItem::isBurnMessage() const {
    return message_ && message_->burnType() == Xmpp::Message::BurnShould;
}

bool HistoryItem::showsSenderName() const {
    return (!message_ || message_->dir() != Xmpp::Message::Send) && history_->peer() &&
           history_->peer()->isGroup();
}

void HistoryItem::setMediaRead() {
    if (!message_ || message_->mediaIsRead()) {
        return;
    }
    // Of an outgoing message only a read one counts; ReadStatus has no
    // value below Read, so an incoming one always does.
    if (message_->dir() == Xmpp::Message::Send && message_->readState() > Xmpp::Message::Read) {
        return;
    }
    // Reached only when the flag changes, so the store is not told again about media already read.
    message_->setMediaIsRead(true);
    Xmpp::XmppMessageStorage::instance()->setMessageRead(message_);
}

QString HistoryItem::senderId() const {
    return message_ ? message_->src() : QString();
}

App::MessageItem* HistoryItem::historyLastItem() const {
    return history_->lastMsg;
}

void HistoryItem::setHistoryLastItem(App::MessageItem* item) {
    history_->lastMsg = dynamic_cast<HistoryItem*>(item);
}

void HistoryItem::detach() {
    // Cleared before anything else, so that when the bar itself is being destroyed the check at
    // the end does not find it and destroy it a second time.
    if (history_->unreadBar == this) {
        history_->unreadBar = nullptr;
    }
    if (block_) {
        block_->removeItem(this);
        block_ = nullptr;
        App::messageItemDetached(this);
    } else if (history_->showFrom == this) {
        history_->showFrom = nullptr;
    }
    // An unread bar left as the very last item has no messages below it, so it goes as well. The
    // nested call clears unreadBar first, which ends the recursion.
    HistoryItem* bar = history_->unreadBar;
    if (bar && !history_->blocks.isEmpty() && !history_->blocks.last()->items.isEmpty() &&
        history_->blocks.last()->items.last() == bar) {
        destroyHistoryItem(bar);
    }
}

namespace {

// The voice message of the item stops, and the song with it, when the item
// goes while it plays.
void stopVoiceOf(const HistoryItem* item) {
    if (!audioPlayer) {
        return;
    }
    AudioMsgUid voice;
    qint32 state = AudioPlayerStopped;
    audioPlayer->currentState(&voice, &state);
    const bool playing = (state & 7) == 0 && state != AudioPlayerFinishing;
    // The player may be busy with another item's voice message, which has to go on.
    if (voice.msgId != item->id() || !playing) {
        return;
    }
    SongMsgUid song;
    {
        // The ids are copied under the lock, and the signals go out after it is released, so
        // directly connected slots do not run while it is held.
        QMutexLocker lock(&playerMutex());
        audioPlayer->fadedStop(AudioTrackVoice);
        audioPlayer->fadedStop(AudioTrackSong);
        voice = audioPlayer->currentTrack<AudioMsgUid>().uid;
        song = audioPlayer->currentTrack<SongMsgUid>().uid;
    }
    if (!voice.isNull()) {
        emit audioPlayer->updated(voice);
    }
    if (!song.isNull()) {
        emit audioPlayer->updated(song);
    }
}

}  // namespace

void destroyHistoryItem(HistoryItem* item) {
    History* history = item->history();
    // Read before detach() changes the blocks, so the choice of the new last message rests on the
    // state before the removal.
    const bool newLoaded = history->newLoaded;
    item->detach();
    stopVoiceOf(item);
    if (App::MainWidgetSeam* widget = App::mainWidget()) {
        widget->itemIdRemoved(item->id());
    }
    if (history->lastMsg == item) {
        // With the newest messages loaded, the last remaining item takes over; otherwise what is
        // loaded cannot tell which one is last, and null is passed.
        history->setLastMessage(newLoaded ? history->lastMessageItem() : nullptr, true);
    }
    if (HistoryMedia* media = item->getMedia(true)) {
        if (Xmpp::Message* message = item->message()) {
            const QString key = message->attachment().key;
            if (!key.isEmpty()) {
                // A transfer is known by message id and attachment key together; without a key
                // there is none to cancel.
                CloudFileManager::instance()->cancel(CloudFileKey{message->uniqueId(), key});
            }
        }
        const int type = media->overviewType();
        if (type != History::NoOverview) {
            history->removeFromOverview(type, item->id());
        }
    }
    // Comes last, since the steps above still use the item's id, message and media. The destructor
    // then drops its animations and registration.
    delete item;
}

HistoryItem* historyItem(const QString& peerName, const QString& id) {
    return dynamic_cast<HistoryItem*>(App::histItemById(peerName, id));
}

// Takes over the item once both arguments pass the first check. If the id is already registered
// the new item is deleted, so callers must go on with the returned pointer, which is null for a
// duplicate unless returnExisting is set.
HistoryItem* regItem(const QString& peerName, HistoryItem* item, bool returnExisting) {
    if (peerName.isEmpty() || !item) {
        return nullptr;
    }
    if (App::MessageItem* registered = App::registerMessageItem(item, peerName)) {
        delete item;
        return returnExisting ? dynamic_cast<HistoryItem*>(registered) : nullptr;
    }
    item->registered_ = true;
    // Measured only after registration succeeds, so no layout work is spent on a duplicate.
    item->measure();
    return item;
}
