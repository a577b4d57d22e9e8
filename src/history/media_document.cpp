/*
 * Shows a file message as a row with an icon or thumbnail, title, status and actions, or, while
 * the shared GIF player runs for its item, as the bare animation. The file's state lives in a
 * record that the links also point to; painting and hit testing read it anew each time, so the row
 * follows a transfer without being told. gifMode() splits nearly every size and paint method in
 * two. measure() comes first, then resize(), and draw() and getState() rely on the sizes both
 * leave behind.
 */
#include "history/media_document.h"

#include "app/media_records.h"
#include "gui/animated_gif.h"
#include "gui/gui_media.h"
#include "gui/image.h"
#include "gui/text/text_style.h"
#include "history/history_style.h"
#include "history/media_common.h"
#include "history/media_items.h"
#include "history/media_links.h"
#include "history/media_shell.h"
#include "history/media_texts.h"
#include "history/song_info.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "painting/round_rect.h"
#include "painting/scaled.h"
#include "style/style_constants.h"
#include "xmpp/cloud/velkcloudfiledownloader.h"
#include "xmpp/model/message.h"

#include <QPainter>

namespace {

int px(int value) {
    return App::scaled(value);
}

// Unscaled distances: each use passes them through px().
constexpr int kRowMargin = 13;
constexpr int kSongTop = 6;
constexpr int kTextLeftGap = 7;
constexpr int kNameGap = 10;

int iconSide() {
    return historyFileInIcon.shownWidth();
}

// Selection outranks the direction of the message.
const StyleColor& actionColor(bool outgoing, bool selected) {
    return selected ? historyDocLinkFgSelected : (outgoing ? historyDocLinkOutFg : historyDocLinkFg);
}

}  // namespace

QString songName(const QString& performer, const QString& title) {
    // A performer without a title still gets a full name, with the text for an unknown track in
    // the title's place. Without a performer the title stands alone and may be empty, in which
    // case the constructor falls back to the file name.
    if (!performer.isEmpty()) {
        return performer + QStringLiteral(" \u2013 ") +
               (title.isEmpty() ? langText(lng_song_unknown_track) : title);
    }
    return title;
}

// The links are built from data_, and members are initialized in the order the class declares
// them, so data_ has to stay declared before the links.
HistoryDocument::HistoryDocument(Xmpp::Message* message)
    : data_(App::documentFromAttachment(message->attachment(), message->uniqueId(), message->security(),
                                        message->timestamp().toLongLong())),
      openLink_(std::make_shared<DocumentOpenLink>(data_)),
      saveLink_(std::make_shared<DocumentSaveLink>(data_)),
      cancelLink_(std::make_shared<DocumentCancelLink>(data_)),
      openInFolderLink_(std::make_shared<DocumentOpenInFolderLink>(data_)),
      saveAsLink_(std::make_shared<DocumentSaveAsLink>(data_)) {
    // Has to come before the first isSong(), which reads the song of the record.
    fillSongInfo(data_);
    // Keeps the answer of this moment, while isSong() asks the record afresh on each call.
    filedAsSong_ = isSong();
    if (filedAsSong_) {
        name_ = songName(data_->song->performer, data_->song->title);
    }
    if (name_.isEmpty()) {
        name_ = data_->fileName;
    }
    // A nameless file is measured by the general word for a document, but name_ stays empty, which
    // previewText() uses to leave out the colon.
    const QString measured = name_.isEmpty() ? langText(lng_media_document) : name_;
    nameWidth_ = historyFileNameFont->metrics.horizontalAdvance(measured) + px(kNameGap);
    sizeText_ = isSong() ? formatDurationAndSize(data_->song->duration, data_->size) : formatSizeText(data_->size);
    // The result is dropped: the call gets the shared button widths measured now, if nothing has
    // asked for them yet.
    MediaCommon::sideButtonWidth();
    // Provisional, until measure() knows the parent.
    minHeight = height = px(6) + iconSide() + px(6);
    data_->thumb->requestLoad(false, true);
    // Taken from the sides known now, which may be only the stated ones; draw() works the width
    // out again once the picture is loaded. Zero means the row has no thumbnail.
    thumbWidth_ = MediaCommon::thumbWidth(data_->thumb);
}

