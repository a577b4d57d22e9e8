/*
 * Lays out, paints and hit-tests the picture of an image message. The constructor takes the photo
 * record and asks for its thumbnail, measure() turns the picture's size into the wanted bounds,
 * and resize() fits it to the offered width and stores the sizes that draw() and getState() then
 * work from. Both ask box() where the picture lies: the whole part, or the space under the name
 * and quote in a bubble. Painting also requests the images and shows the loading dots until the
 * full one is there.
 */
#include "history/media_photo.h"

#include "app/interaction_slots.h"
#include "app/media_records.h"
#include "core/clock.h"
#include "gui/image.h"
#include "history/item_animations.h"
#include "history/history_style.h"
#include "history/media_common.h"
#include "history/media_links.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "painting/round_rect.h"
#include "painting/scaled.h"
#include "style/style_constants.h"
#include "xmpp/model/message.h"

#include <QPainter>

namespace {

int px(int value) {
    return App::scaled(value);
}

// Distances in pixels before interface scaling; each use passes them through px().
constexpr int kBubbleSide = 7;
constexpr int kBubbleBottom = 6;
constexpr int kQuoteGap = 6;

int minSize() {
    return int(historyPhotoMinSize);
}

int maxSize() {
    return int(historyPhotoMaxSize);
}

// The alpha of a loading dot at phase t (0..599).
double dotAlpha(qint64 t) {
    // The value rises for 150 ms, falls for 150 ms and rests at 0 for the other 300. The return
    // lifts it to 0.1..1, so a resting dot dims but does not vanish: at t = 225, a is 0.5 and the
    // result 0.55.
    double a = 0.;
    if (t <= 150) {
        a = t / 150.;
    } else if (t < 300) {
        a = (300 - t) / 150.;
    }
    return 0.1 + 0.9 * a;
}

}  // namespace

void paintPhotoLoading(QPainter& p, const QRect& box, qint64 ms) {
    const QSize size = historyPhotoLoadingSize;
    const QSize dot = historyPhotoLoadingDotSize;
    const QRect plate(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                      size.width(), size.height());
    p.fillRect(plate, historyPhotoLoadingBg.brush());
    const int dots = 3;
    const int gap = dot.width();
    const int all = dots * dot.width() + (dots - 1) * gap;
    int x = plate.x() + (plate.width() - all) / 2;
    const int y = plate.y() + (plate.height() - dot.height()) / 2;
    qint64 t = ms % 600;
    // The painter may already be translucent, so the dots multiply its opacity, and the old value
    // is put back after the loop.
    const double opacity = p.opacity();
    for (int i = 0; i < dots; ++i) {
        // Each dot runs 150 ms behind the one before it, and the wrap keeps t in 0..599 for
        // dotAlpha(). At ms = 300 the phases are 150, 0 and 450: the first dot is full, the other
        // two at 0.1.
        t -= 150;
        if (t < 0) {
            t += 600;
        }
        p.setOpacity(opacity * dotAlpha(t));
        p.fillRect(x, y, dot.width(), dot.height(), historyPhotoLoadingDotFg.brush());
        x += dot.width() + gap;
    }
    p.setOpacity(opacity);
}

// The class declares data_ ahead of openLink_, so the link is built from a record that is already
// set; the order of the members matters here.
HistoryPhoto::HistoryPhoto(Xmpp::Message* message, const QString& caption, const HistoryItem* parent)
    : data_(App::photoFromAttachment(message->uniqueId(), message->attachment(), message->security(),
                                     message->timestamp().toLongLong())),
      captionText_(minSize()),
      openLink_(std::make_shared<PhotoLink>(data_)) {
    (void)parent;
    captionText_.setText(baseMessageFont, caption, plainRichTextOptions);
    data_->thumb->requestLoad(false, true);
}

QString HistoryPhoto::previewPhrase(const QString& senderName, bool out, bool withName) const {
    return composePhrase(senderName, langText(lng_in_dlg_photo_sent), langText(lng_in_dlg_photo_recv), out, withName);
}

QString HistoryPhoto::previewText() const {
    const QString text = captionText_.exportText();
    return QStringLiteral("[ ") + langText(lng_in_dlg_photo) + (text.isEmpty() ? QString() : QStringLiteral(", ") + text) +
           QStringLiteral(" ]");
}

QString HistoryPhoto::caption() const {
    return captionText_.exportText();
}

bool HistoryPhoto::hasPoint(int x, int y, const HistoryItem* parent, int w) const {
    (void)parent;
    // A negative w stands for the part's own width. The right and bottom edges lie outside: a part
    // 100 wide takes x from 0 to 99.
    const int right = w < 0 ? width : w;
    return x >= 0 && x < right && y >= 0 && y < height;
}

QSize HistoryPhoto::naturalSize() const {
    const int w = App::scaled(data_->full->width());
    const int h = App::scaled(data_->full->height());
    return (w <= 0 || h <= 0) ? QSize(1, 1) : QSize(w, h);
}

void HistoryPhoto::measure(const HistoryItem* parent) {
    (void)parent;
    QSize natural = naturalSize();
    if (width == 0) {
        width = natural.width();
    } else {
        natural.setHeight(width);
    }
    // A picture below the minimum still gets a part of that size; resize() applies the same floor
    // to the final width and height.
    maxWidth = qMax(width, minSize());
    minHeight = qMax(natural.height(), minSize());
}

