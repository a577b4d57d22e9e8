/*
 * Lays out, paints and handles clicks for the rows that carry an attachment: pictures, videos,
 * voice messages and other files. Setting an attachment looks up its media record and prepares the
 * texts and links that depend on it; layout then fixes the bubble's size. Painting records the
 * rectangles that the cursor, click and menu methods test, so a row reacts to the positions of its
 * last paint. Videos, voice messages and files share a base for the frame, title, status line and
 * side button, and read the record's transfer state afresh on each paint.
 */
#include "historyUI/attention_media_nodes.h"

#include "app/app_registry.h"
#include "app/media_records.h"
#include "app/services.h"
#include "core/text_checks.h"
#include "core/text_measure.h"
#include "gui/gui_media.h"
#include "gui/image.h"
#include "gui/popup_menu.h"
#include "gui/text/text_style.h"
#include "history/history_style.h"
#include "history/media_audio.h"
#include "history/media_links.h"
#include "history/media_shell.h"
#include "history/media_texts.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "painting/round_rect.h"
#include "painting/scaled.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "xmpp/cloud/velkcloudfiledownloader.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QPainter>

namespace {

int pictureInset() {
    return attentionPicturePadding.left();
}

// The width comes from the download label whichever label is drawn, so the button keeps its size
// when the row changes between download, cancel and open.
QSize buttonSizeOf() {
    const FlatButtonStyle& st = historyFileButton;
    return QSize(App::textWidth(langText(lng_media_download), st.font->font) + 2 * historyFileButtonSkip,
                 st.height);
}

bool hasFile(const LocalFileRecord& file) {
    return !file.isEmpty();
}

}  // namespace

// --- picture ---

HistoryItemImage::HistoryItemImage(const QString& id, QObject* parent) : HistoryItemMessageBase(id, parent) {}

// Reads id(), security and sortTime() for the record lookup, so these must be set on the node
// before the attachment is. The lookup may give null, which the later methods check for.
void HistoryItemImage::setAttachment(const Xmpp::Attachment& attachment) {
    attachment_ = attachment;
    photo_ = App::photoFromAttachment(id(), attachment_, security, sortTime());
    if (photo_ && photo_->thumb) {
        photo_->thumb->requestLoad(false, true);
    }
    layoutInfoWidth();
}

QSize HistoryItemImage::naturalSize() const {
    // An image that is not read yet, or could not be, is laid out from its
    // thumbnail, then from what the sender stated, and never below 1 x 1.
    for (const ::Image* image : {photo_ ? photo_->full : nullptr, photo_ ? photo_->thumb : nullptr}) {
        if (image && image->width() > 0 && image->height() > 0) {
            return QSize(image->width(), image->height());
        }
    }
    if (attachment_.width > 0 && attachment_.height > 0) {
        return QSize(attachment_.width, attachment_.height);
    }
    return QSize(1, 1);
}

// Computes the picture's box in three steps: narrow it to maxWidth_, lower it to the maximum
// height, then enlarge it if it is small in both directions. The products are taken in 64 bits so
// that huge stated sizes cannot overflow, and each side stays at least 1, which keeps the
// divisions valid.
void HistoryItemImage::fitPicture() {
    const int minSize = historyPhotoMinSize, maxSize = historyPhotoMaxSize;
    // The minimum wins over the available width, so a very narrow list still gets a picture box of
    // up to historyPhotoMinSize.
    maxWidth_ = qMax(minSize, qMin(maxSize, availableBubbleWidth()));
    const QSize natural = naturalSize();
    qint64 w = qMax(1, App::scaled(natural.width())), h = qMax(1, App::scaled(natural.height()));
    // With maxWidth_ at 300, a scaled size of 1200 x 800 becomes 300 x 200 here.
    if (w > maxWidth_) {
        h = qMax<qint64>(1, h * maxWidth_ / w);
        w = maxWidth_;
    }
    // Runs after the width step, on the height that step left. With a maximum of 300, a box of 300
    // x 900 becomes 100 x 300.
    if (h > maxSize) {
        w = qMax<qint64>(1, w * maxSize / h);
        h = maxSize;
    }
    // With a minimum of 100 and maxWidth_ at 300, 40 x 20 grows to 200 x 100, while 90 x 10 would
    // need a width of 900 and is cut to 300 x 100. A picture that already fills the width is left
    // flat.
    if (w < maxWidth_ && h < minSize) {
        w = qMax<qint64>(1, qMin<qint64>(maxWidth_, w * minSize / h));
        h = minSize;
    }
    displayWidth_ = int(w);
    displayHeight_ = int(h);
}