bool HistoryDocument::isSong() const {
    // Callers read data_->song straight after this, so the pointer check has to stay beside the
    // kind.
    return data_->kind == 2 && data_->song;
}

QString HistoryDocument::previewPhrase(const QString& senderName, bool out, bool withName) const {
    return composePhrase(senderName, langText(lng_in_dlg_file_sent), langText(lng_in_dlg_file_recv), out, withName);
}

QString HistoryDocument::previewText() const {
    return QStringLiteral("[ ") + langText(lng_in_dlg_file) +
           (name_.isEmpty() ? QString() : QStringLiteral(" : ") + name_) + QStringLiteral(" ]");
}

// The player is shared by the whole program, so being a GIF is not enough: it has to be playing
// for this very item.
bool HistoryDocument::gifMode(const HistoryItem* parent) const {
    const AnimatedGif& gif = animatedGif();
    return parent && gif.playing() && gif.item() == parent;
}

QSize HistoryDocument::gifFrameSize() const {
    return animatedGif().frameSize();
}

bool HistoryDocument::hasPoint(int x, int y, const HistoryItem* parent, int w) const {
    // The side button of a received file counts as part of the row, so the full width is tested
    // and not just the bubble's.
    const int right = qMin(w < 0 ? width : w, maxWidth);
    const int bottom = gifMode(parent) ? countHeight(parent, right) : height;
    return x >= 0 && x < right && y >= 0 && y < bottom;
}

int HistoryDocument::countHeight(const HistoryItem* parent, int w) const {
    if (!gifMode(parent)) {
        return height;
    }
    // For its own width the row already has the height from resize().
    if (w < 0 || w == width) {
        return height;
    }
    const QSize frame = gifFrameSize();
    // Keeps the proportions of the frame: 320 by 240 at a width of 160 gives 120. The product is
    // formed in 64 bits, and the two minimums prevent a division by zero and an empty height.
    return qMax(1, int(qint64(frame.height()) * w / qMax(frame.width(), 1)));
}

MediaCommon::SideLabel HistoryDocument::sideLabel() const {
    // A running transfer comes first: it can be cancelled whatever file is already on disk.
    if (data_->loader) {
        return MediaCommon::SideCancel;
    }
    return data_->localFile(true).isEmpty() ? MediaCommon::SideDownload : MediaCommon::SideOpenWith;
}

int HistoryDocument::actionRowHeight() const {
    return int(historyDocLinksHeight);
}

void HistoryDocument::measure(const HistoryItem* parent) {
    if (gifMode(parent)) {
        const QSize frame = gifFrameSize();
        maxWidth = qMax(frame.width(), 1);
        minHeight = qMax(frame.height(), 1) + (MediaCommon::quotes(parent) ? parent->quoteHeight() : 0);
        height = minHeight;
        return;
    }
    // The three gaps and the icon are added to the title: at scale 1 a name of 150 and an icon of
    // 40 need 150 + 21 + 40 = 211, unless the style's minimum is larger.
    maxWidth = qMax(int(historyFileMinWidth), nameWidth_ + 3 * px(kTextLeftGap) + iconSide());
    // Room for both actions beside the time, so neither leaves the bubble.
    const StyleFont& font = historyMsgDateFont;
    const int actions = font->metrics.horizontalAdvance(langText(lng_msg_doc_save_as)) + int(historyDocLinkSkip) +
                        font->metrics.horizontalAdvance(langText(lng_msg_doc_open_dir));
    maxWidth = qMax(maxWidth, 2 * px(kRowMargin) + px(2) + (parent ? parent->infoWidth() : 0) + actions);
    if (!MediaCommon::isOutgoing(parent)) {
        // bubbleWidth() takes the same two amounts off again; if they differed, the bubble and the
        // button would overlap or drift apart.
        maxWidth += int(historyFileButtonSkip) + MediaCommon::sideButtonWidth();
    }
    // Margins, icon, name line and action row, with the quote added below: draw() stacks the same
    // parts.
    minHeight = 2 * px(kRowMargin) + iconSide() + MediaCommon::nameHeight(parent) + actionRowHeight();
    if (MediaCommon::quotes(parent)) {
        minHeight += parent->quoteHeight();
    }
    height = minHeight;
}

