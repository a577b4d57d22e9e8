/*
 * Shows a video message as a row with a thumbnail or icon, a title and a status line, plus a side
 * button when the message is received. measure() sets the height and the widest width, resize()
 * only narrows the width, and draw() and getState() split that width between bubble and button in
 * the same way. The video record decides what the row offers: its loader turns the button into a
 * cancel button and withholds the open link, and its file status picks the status text.
 */
#include "history/media_video.h"

#include "app/media_records.h"
#include "gui/gui_media.h"
#include "gui/image.h"
#include "history/media_common.h"
#include "history/media_items.h"
#include "history/media_links.h"
#include "history/media_texts.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "painting/scaled.h"
#include "style/style_constants.h"
#include "xmpp/model/message.h"

#include <QPainter>

namespace {

int px(int value) {
    return App::scaled(value);
}

constexpr int kRowTop = 6;
constexpr int kRowBottom = 13;
constexpr int kRowLeft = 13;
constexpr int kRowGap = 7;

int iconSide() {
    return historyFileInIcon.shownWidth();
}

}  // namespace

// The links and sizeText_ are built from data_, which the class declares first; moving it down
// among the members would have them read an unset pointer.
HistoryVideo::HistoryVideo(Xmpp::Message* message, const QString& caption, const HistoryItem* parent)
    : data_(App::videoFromAttachment(message->attachment(), message->uniqueId(), message->security(),
                                     message->timestamp().toLongLong())),
      openLink_(std::make_shared<VideoOpenLink>(data_)),
      saveLink_(std::make_shared<VideoSaveLink>(data_)),
      cancelLink_(std::make_shared<VideoCancelLink>(data_)),
      captionText_(int(historyPhotoMinSize)),
      sizeText_(formatSizeText(data_->size)) {
    (void)parent;
    captionText_.setText(baseMessageFont, caption, plainRichTextOptions);
    MediaCommon::sideButtonWidth();
    data_->thumb->requestLoad(false, true);
    // Taken once, from the thumbnail as it is known now; draw() uses it only to tell whether there
    // is one to show and measures the loaded image anew.
    thumbWidth_ = MediaCommon::thumbWidth(data_->thumb);
}

QString HistoryVideo::previewPhrase(const QString& senderName, bool out, bool withName) const {
    return composePhrase(senderName, langText(lng_in_dlg_video_sent), langText(lng_in_dlg_video_recv), out, withName);
}

QString HistoryVideo::previewText() const {
    return QStringLiteral("[ ") + langText(lng_in_dlg_video) + QStringLiteral(" ]");
}

bool HistoryVideo::hasPoint(int x, int y, const HistoryItem* parent, int w) const {
    // With a negative w the part's own size counts, otherwise the given width; the right and
    // bottom edges are outside.
    const int right = w < 0 ? width : w;
    const int bottom = w < 0 ? height : countHeight(parent, w);
    return x >= 0 && x < right && y >= 0 && y < bottom;
}

int HistoryVideo::countHeight(const HistoryItem* parent, int w) const {
    (void)parent;
    (void)w;
    return height;
}

void HistoryVideo::measure(const HistoryItem* parent) {
    maxWidth = int(historyFileMinWidth);
    // A received video is wider by the side button and the gap before it. draw() and getState()
    // take the same amount off again to get the bubble.
    if (!MediaCommon::isOutgoing(parent)) {
        maxWidth += int(historyFileButtonSkip) + MediaCommon::sideButtonWidth();
    }
    minHeight = px(kRowTop) + px(kRowTop) + iconSide() + px(kRowBottom) + MediaCommon::nameHeight(parent);
    if (MediaCommon::quotes(parent)) {
        minHeight += parent->quoteHeight();
    }
    // The height is settled here and resize() returns it unchanged, so measure() has to run first,
    // and again when the name or the quote changes.
    height = minHeight;
}

int HistoryVideo::resize(int w, const HistoryItem* parent) {
    (void)parent;
    width = qMin(w, maxWidth);
    return height;
}

QString HistoryVideo::statusText() const {
    // The order decides: a running loader hides the file's status, then come failure (-1) and
    // upload (0), and any other status shows the plain size.
    if (data_->loader) {
        return formatTransferProgressText(0, data_->size);
    }
    if (data_->file.status == -1) {
        return langText(lng_attach_failed);
    }
    if (data_->file.status == 0) {
        // uploadProgressDone_ starts at -1, so the first call builds the text and later ones reuse
        // it. Both fields are mutable because painting reaches this through const methods.
        if (uploadProgressDone_ != 0 || uploadProgressText_.isEmpty()) {
            uploadProgressDone_ = 0;
            uploadProgressText_ = formatTransferProgressText(0, data_->size);
        }
        return uploadProgressText_;
    }
    return sizeText_;
}