// The order matters: layoutBubbleWidth() may shrink the box that fitPicture() has just computed,
// and layoutBubbleHeight() reads the result. Starting from fitPicture() each time keeps an earlier
// shrink from carrying over into the next layout.
void HistoryItemImage::relayout() {
    fitPicture();
    layoutBubbleWidth();
    layoutBubbleHeight();
    finishRelayout();
}

// Without a quote the bubble is exactly as wide as the picture. With one, the widest of name,
// picture and quote decides, plus an inset on both sides, capped at maxWidth_.
void HistoryItemImage::layoutBubbleWidth() {
    if (!hasReply()) {
        bubbleWidth_ = displayWidth_;
        return;
    }
    const int inset = pictureInset();
    bubbleWidth_ = qMin(maxWidth_, qMax(qMax(senderNameWidth(), displayWidth_), replyBlockWidth()) + 2 * inset);
    const int inner = qMax(1, bubbleWidth_ - 2 * inset);
    const int minSize = historyPhotoMinSize;
    // The insets can leave less room than fitPicture() assumed. With maxWidth_ at 300 and insets
    // of 10, a 300 x 150 picture gets an inner width of 280 and becomes 280 x 140. The height must
    // be computed first, as it still needs the old width.
    if (displayWidth_ > inner) {
        displayHeight_ = qMax(1, int(qint64(displayHeight_) * inner / displayWidth_));
        displayWidth_ = inner;
    }
    if (displayWidth_ < inner && displayHeight_ < minSize) {
        displayWidth_ = qMax(1, qMin(inner, int(qint64(displayWidth_) * minSize / displayHeight_)));
        displayHeight_ = minSize;
    }
}

void HistoryItemImage::layoutBubbleHeight() {
    if (!hasReply()) {
        // A very flat picture gets a bubble taller than itself; displayHeight_ stays as it was, so
        // the picture is not stretched.
        bubbleHeight_ = qMax(displayHeight_, int(attentionPictureMinHeight));
        return;
    }
    bubbleHeight_ = displayHeight_ + attentionPicturePadding.bottom() + historyMsgPadding.top() + attentionReplySkip +
                    replyBlockHeight() + senderNameHeight();
}

// The sender's name has two places: a line inside the bubble when there is a quote, otherwise a
// plate over the picture while the mouse is on it. The two tests exclude each other, so the name
// is never drawn twice.
bool HistoryItemImage::showsSenderName() const {
    return hasReply() && HistoryItemMessageBase::showsSenderName();
}

bool HistoryItemImage::showsSenderOverlay() const {
    return !hasReply() && HistoryItemMessageBase::showsSenderName();
}

void HistoryItemImage::paint(QPainter* painter, const NodePaintContext& context) {
    QPoint at;
    if (hasReply()) {
        const QRect bubble = paintBubbleFrame(painter, context);
        at = QPoint(bubble.left() + pictureInset(), bubble.top());
    } else {
        const QRect bubble = paintRowStart(painter, context);
        at = bubble.topLeft();
        App::paintRoundShadow(*painter, bubble.x(), bubble.y(), bubble.width(), bubble.height(),
                              historyMsgInShadow.brush(), HistoryCorners::InShadow);
        // The name plate, the hover tests and the time below all read bubbleRect_, so this branch
        // has to store it before they run.
        bubbleRect_ = bubble;
    }
    if (photo_) {
        // Asked again on every paint until the image has loaded, so a row that stays in view keeps
        // its request going.
        for (::Image* image : {photo_->full, photo_->thumb}) {
            if (image && !image->isLoaded()) {
                image->requestLoad(false, true);
            }
        }
        ::Image* shown = photo_->thumb && photo_->thumb->isLoaded()  ? photo_->thumb
                       : photo_->full && photo_->full->isLoaded() ? photo_->full
                                                                   : nullptr;
        // With neither image loaded nothing is drawn, but the picture's rectangle is still
        // recorded below, so the area already takes clicks.
        if (shown) {
            painter->drawPixmap(at, shown->pixFitted(displayWidth_, displayHeight_, displayWidth_, displayHeight_));
        }
    }
    pictureRect_ = QRect(at, QSize(displayWidth_, displayHeight_));
    if (!hasReply() && bubbleRect_.contains(context.mouse)) {
        paintSenderOverlay(painter, bubbleRect_);
    }
    setCurrentTextStyle(nullptr);
    // With a quote the picture is inset from the bubble's edge, so the area for the time is pulled
    // in by the same padding to keep the time on the picture.
    QRect info = bubbleRect_;
    if (hasReply()) {
        info.adjust(0, 0, -attentionPicturePadding.right(), -attentionPicturePadding.bottom());
    }
    paintTimeAndStatus(painter, info, bubbleRect_.contains(context.mouse));
}