int HistoryDocument::resize(int w, const HistoryItem* parent) {
    // Relies on the maximum width from measure(). An ordinary row keeps its measured height at any
    // width, since its texts are elided and never wrapped.
    width = qMin(w, maxWidth);
    if (gifMode(parent)) {
        width = qMin(width, int(historyPhotoMaxSize));
        const QSize frame = gifFrameSize();
        // A frame is scaled down but not up: 640 by 360 in a width of 320 becomes 180 high.
        height = width < frame.width() ? qMax(1, int(qint64(frame.height()) * width / qMax(frame.width(), 1)))
                                       : qMax(frame.height(), 1);
    }
    return height;
}

int HistoryDocument::bubbleWidth(const HistoryItem* parent, int w) const {
    int W = qMin(w, maxWidth);
    if (!MediaCommon::isOutgoing(parent)) {
        // With w 400, a maximum of 360, a button of 90 and a skip of 10, a received bubble is 260
        // wide and a sent one 360.
        W -= MediaCommon::sideButtonWidth() + int(historyFileButtonSkip);
    }
    return W;
}

QString HistoryDocument::statusText() const {
    // The order ranks the states: a failed transfer, then an upload, then a song that can be
    // played, then a download, and the plain size last. A song that is here shows its duration
    // even while a loader exists.
    if (data_->file.status == -1) {
        return langText(lng_attach_failed);
    }
    if (data_->file.status == 0) {
        return formatTransferProgressText(0, data_->size);
    }
    // Bytes held in memory count as much as a file on disk.
    const bool here = !data_->localFile(false).isEmpty() || !data_->data.isEmpty();
    if (isSong() && here) {
        SongMsgUid current;
        const MediaPlayer::Track track = mediaPlayer().currentSong(&current);
        // Compared by record, not by item, so each message that shows the same song shows its
        // position.
        if (current.song == data_ && track.playing()) {
            return track.positionText() + durationSeparator() + formatDurationText(data_->song->duration);
        }
        return formatDurationText(data_->song->duration);
    }
    if (data_->loader) {
        return formatTransferProgressText(data_->loader->readyBytes(), data_->size);
    }
    return sizeText_;
}

QRect HistoryDocument::saveAsRect(const HistoryItem* parent, int W) const {
    const StyleFont& font = historyMsgDateFont;
    // The actions are laid out from the right, starting left of the time: at scale 1, W 300 and a
    // time of 50 put the right edge at 300 - 13 - 2 - 50 = 235. The parent must not be null here.
    const int right = W - px(kRowMargin) - px(2) - parent->infoWidth();
    const int w = font->metrics.horizontalAdvance(langText(lng_msg_doc_save_as));
    return QRect(right - w, height - px(3) - font->height, w, px(3) + font->height);
}

QRect HistoryDocument::openInFolderRect(const HistoryItem* parent, int W) const {
    const QRect saveAs = saveAsRect(parent, W);
    const int w = historyMsgDateFont->metrics.horizontalAdvance(langText(lng_msg_doc_open_dir));
    // Placed relative to the other action, so a longer translation of that one pushes this one
    // left.
    return QRect(saveAs.x() - int(historyDocLinkSkip) - w, saveAs.y(), w, saveAs.height());
}