void HistoryVideo::draw(QPainter& p, const HistoryItem* parent, bool selected, int w) const {
    if (w < 0) {
        w = width;
    }
    // A wider offer is not filled: the row stops at maxWidth.
    int W = qMin(w, maxWidth);
    if (W < 1) {
        return;
    }
    const int H = height;
    const bool outgoing = MediaCommon::isOutgoing(parent);
    const int name = MediaCommon::nameHeight(parent);
    data_->thumb->requestLoad(false, true);
    if (!outgoing) {
        // The label follows the record: cancel while a loader runs, download while there is no
        // local file, and open-with once there is one. The last two share saveLink_.
        const MediaCommon::SideLabel label =
            data_->loader ? MediaCommon::SideCancel
                          : (data_->localFile(true).isEmpty() ? MediaCommon::SideDownload : MediaCommon::SideOpenWith);
        MediaCommon::paintSideButton(p, MediaCommon::sideButtonRect(W, H, name),
                                     data_->loader ? TextLinkPtr(cancelLink_) : TextLinkPtr(saveLink_), label,
                                     selected);
        // The button was placed with the full width. From here on W is the bubble's width alone,
        // and the name, texts and time are laid out within it.
        W -= MediaCommon::sideButtonWidth() + int(historyFileButtonSkip);
    }
    MediaCommon::paintBubble(p, QRect(0, 0, W, H), outgoing, selected);
    MediaCommon::paintName(p, parent, px(kRowLeft), W);
    int top = name;
    if (MediaCommon::quotes(parent)) {
        parent->drawQuote(p, parent, 0, px(7), W);
        top += parent->quoteHeight();
    }
    const int side = iconSide();
    // The thumbnail arrives later than the row, so until it is loaded, and with both sides above
    // 0, the icon takes its place.
    const bool thumbShown = thumbWidth_ > 0 && data_->thumb->isLoaded() && data_->thumb->width() > 0 &&
                            data_->thumb->height() > 0;
    if (thumbShown) {
        // Scaled by the sides of the thumbnail read, not the stated ones.
        const int shownWidth = MediaCommon::thumbWidth(data_->thumb);
        p.drawPixmap(kRowLeft, px(kRowBottom) + top, data_->thumb->pixFitted(shownWidth, 0, side, side));
        if (selected) {
            MediaCommon::paintSelectionOverlay(p, QRect(kRowLeft, px(kRowBottom) + top, side, side));
        }
    } else {
        p.drawPixmap(QPoint(kRowLeft, px(kRowTop) + top), guiMedia().sprite, outgoing ? historyVideoOutIcon : historyVideoInIcon);
    }
    const int textLeft = px(kRowLeft) + side + px(kRowGap);
    MediaCommon::paintFileTexts(p, parent, textLeft, px(kRowTop) + top, W, langText(lng_media_video), statusText(),
                                outgoing, selected);
    parent->drawInfo(p, W, H, selected, 0, false);
}

void HistoryVideo::getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent, int w) const {
    if (w < 0) {
        w = width;
    }
    int W = qMin(w, maxWidth);
    if (W < 1) {
        return;
    }
    const int H = height;
    const int name = MediaCommon::nameHeight(parent);
    if (!MediaCommon::isOutgoing(parent)) {
        // The rectangle is asked for with the same W, H and name as in draw(), before W is
        // reduced, so the button is hit where it is painted.
        if (MediaCommon::sideButtonRect(W, H, name).contains(x, y)) {
            link = data_->loader ? TextLinkPtr(cancelLink_) : TextLinkPtr(saveLink_);
            return;
        }
        W -= MediaCommon::sideButtonWidth() + int(historyFileButtonSkip);
    }
    // The sender's name goes ahead of the row and ends the search.
    if (TextLinkPtr sender = MediaCommon::nameLinkAt(parent, px(kRowLeft), W, x, y)) {
        link = sender;
        return;
    }
    int top = name;
    if (MediaCommon::quotes(parent)) {
        top += parent->quoteHeight() + px(7);
    }
    // There is no return here: a point over the time can set the cursor and still get the open
    // link below.
    if (parent->pointInTime(W, H, x, y, 0)) {
        cursor = HistoryItem::CursorTime;
    }
    // While a loader runs the row gives no link, which leaves the side button's cancel as the
    // action for the file.
    if (x >= px(kRowGap) && x < W - px(kRowGap) && y >= px(kRowTop) + top && y < px(kRowTop) + top + iconSide() && !data_->loader) {
        link = openLink_;
    }
}

bool HistoryVideo::isUploading() const {
    return data_->file.status == 0;
}

void HistoryVideo::linkItem(HistoryItem* item) {
    // The item is entered under its record; unlinkItem() has to be called with the same item to
    // take it out again.
    MediaItems::add(data_, item);
}

void HistoryVideo::unlinkItem(HistoryItem* item) {
    MediaItems::remove(data_, item);
}

bool HistoryVideo::hasThumb() const {
    return data_->thumb != blankImage();
}

Image* HistoryVideo::thumb() const {
    return data_->replyPreview();
}