// Draws nothing when the peer store does not know the sender or when the name already stands
// inside the bubble.
void HistoryItemImage::paintSenderOverlay(QPainter* painter, const QRect& bubble) {
    Xmpp::User* user = showsSenderOverlay() ? Xmpp::XmppPeerStorage::instance()->user(senderId) : nullptr;
    if (!user) {
        return;
    }
    const int pad = historyMsgNamePlatePadding;
    const StyleFont& font = historyMsgNameFont;
    // Two paddings lie inside the plate and two outside it. In a bubble 100 wide with a padding of
    // 5, the text gets at most 80 and the plate 90, which leaves 5 free on either side. The lower
    // bound of 0 covers bubbles narrower than the paddings.
    const int inner = qMax(0, qMin(senderNameWidth(), bubble.width() - 4 * pad));
    const QRect plate(bubble.left() + pad, bubble.top() + 2, inner + 2 * pad, font->height + 4);
    App::paintRoundRect(*painter, plate.x(), plate.y(), plate.width(), plate.height(), historyMsgNamePlateBg.brush(),
                        5);
    painter->setFont(font->font);
    painter->setPen(historyMsgNamePlateFg.pen());
    const QString name = App::elideText(user->nickname(), font->font, inner);
    painter->drawText(QRect(plate.left() + pad, plate.top() + 2, inner, font->height), Qt::AlignLeft | Qt::AlignVCenter,
                      name);
}

bool HistoryItemImage::cursorAt(QPoint pos, Qt::CursorShape& shape) {
    return cursorOverAreas(pos, shape, {pictureRect_});
}

// The base class gets the click first. A click on the picture is taken even when there is no main
// widget or no photo record to show.
bool HistoryItemImage::clickAt(QPoint pos) {
    if (HistoryItemMessageBase::clickAt(pos)) {
        return true;
    }
    if (!pictureRect_.contains(pos)) {
        return false;
    }
    if (App::MainWidgetSeam* main = App::mainWidget(); main && photo_) {
        main->showPhoto(photo_, chatId);
    }
    return true;
}

void HistoryItemImage::addOpenEntry(PopupMenu* menu, const QPoint& pos) {
    if (pictureRect_.contains(pos)) {
        addContextEntry(menu, ContextAction::OpenImage, langText(lng_context_open_image));
    }
}

void HistoryItemImage::addSaveEntry(PopupMenu* menu, const QPoint& pos) {
    if (pictureRect_.contains(pos)) {
        addContextEntry(menu, ContextAction::SaveImage, langText(lng_context_save_image));
    }
}

void HistoryItemImage::addCopyEntry(PopupMenu* menu, const QPoint& pos) {
    if (pictureRect_.contains(pos)) {
        addContextEntry(menu, ContextAction::CopyImage, langText(lng_context_copy_image));
    }
}

// --- the 48 px file row ---

void HistoryItemFileBase::layoutBubbleWidth() {
    // A fixed width, independent of the title and the list's width; HistoryItemFile replaces it
    // with one that follows the file name.
    bubbleWidth_ = historyMsgPadding.left() + historyFileMinWidth + historyMsgPadding.right();
}

// Stacks the name line, the quote, the icon row and the strip of links. The name and the quote add
// their spacing only when they have a height, so a plain row is just the icon, the padding above
// and below it, and the strip.
void HistoryItemFileBase::layoutBubbleHeight() {
    int h = senderNameHeight();
    if (h > 0) {
        h += historyMsgPadding.top();
    }
    if (hasReply() && replyBlockHeight() > 0) {
        h += replyBlockHeight() + attentionReplySkip;
    }
    // The sprite's icon is measured in image pixels, so on a retina screen its height is divided
    // by the factor to get layout units. The painting methods repeat this division and must stay
    // in step with it.
    bubbleHeight_ = h + historyFileInIcon.height() / (retinaFlag ? intRetinaFactor : 1) + historyMsgPadding.bottom() +
                    historyMsgPadding.top() + stripHeight();
}

// Must run before the other painting helpers, which take their positions from contentRect_ and
// bubbleRect_.
int HistoryItemFileBase::paintFrame(QPainter* painter, const NodePaintContext& context) {
    const QRect bubble = paintBubbleFrame(painter, context);
    const int icon = historyFileInIcon.height() / (retinaFlag ? intRetinaFactor : 1);
    // QRect built from two points includes both corners, hence the - 1: an icon 48 high at top 10
    // ends at 57. With a strip the area reaches down to just above it instead: a bubble bottom of
    // 100 and a strip of 30 give 69, one pixel above the separator line at 70.
    contentRect_ = QRect(QPoint(bubble.left() + historyMsgPadding.left(), bubble.top()),
                         QPoint(bubble.right() - historyMsgPadding.right(),
                                stripHeight() > 0 ? bubbleRect_.bottom() - stripHeight() - 1 : bubble.top() + icon - 1));
    return bubble.top();
}