void HistoryDocument::draw(QPainter& p, const HistoryItem* parent, bool selected, int w) const {
    if (w < 0) {
        w = width;
    }
    // The animation replaces the whole row: no bubble, name, quote, time or side button is
    // painted.
    if (gifMode(parent)) {
        const int gw = qMin(w, width);
        const int gh = countHeight(parent, gw);
        const QBrush shadow = (selected ? historyMsgInShadowSelected : historyMsgInShadow).brush();
        App::paintRoundShadow(p, 0, 0, gw, gh, shadow,
                              selected ? HistoryCorners::InShadowSelected : HistoryCorners::InShadow);
        p.drawPixmap(0, 0, animatedGif().current(gw, gh));
        if (selected) {
            MediaCommon::paintSelectionOverlay(p, QRect(0, 0, gw, gh));
        }
        return;
    }
    const int full = qMin(w, maxWidth);
    if (full < 1) {
        return;
    }
    // Two widths from here on: full reaches to the side button's right edge, W is the bubble
    // alone.
    const int W = bubbleWidth(parent, w);
    const int H = height;
    const bool outgoing = MediaCommon::isOutgoing(parent);
    const int name = MediaCommon::nameHeight(parent);
    const bool here = !data_->localFile(true).isEmpty();
    if (!outgoing) {
        // The link is picked by the same test as in getState(), otherwise the button under the
        // mouse would not be the one highlighted.
        MediaCommon::paintSideButton(p, MediaCommon::sideButtonRect(full, H, name),
                                     data_->loader ? TextLinkPtr(cancelLink_) : TextLinkPtr(saveLink_), sideLabel(),
                                     selected);
    }
    MediaCommon::paintBubble(p, QRect(0, 0, W, H), outgoing, selected);
    MediaCommon::paintName(p, parent, px(kRowMargin), W);
    int top = name;
    if (MediaCommon::quotes(parent)) {
        parent->drawQuote(p, parent, 0, px(7), W);
        top += parent->quoteHeight();
    }
    const int side = iconSide();
    const QRect box(px(kRowMargin), px(kRowMargin) + top, side, side);
    if (isSong()) {
        const bool playable = here || !data_->data.isEmpty();
        const SpriteRect& icon = playable ? (outgoing ? historyAudioPlayOutIcon : historyAudioPlayInIcon)
                                          : (outgoing ? historyAudioFileOutIcon : historyAudioFileInIcon);
        // The song icon has a top of its own, 6 where the box has 13; the texts still follow the
        // box.
        p.drawPixmap(QPoint(px(kRowMargin), px(kSongTop) + top), guiMedia().sprite, icon);
    } else {
        const bool thumbShown = thumbWidth_ > 0 && data_->thumb->isLoaded() && data_->thumb->width() > 0 &&
                                data_->thumb->height() > 0;
        // Asked again on each paint until the thumbnail is there; the file icon fills its place
        // meanwhile.
        if (thumbWidth_ > 0 && !data_->thumb->isLoaded()) {
            data_->thumb->requestLoad(false, true);
        }
        if (thumbShown) {
            // Scaled by the sides of the thumbnail read, not the stated ones.
            const int shownWidth = MediaCommon::thumbWidth(data_->thumb);
            p.drawPixmap(box.topLeft(), data_->thumb->pixFitted(shownWidth, 0, side, side));
        } else {
            p.drawPixmap(box.topLeft(), guiMedia().sprite, outgoing ? historyFileOutIcon : historyFileInIcon);
        }
    }
    if (selected) {
        MediaCommon::paintSelectionOverlay(p, box);
    }
    // QRect::right() is the last column inside the box, hence the 1: at scale 1 an icon of 40 ends
    // at 52 and the text starts at 53 + 7 = 60.
    const int textLeft = box.right() + 1 + px(kTextLeftGap);
    MediaCommon::paintFileTexts(p, parent, textLeft, box.y(), W, name_, statusText(), outgoing, selected, nameWidth_);
    // The line on top of the action row, which is painted for a file that is not here as well, so
    // the height does not change when a download ends.
    p.fillRect(0, H - actionRowHeight(), W, 1, historyDocSeparatorFg.brush());
    if (here) {
        const StyleFont& font = historyMsgDateFont;
        const TextLinkPtr& hovered = hoveredTextLink();
        p.setPen(actionColor(outgoing, selected).pen());
        const QRect saveAs = saveAsRect(parent, W);
        const QRect folder = openInFolderRect(parent, W);
        const int baseline = H - px(3) - font->descent;
        QFont face = font->font;
        face.setUnderline(hovered == saveAsLink_);
        p.setFont(face);
        p.drawText(saveAs.x(), baseline, langText(lng_msg_doc_save_as));
        // The same font object serves both labels, so the underline has to be set again or the
        // first label's hover would carry over.
        face.setUnderline(hovered == openInFolderLink_);
        p.setFont(face);
        p.drawText(folder.x(), baseline, langText(lng_msg_doc_open_dir));
    }
    parent->drawInfo(p, W, H, selected, 0, false);
}