int HistoryPhoto::resize(int w, const HistoryItem* parent) {
    (void)parent;
    int pw = qMin(w, maxWidth);
    QSize natural = naturalSize();
    qint64 nw = natural.width();
    qint64 nh = natural.height();
    // Each side is capped in turn and the other follows in proportion. With a cap of 420 and w =
    // 300, a 1680 × 840 picture becomes 420 × 210 here and 300 × 150 once fitted to the width.
    if (nw > maxSize()) {
        nh = qint64(double(nh) * maxSize() / nw);
        nw = maxSize();
    }
    if (nh > maxSize()) {
        nw = qint64(double(nw) * maxSize() / nh);
        nh = maxSize();
    }
    qint64 ph = nh;
    if (nw > pw) {
        ph = nh * pw / nw;
    } else {
        // A picture narrower than the offered width is not stretched.
        pw = int(nw);
    }
    // The picture may not be higher than the offered width: 210 × 420 at w = 300 becomes 150 ×
    // 300.
    if (ph > w && ph > 0) {
        pw = int(qint64(pw) * w / ph);
        ph = w;
    }
    // A very thin picture can round down to 0 on one side, so both are kept at 1 or more, and
    // within what qint16 holds.
    pixWidth_ = qint16(qBound<qint64>(1, pw, 32767));
    pixHeight_ = qint16(qBound<qint64>(1, ph, 32767));
    width = qMax<int>(pixWidth_, minSize());
    height = qMax<int>(pixHeight_, minSize());
    return height;
}

QRect HistoryPhoto::box(const HistoryItem* parent, int w, bool forHit) const {
    if (!MediaCommon::quotes(parent)) {
        return QRect(0, 0, w, height);
    }
    const int name = MediaCommon::nameHeight(parent);
    // Under a name and quote the painted box starts 20 px down and the hit box 14; without a name
    // these are 6 and 7, before scaling. The height is counted back from top, so both boxes end at
    // the same bottom edge.
    const int nameSkip = name ? name + (forHit ? px(kBubbleSide) : 2 * px(kBubbleSide)) : 0;
    const int top = nameSkip + parent->quoteHeight() + (forHit ? px(kBubbleSide) : px(kQuoteGap));
    return QRect(px(kBubbleSide), top, w - 2 * px(kBubbleSide), height - px(kBubbleBottom) - top);
}

void HistoryPhoto::draw(QPainter& p, const HistoryItem* parent, bool selected, int w) const {
    if (w < 0) {
        w = width;
    }
    if (w < 1) {
        return;
    }
    const bool bubble = MediaCommon::quotes(parent);
    if (!bubble) {
        const QBrush shadow = (selected ? historyMsgInShadowSelected : historyMsgInShadow).brush();
        App::paintRoundShadow(p, 0, 0, w, height, shadow,
                              selected ? HistoryCorners::InShadowSelected : HistoryCorners::InShadow);
    } else {
        MediaCommon::paintBubble(p, QRect(0, 0, w, height), MediaCommon::isOutgoing(parent), selected);
        MediaCommon::paintName(p, parent, px(kBubbleSide), w);
        parent->drawQuote(p, parent, 0, px(7), w);
    }
    const QRect r = box(parent, w, false);
    data_->full->requestLoad(false, false);
    data_->thumb->requestLoad(false, false);
    const QPixmap* pixmap = nullptr;
    if (data_->thumb->isLoaded() && data_->thumb != blankImage()) {
        pixmap = &data_->thumb->pixFitted(pixWidth_, pixHeight_, r.width(), r.height());
    } else if (data_->full->isLoaded() && data_->full != blankImage()) {
        pixmap = &data_->full->pixFitted(pixWidth_, pixHeight_, r.width(), r.height());
    }
    if (pixmap) {
        p.drawPixmap(r.topLeft(), *pixmap);
    }
    if (!data_->full->isLoaded()) {
        // The animation registry takes a changeable item while draw() has a const one, hence the
        // cast. What start() returns is used as the phase of the dots.
        HistoryItem* item = const_cast<HistoryItem*>(parent);
        const qint64 ms = ItemAnimations::instance().start(item, elapsedMs());
        paintPhotoLoading(p, r, ms);
    }
    if (selected) {
        MediaCommon::paintSelectionOverlay(p, r);
    }
    const int right = r.x() + r.width();
    // In a bubble the time sits on the picture's lower edge, which box() places kBubbleBottom
    // above that of the part.
    const int bottom = bubble ? height - px(kBubbleBottom) : height;
    const bool hovered = parent && App::hoverItemId() == parent->id();
    parent->drawInfo(p, right, bottom, selected, 1, hovered);
    if (hovered) {
        parent->drawSenderName(p, selected, r.width());
    }
}

void HistoryPhoto::getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent, int w) const {
    if (w < 0) {
        w = width;
    }
    if (w < 1) {
        return;
    }
    const bool bubble = MediaCommon::quotes(parent);
    if (bubble) {
        if (TextLinkPtr name = MediaCommon::nameLinkAt(parent, px(kBubbleSide), w, x, y)) {
            link = name;
            return;
        }
    }
    const QRect r = box(parent, w, true);
    // Outside the picture, link and cursor stay as the caller passed them.
    if (!r.contains(x, y)) {
        return;
    }
    link = openLink_;
    // QRect::right() is the last column inside, so 1 is added to get the edge draw() gives to
    // drawInfo(). The two have to agree for the time to be hit where it is painted.
    const int right = box(parent, w, false).right() + 1;
    const int bottom = bubble ? height - px(kBubbleBottom) : height;
    if (parent->pointInTime(right, bottom, x, y, 1)) {
        cursor = HistoryItem::CursorTime;
    }
}

bool HistoryPhoto::mediaIsBusy() const {
    // A loaded medium size is enough to count as ready; the thumbnail is not considered.
    return !data_->full->isLoaded() && !data_->medium->isLoaded();
}

bool HistoryPhoto::hasThumb() const {
    return data_->thumb != blankImage();
}

Image* HistoryPhoto::thumb() const {
    return data_->replyPreview();
}