// Falls back to the kind's sprite while the thumbnail is missing, still loading or without a size.
// An unloaded one is requested here, so a later paint can show it.
void HistoryItemFileBase::paintIcon(QPainter* painter, ::Image* thumbnail, int left, int top) {
    const int icon = historyFileInIcon.height() / (retinaFlag ? intRetinaFactor : 1);
    if (thumbnail == blankImage()) {
        thumbnail = nullptr;  // no picture of its own: the kind's icon
    }
    if (thumbnail && thumbnail->isLoaded() && thumbnail->width() > 0 && thumbnail->height() > 0) {
        painter->drawPixmap(left, top, thumbnail->pixFitted(icon, 0, icon, icon));
        return;
    }
    if (thumbnail && !thumbnail->isLoaded()) {
        thumbnail->requestLoad(false, true);
    }
    const SpriteRect& sprite = type() == Video ? (outgoing ? historyVideoOutIcon : historyVideoInIcon)
                                               : (outgoing ? historyFileOutIcon : historyFileInIcon);
    painter->drawPixmap(QPoint(left, top), guiMedia().sprite, sprite);
}

// Needs bubbleRect_ from the frame. The title hangs from the icon's top and the status stands on
// its bottom, so the two lines span the icon's height. A title that is too long is shortened to
// the space up to the bubble's inset.
void HistoryItemFileBase::paintTitleAndStatus(QPainter* painter, const QString& title, int left, int top,
                                              bool unreadDot, const StyleColor& statusColor) {
    const StyleFont& font = historyFileNameFont;
    const int icon = historyFileInIcon.height() / (retinaFlag ? intRetinaFactor : 1);
    const int right = bubbleRect_.right() - pictureInset();
    painter->setFont(font->font);
    painter->setPen(historyFileNameFg.pen());
    const bool file = type() == File;
    const int titleTop = file ? top : top + historyFileNameTop;
    painter->drawText(left, titleTop + font->ascent, App::elideTextLeft(title, font->font, right - left));
    const QString status = statusLine();
    painter->setFont(historyFileStatusFont->font);
    painter->setPen(statusColor.pen());
    // Places the bottom of the text historyFileNameTop above the icon's bottom. With top 100, icon
    // 48, a gap of 3 and a descent of 4, the baseline is 141 and the text ends at 145.
    const int baseline = top + icon - historyFileNameTop - historyFileStatusFont->descent;
    painter->drawText(left, baseline, status);
    const int textWidth = App::textWidth(status, historyFileStatusFont->font);
    const int dot = historyFileUnreadSize, skip = historyFileUnreadSkip;
    // The dot is dropped rather than cut when it does not fit. With 120 px of room, a skip of 6
    // and a dot of 8, a status 100 wide needs 114 and keeps its dot, while one 110 wide needs 124
    // and loses it.
    if (unreadDot && right - left >= textWidth + skip + dot) {
        // Antialiasing and the brush are for the dot alone; restoring the painter keeps them out
        // of what is drawn next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(historyFileUnreadFg.brush());
        const int lineTop = baseline - historyFileStatusFont->ascent;
        painter->drawEllipse(left + textWidth + skip, lineTop + (historyFileStatusFont->height - dot) / 2, dot, dot);
        painter->restore();
    }
}

void HistoryItemFileBase::paintButton(QPainter* painter, const NodePaintContext& context, bool downloading,
                                      bool onDisk) {
    // Cleared first because clicks and the cursor test this rectangle: an outgoing row has no
    // button, and an empty rectangle contains no point.
    buttonRect_ = QRect();
    if (outgoing) {
        return;
    }
    const FlatButtonStyle& st = historyFileButton;
    const QSize size = buttonSizeOf();
    // The button stands outside the bubble, to its right and centred on its height. QRect::right()
    // is the last column inside, so + 1 gives the first one outside.
    buttonRect_ = QRect(QPoint(bubbleRect_.right() + 1 + historyFileButtonSkip,
                               bubbleRect_.top() + (bubbleRect_.height() - size.height()) / 2),
                        size);
    const bool over = buttonRect_.contains(context.mouse);
    const QBrush& shadow = historyMsgInShadow.brush();
    App::paintRoundRect(*painter, buttonRect_.x(), buttonRect_.y(), buttonRect_.width(), buttonRect_.height(),
                        (over ? st.overBgColor : st.bgColor).brush(),
                        over ? HistoryCorners::ButtonOver : HistoryCorners::In, &shadow);
    // A running download takes precedence over a file on disk, so the label matches a click, which
    // cancels while a loader exists.
    const int key = downloading ? lng_media_cancel : onDisk ? lng_media_open_with : lng_media_download;
    painter->setFont((over ? st.overFont : st.font)->font);
    painter->setPen((over ? st.overColor : st.color).pen());
    painter->drawText(buttonRect_.left() + historyFileButtonSkip,
                      buttonRect_.top() + (over ? st.overTextTop : st.textTop) + st.font->ascent, langText(key));
}