void HistoryDocument::getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent, int w) const {
    if (w < 0) {
        w = width;
    }
    if (gifMode(parent)) {
        const int gw = qMin(w, width);
        // The whole frame acts as one link, and a point outside it clears whatever link was passed
        // in.
        if (QRect(0, 0, gw, countHeight(parent, gw)).contains(x, y)) {
            link = openLink_;
        } else {
            link.reset();
        }
        return;
    }
    const int full = qMin(w, maxWidth);
    if (full < 1) {
        return;
    }
    const int H = height;
    const int name = MediaCommon::nameHeight(parent);
    // The button is tested first because it lies outside the bubble that the tests below cover.
    if (!MediaCommon::isOutgoing(parent) && MediaCommon::sideButtonRect(full, H, name).contains(x, y)) {
        link = data_->loader ? TextLinkPtr(cancelLink_) : TextLinkPtr(saveLink_);
        return;
    }
    const int W = bubbleWidth(parent, w);
    if (TextLinkPtr sender = MediaCommon::nameLinkAt(parent, px(kRowMargin), W, x, y)) {
        link = sender;
        return;
    }
    int top = name;
    if (MediaCommon::quotes(parent)) {
        top += parent->quoteHeight() + px(7);
    }
    if (x >= 0 && x < W && y >= top && y < H - actionRowHeight()) {
        // During a transfer the body offers nothing to open, but the point is still used up here,
        // so the action row below is not tested.
        if (!data_->loader) {
            link = openLink_;
            if (parent->pointInTime(W, H, x, y, 0)) {
                cursor = HistoryItem::CursorTime;
            }
        }
        return;
    }
    // Only points outside the body get this far. The rectangles are the ones draw() places the
    // labels by, and neither action answers while a loader runs.
    if (!data_->localFile(false).isEmpty() && !data_->loader) {
        if (saveAsRect(parent, W).contains(x, y)) {
            link = saveAsLink_;
        } else if (openInFolderRect(parent, W).contains(x, y)) {
            link = openInFolderLink_;
        }
    }
}

bool HistoryDocument::isUploading() const {
    // The same value that makes statusText() show an upload at zero bytes.
    return data_->file.status == 0;
}

void HistoryDocument::linkItem(HistoryItem* item) {
    // Only the last item linked is remembered, for toggleInlinePlayback(); the registry keeps the
    // pairing of record and item.
    item_ = item;
    MediaItems::add(data_, item);
}

void HistoryDocument::unlinkItem(HistoryItem* item) {
    // Another item may have been linked since, and that one must not be forgotten when an older
    // one leaves.
    if (item_ == item) {
        item_ = nullptr;
    }
    MediaItems::remove(data_, item);
}

void HistoryDocument::updateFrom(Xmpp::Message* message) {
    if (message && message->type() == Xmpp::Message::File) {
        // The returned record is not taken over: data_ and the links keep the one from the
        // constructor. A null message or one of another type is ignored.
        App::documentFromAttachment(message->attachment(), message->uniqueId(), message->security(),
                                    message->timestamp().toLongLong());
    }
}

bool HistoryDocument::hasThumb() const {
    // A shared blank image stands for no thumbnail, so the pointers are compared and not the
    // sizes.
    return data_->thumb != blankImage();
}

Image* HistoryDocument::thumb() const {
    return data_->replyPreview();
}

bool HistoryDocument::toggleInlinePlayback() {
    // False means only that no item is linked; stopping the animation also returns true.
    if (!item_) {
        return false;
    }
    AnimatedGif& gif = animatedGif();
    if (gif.playing() && gif.item() == item_) {
        gif.stop();
    } else {
        // This changes the answer of gifMode(), but the stored sizes follow only when measure()
        // and resize() run again.
        gif.start(item_, data_->localFile(true).path);
    }
    return true;
}