// Formats the text only when the byte count differs from the cached one. The total is not part of
// the key. Downloads and the other transfers pass separate cache pairs, so neither overwrites the
// other's text.
QString HistoryItemFileBase::progressText(qint64 done, qint64 total, QString& cache, qint64& cacheKey) {
    if (cache.isEmpty() || cacheKey != done) {
        cacheKey = done;
        cache = formatTransferProgressText(done, total);
    }
    return cache;
}

bool HistoryItemFileBase::cursorAt(QPoint pos, Qt::CursorShape& shape) {
    return cursorOverAreas(pos, shape, {buttonRect_, contentRect_});
}

// --- video ---

HistoryItemVideo::HistoryItemVideo(const QString& id, QObject* parent) : HistoryItemFileBase(id, parent) {}
// Defined here, where history/media_links.h makes the link types complete; unique_ptr needs that
// to delete them.
HistoryItemVideo::~HistoryItemVideo() = default;

// The record is looked up first because both links are built from its pointer. Without a record
// the size text is that of 0 bytes, and the click and menu methods do nothing with the links.
void HistoryItemVideo::setAttachment(const Xmpp::Attachment& attachment) {
    attachment_ = attachment;
    video_ = App::videoFromAttachment(attachment_, id(), security, sortTime());
    saveLink_ = std::make_unique<VideoSaveLink>(video_);
    openLink_ = std::make_unique<VideoOpenLink>(video_);
    sizeText_ = formatSizeText(video_ ? video_->size : 0);
    if (video_ && video_->thumb) {
        video_->thumb->requestLoad(false, true);
    }
    layoutInfoWidth();
}

// The first match wins: a running download hides the state of the file itself, then come failure
// (-1) and a transfer under way (0). The plain size is what remains.
QString HistoryItemVideo::statusLine() {
    if (!video_) {
        return sizeText_;
    }
    if (video_->loader) {
        return progressText(0, video_->size, downloadText_, downloadKey_);
    }
    if (video_->file.status == -1) {
        return langText(lng_attach_failed);
    }
    if (video_->file.status == 0) {
        return progressText(0, video_->size, transferText_, transferKey_);
    }
    return sizeText_;
}

void HistoryItemVideo::paint(QPainter* painter, const NodePaintContext& context) {
    const int top = paintFrame(painter, context);
    const int left = contentRect_.left();
    const int icon = historyFileInIcon.height() / (retinaFlag ? intRetinaFactor : 1);
    paintIcon(painter, video_ ? video_->thumb : nullptr, left, top);
    paintTitleAndStatus(painter, langText(lng_media_video), left + icon + pictureInset(), top, !read,
                        outgoing ? historyFileStatusOutFg : historyFileStatusInFg);
    paintRowEnd(painter, context);
    paintButton(painter, context, video_ && video_->loader, video_ && hasFile(video_->localFile(false)));
}

// The button starts or cancels the download, the content area opens the video. While a download
// runs, a click on the content is taken but does nothing, so it is not passed on as unhandled.
bool HistoryItemVideo::clickAt(QPoint pos) {
    if (HistoryItemMessageBase::clickAt(pos)) {
        return true;
    }
    if (!video_) {
        return false;
    }
    if (buttonRect_.contains(pos)) {
        if (video_->loader) {
            video_->cancel(false);
        } else {
            saveLink_->onClick(Qt::LeftButton);
        }
        return true;
    }
    if (contentRect_.contains(pos)) {
        if (!video_->loader) {
            openLink_->onClick(Qt::LeftButton);
        }
        return true;
    }
    return false;
}

// Opening and saving are offered only without a loader and cancelling only with one, so the menu
// never holds both sets.
void HistoryItemVideo::addOpenEntry(PopupMenu* menu, const QPoint& pos) {
    if (video_ && contentRect_.contains(pos) && !video_->loader) {
        addContextEntry(menu, ContextAction::OpenFile, langText(lng_context_open_video));
    }
}

void HistoryItemVideo::addSaveEntry(PopupMenu* menu, const QPoint& pos) {
    if (video_ && contentRect_.contains(pos) && !video_->loader) {
        addContextEntry(menu, ContextAction::SaveFile, langText(lng_context_save_video));
    }
}

void HistoryItemVideo::addCancelDownloadEntry(PopupMenu* menu, const QPoint& pos) {
    if (video_ && contentRect_.contains(pos) && video_->loader) {
        addContextEntry(menu, ContextAction::CancelDownload, langText(lng_context_cancel_download));
    }
}

void HistoryItemVideo::addShowInFolderEntry(PopupMenu* menu, const QPoint& pos) {
    if (video_ && contentRect_.contains(pos) && !video_->loader && hasFile(video_->localFile(true))) {
        addContextEntry(menu, ContextAction::ShowInFolder, langText(lng_context_show_in_folder));
    }
}

// --- voice message ---

HistoryItemAudio::HistoryItemAudio(const QString& id, QObject* parent) : HistoryItemFileBase(id, parent) {}
HistoryItemAudio::~HistoryItemAudio() = default;

// The text holds duration and size for a voice message that is not here yet; once its data is
// here, statusLine() gives the duration without the size.
void HistoryItemAudio::setAttachment(const Xmpp::Attachment& attachment) {
    attachment_ = attachment;
    audio_ = App::audioFromAttachment(id(), attachment_, security, sortTime(), attachment_.mimeType);
    openLink_ = std::make_unique<AudioOpenLink>(audio_);
    infoText_ = audio_ ? formatDurationAndSize(audio_->duration, audio_->size) : QString();
    layoutInfoWidth();
}

// More than a getter: it also sets icon_ and may start fetching the voice data, and it runs twice
// in each paint, here from paint() and again from paintTitleAndStatus().
QString HistoryItemAudio::statusLine() {
    // Reset first, so that each early return below leaves the download icon in place.
    icon_ = Icon::NotReady;
    if (!audio_) {
        return infoText_;
    }
    fetchSmallVoiceOnSight(audio_);
    // Data held in memory counts as much as a file on disk, so a voice message can be playable
    // without having been saved.
    const bool here = hasFile(audio_->localFile(false)) || !audio_->bytes().isEmpty();
    if (audio_->file.status == -1) {
        return langText(lng_attach_failed);
    }
    if (audio_->file.status == 0) {
        return progressText(0, audio_->size, transferText_, transferKey_);
    }
    if (!here) {
        return audio_->downloader ? progressText(0, audio_->size, downloadText_, downloadKey_) : infoText_;
    }
    icon_ = Icon::Idle;
    AudioMsgUid current;
    const MediaPlayer::Track track = mediaPlayer().exists() ? mediaPlayer().currentVoice(&current) : MediaPlayer::Track();
    // playing() and sounding() differ on purpose of display: a current track that is not sounding
    // still shows its position but keeps the play icon. Other voice rows show just their duration.
    if (current.audio == audio_ && track.playing()) {
        if (track.sounding()) {
            icon_ = Icon::Playing;
        }
        return track.positionText() + durationSeparator() + formatDurationText(audio_->duration);
    }
    return formatDurationText(audio_->duration);
}

void HistoryItemAudio::paint(QPainter* painter, const NodePaintContext& context) {
    const int top = paintFrame(painter, context);
    const int left = contentRect_.left();
    const int icon = historyFileInIcon.height() / (retinaFlag ? intRetinaFactor : 1);
    // The status decides the icon, so the line is read first.
    statusLine();
    const SpriteRect& sprite = icon_ == Icon::Playing ? (outgoing ? historyAudioPauseOutIcon : historyAudioPauseInIcon)
                               : icon_ == Icon::Idle  ? (outgoing ? historyAudioPlayOutIcon : historyAudioPlayInIcon)
                                                      : (outgoing ? historyAudioDownloadOutIcon
                                                                  : historyAudioDownloadInIcon);
    painter->drawPixmap(QPoint(left, top), guiMedia().sprite, sprite);
    paintTitleAndStatus(painter, langText(lng_media_audio), left + icon + pictureInset(), top, !read,
                        historyFileStatusInFg);
    paintRowEnd(painter, context);
}

// A voice row paints no side button, so the content area is the whole target. While its data is
// being downloaded, the click is taken without effect.
bool HistoryItemAudio::clickAt(QPoint pos) {
    if (HistoryItemMessageBase::clickAt(pos)) {
        return true;
    }
    if (!audio_ || !contentRect_.contains(pos)) {
        return false;
    }
    if (!audio_->downloader) {
        openLink_->onClick(Qt::LeftButton);
    }
    return true;
}

void HistoryItemAudio::addOpenEntry(PopupMenu* menu, const QPoint& pos) {
    if (audio_ && contentRect_.contains(pos) && !audio_->downloader) {
        addContextEntry(menu, ContextAction::OpenFile, langText(lng_context_open_audio));
    }
}

void HistoryItemAudio::addSaveEntry(PopupMenu* menu, const QPoint& pos) {
    if (audio_ && contentRect_.contains(pos) && !audio_->downloader) {
        addContextEntry(menu, ContextAction::SaveFile, langText(lng_context_save_audio));
    }
}

void HistoryItemAudio::addCancelDownloadEntry(PopupMenu* menu, const QPoint& pos) {
    if (audio_ && contentRect_.contains(pos) && audio_->downloader) {
        addContextEntry(menu, ContextAction::CancelDownload, langText(lng_context_cancel_download));
    }
}

void HistoryItemAudio::addShowInFolderEntry(PopupMenu* menu, const QPoint& pos) {
    if (audio_ && contentRect_.contains(pos) && !audio_->downloader && hasFile(audio_->localFile(true))) {
        addContextEntry(menu, ContextAction::ShowInFolder, langText(lng_context_show_in_folder));
    }
}

// --- any other file ---

HistoryItemFile::HistoryItemFile(const QString& id, QObject* parent) : HistoryItemFileBase(id, parent) {}
HistoryItemFile::~HistoryItemFile() = default;

// The name and its width are stored before the layout, because layoutBubbleWidth() sizes the
// bubble from nameWidth_ and does not measure the text again.
void HistoryItemFile::setAttachment(const Xmpp::Attachment& attachment) {
    attachment_ = attachment;
    document_ = App::documentFromAttachment(attachment_, id(), security, sortTime());
    name_ = document_ && !document_->fileName.isEmpty() ? document_->fileName : QStringLiteral("Document");
    nameWidth_ = App::textWidth(name_, historyFileNameFont->font);
    sizeText_ = formatSizeText(document_ ? document_->size : 0);
    saveLink_ = std::make_unique<DocumentSaveLink>(document_);
    openLink_ = std::make_unique<DocumentOpenLink>(document_);
    openInFolderLink_ = std::make_unique<DocumentOpenInFolderLink>(document_);
    saveAsLink_ = std::make_unique<DocumentSaveAsLink>(document_);
    if (document_ && document_->thumb) {
        document_->thumb->requestLoad(false, true);
    }
    layoutInfoWidth();
}

// Reserved whether or not the file is on disk, so the row keeps its height when a download ends
// and the links appear.
int HistoryItemFile::stripHeight() const {
    return historyDocLinksHeight;
}

void HistoryItemFile::layoutBubbleWidth() {
    const int icon = historyFileInIcon.width() / (retinaFlag ? intRetinaFactor : 1);
    // The bubble grows with the name, from a minimum up to the available width, with the padding
    // added on top. A name of 300, a skip of 10 and an icon of 48 make 358; if only 320 is
    // available, the content gets 320 and the title is shortened when painted.
    const int content = qMax(int(historyFileMinWidth), nameWidth_ + int(historyFileNameSkip) + icon);
    bubbleWidth_ = historyMsgPadding.left() + historyMsgPadding.right() + qMin(availableBubbleWidth(), content);
}

bool HistoryItemFile::onDisk() const {
    return document_ && hasFile(document_->localFile(false));
}

// Here the file's own state is tested before the loader, so failure and a transfer under way hide
// a download. Download progress comes from the loader's byte count, which also serves as the cache
// key.
QString HistoryItemFile::statusLine() {
    if (!document_) {
        return sizeText_;
    }
    if (document_->file.status == -1) {
        return langText(lng_attach_failed);
    }
    if (document_->file.status == 0) {
        return progressText(0, document_->size, transferText_, transferKey_);
    }
    if (document_->loader) {
        return progressText(document_->loader->readyBytes(), document_->size, downloadText_, downloadKey_);
    }
    return sizeText_;
}

void HistoryItemFile::paint(QPainter* painter, const NodePaintContext& context) {
    const int top = paintFrame(painter, context);
    const int left = contentRect_.left();
    const int icon = historyFileInIcon.height() / (retinaFlag ? intRetinaFactor : 1);
    paintIcon(painter, document_ ? document_->thumb : nullptr, left, top);
    paintTitleAndStatus(painter, name_, left + icon + historyFileNameSkip, top, false,
                        outgoing ? historyFileStatusOutFg : historyFileStatusInFg);

    const int L = bubbleRect_.left(), R = bubbleRect_.right(), B = bubbleRect_.bottom();
    const int strip = historyDocLinksHeight;
    painter->setPen(historyDocSeparatorFg.pen());
    painter->drawLine(L, B - strip, R, B - strip);
    if (onDisk()) {
        const StyleFont& font = historyFileNameFont;
        const QString saveAs = langText(lng_msg_doc_save_as), folder = langText(lng_msg_doc_open_dir);
        const int saveAsWidth = App::textWidth(saveAs, font->font), folderWidth = App::textWidth(folder, font->font);
        const int baseline = B - historyMsgPadding.bottom() + 5 - font->descent;
        // The links are placed from right to left: "save as" next to the space kept for the time,
        // the folder link before it. With R 400, a time of 50, a padding of 10 and a text of 60,
        // x1 is 278; a folder text of 80 and a skip of 12 then give x2 186.
        const int x1 = R - infoWidth() - 2 - historyMsgPadding.right() - saveAsWidth;
        const int x2 = x1 - (folderWidth + historyDocLinkSkip);
        saveAsRect_ = QRect(x1, baseline - font->ascent, saveAsWidth, font->height);
        showInFolderRect_ = QRect(x2, baseline - font->ascent, folderWidth, font->height);
        painter->setPen((outgoing ? historyDocLinkOutFg : historyDocLinkFg).pen());
        for (const auto& link : {std::make_pair(saveAsRect_, saveAs), std::make_pair(showInFolderRect_, folder)}) {
            painter->setFont((link.first.contains(context.mouse) ? font.underline() : font)->font);
            painter->drawText(link.first.left(), baseline, link.second);
        }
    } else {
        // Without a file on disk the links are not drawn, and emptying their rectangles stops old
        // positions from reacting to the mouse.
        saveAsRect_ = showInFolderRect_ = QRect();
    }
    paintRowEnd(painter, context);
    // The button comes after the frame because it is placed from bubbleRect_, and it gets the same
    // onDisk() answer that decides the links.
    paintButton(painter, context, document_ && document_->loader, onDisk());
}

bool HistoryItemFile::cursorAt(QPoint pos, Qt::CursorShape& shape) {
    return cursorOverAreas(pos, shape, {buttonRect_, contentRect_, showInFolderRect_, saveAsRect_});
}

// Tests the areas in turn: the base class, the button, the content, then the two links in the
// strip. Without a document only the base class can take a click.
bool HistoryItemFile::clickAt(QPoint pos) {
    if (HistoryItemMessageBase::clickAt(pos)) {
        return true;
    }
    if (!document_) {
        return false;
    }
    if (buttonRect_.contains(pos)) {
        if (document_->loader) {
            document_->cancel(false);
        } else {
            saveLink_->onClick(Qt::LeftButton);
        }
        return true;
    }
    if (contentRect_.contains(pos)) {
        if (!document_->loader) {
            openLink_->onClick(Qt::LeftButton);
        }
        return true;
    }
    if (showInFolderRect_.contains(pos) || saveAsRect_.contains(pos)) {
        // Asked again because the rectangles date from the last paint and the file may have gone
        // since; the click is then taken without opening anything.
        if (onDisk()) {
            (showInFolderRect_.contains(pos) ? static_cast<ITextLink*>(openInFolderLink_.get())
                                             : static_cast<ITextLink*>(saveAsLink_.get()))
                ->onClick(Qt::LeftButton);
        }
        return true;
    }
    return false;
}

void HistoryItemFile::addOpenEntry(PopupMenu* menu, const QPoint& pos) {
    if (document_ && contentRect_.contains(pos) && !document_->loader) {
        addContextEntry(menu, ContextAction::OpenFile, langText(lng_context_open_file));
    }
}

void HistoryItemFile::addSaveEntry(PopupMenu* menu, const QPoint& pos) {
    if (document_ && contentRect_.contains(pos) && !document_->loader) {
        addContextEntry(menu, ContextAction::SaveFile, langText(lng_context_save_file));
    }
}

void HistoryItemFile::addCancelDownloadEntry(PopupMenu* menu, const QPoint& pos) {
    if (document_ && contentRect_.contains(pos) && document_->loader) {
        addContextEntry(menu, ContextAction::CancelDownload, langText(lng_context_cancel_download));
    }
}

// Needs the document, no running loader and a local file, as there is no folder to show before the
// file exists.
void HistoryItemFile::addShowInFolderEntry(PopupMenu* menu, const QPoint& pos) {
    if (document_ && contentRect_.contains(pos) && !document_->loader && hasFile(document_->localFile(true))) {
        addContextEntry(menu, ContextAction::ShowInFolder, langText(lng_context_show_in_folder));
    }
}
