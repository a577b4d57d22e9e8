/*
 * Lays out, paints and hit-tests the centred service lines of a chat, the date and tips lines
 * built on them, and the unread bar. A service line is a text plate with optional media below it.
 * Measuring gives natural sizes, resizing turns them into a height, and painting and hit tests
 * then work back from that height to the plate, so they rely on a resize having run for the
 * current history width. Date and tips lines reuse the layout and painting but answer hit tests
 * and text selection as if they held no text. The unread bar shares none of this and has a fixed
 * height.
 */
#include "history/history_service.h"

#include "app/app_registry.h"
#include "app/chat_background.h"
#include "app/services.h"
#include "core/uuid_text.h"
#include "history/history.h"
#include "history/history_helpers.h"
#include "history/history_style.h"
#include "history/history_text_options.h"
#include "lang/langfunctions.h"
#include "painting/round_rect.h"
#include "style/style_constants.h"
#include "gui/text/text_style.h"
#include "xmpp/model/message.h"
#include "xmpp/store/tipstext.h"

#include <QPainter>

namespace {

// Painting and both hit tests pass this same alignment; if one differed, clicks would land beside
// the drawn glyphs.
constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

}  // namespace

// Takes ownership of the media, which may be null; the destructor deletes it.
HistoryServiceMsg::HistoryServiceMsg(History* history, HistoryItemBlock* block, const QString& messageId,
                                     const QDateTime& date, const QString& text, HistoryMedia* media,
                                     const QString& userId)
    : HistoryItem(history, block, messageId, date, userId),
      text_(int(baseServiceMinWidth)),
      media_(media) {
    text_.setText(baseServiceFont, text, historyTextOptions().service);
}

HistoryServiceMsg::~HistoryServiceMsg() {
    delete media_;
}

// The natural width includes the plate's padding but minHeight is the bare text height, as
// resize() adds the vertical padding itself.
void HistoryServiceMsg::measure() {
    maxWidth = text_.maxWidth() + baseServicePadding.left() + baseServicePadding.right();
    minHeight = text_.minHeight();
    if (media_) {
        media_->measure(this);
    }
}

int HistoryServiceMsg::resize(int width) {
    const QMargins& m = historyServiceMargin;
    const QMargins& pad = baseServicePadding;
    const QMargins& q = historyMsgPadding;
    // Keeps at least one pixel between the paddings, so a history width of 0 still gives a
    // positive width to lay out in.
    const int avail = qMax(width - 2 * m.left(), pad.left() + pad.right() + 1);
    const int textWidth = qMax(avail - q.left() - q.right(), 0);
    // Breaking the text into lines is repeated only when the width changes; repeated resizes to
    // one width reuse the stored height.
    if (textWidth != cachedWidth_) {
        cachedWidth_ = textWidth;
        cachedHeight_ = text_.heightForWidth(textWidth);
    }
    // When the natural width fits, the text needs no wrapping and its natural height is used. This
    // reads maxWidth and minHeight, so measure() has to run first.
    height = (avail >= maxWidth ? minHeight : cachedHeight_) + m.bottom() + m.top() + pad.bottom() + pad.top();
    if (media_) {
        // The extra top margin is the gap between plate and media; plateHeight() subtracts the
        // same amount.
        height += media_->resize(qMin(media_->width, media_->maxWidth), this) + m.top();
    }
    return height;
}

int HistoryServiceMsg::bandWidth() const {
    return history()->width - 2 * historyServiceMargin.left();
}

// Undoes the sum made in resize(). With a height of 100, margins of 5 and 5 and media 40 high, the
// plate is 100 - 10 - (40 + 5) = 45. A change to either formula must be mirrored in the other.
int HistoryServiceMsg::plateHeight() const {
    int result = height - historyServiceMargin.top() - historyServiceMargin.bottom();
    if (media_) {
        result -= media_->height + historyServiceMargin.top();
    }
    return result;
}

void HistoryServiceMsg::draw(QPainter& p, quint32 selection) const {
    paintItemHighlight(p, this, history()->width);
    const QMargins& m = historyServiceMargin;
    const QMargins& pad = baseServicePadding;
    const int w = bandWidth();
    if (w <= 0) {
        return;
    }
    const int plate = plateHeight();
    const bool whole = selection == FullSelection;
    if (media_) {
        p.save();
        // Two top margins: one above the plate and one between plate and media. getState()
        // subtracts the same offsets before asking the media.
        p.translate((w - media_->maxWidth) / 2 + m.left(), plate + 2 * m.top());
        media_->draw(p, this, whole);
        p.restore();
    }
    // The plate shrinks to the natural width for short texts, while the text below is laid out
    // across the whole band; both are centred, so they coincide.
    const int plateWidth = qMin(w, maxWidth);
    const int plateX = m.left() + (w - plateWidth) / 2;
    const App::ChatBackground& background = App::chatBackground();
    App::paintRoundRect(p, plateX, m.top(), plateWidth, plate,
                        (whole ? background.serviceSelectColor : background.serviceColor).brush(),
                        whole ? HistoryCorners::ServiceSelected : HistoryCorners::Service);

    const int textLeft = m.left() + pad.left();
    const int textRight = m.left() + w - 1 - pad.right();
    const int textTop = m.top() + pad.top();
    const int textHeight = plate - pad.top() - pad.bottom();
    p.setFont(baseServiceFont->font);
    p.setPen(baseServiceColor.pen());
    setCurrentTextStyle(&historyServicePalette);
    // The start sits in the high 16 bits and the end in the low ones: 0x00030007 selects from 3 to
    // 7. A fully selected item shows it by the plate's colour, so the text gets the empty range 0
    // to 0.
    const quint16 from = whole ? 0 : quint16(selection >> 16);
    const quint16 to = whole ? 0 : quint16(selection & 0xFFFF);
    // Centres the text vertically in the plate; the floor of 0 stops text taller than its space
    // from rising above the top padding.
    const int top = textTop + qMax(0, (textHeight - text_.heightForWidth(textRight - textLeft + 1)) / 2);
    text_.paint(p, textLeft, top, textRight - textLeft + 1, kCentred, 0, -1, from, to);
    // The text style is shared state, so it is reset here to keep the service palette out of
    // whatever is painted next.
    setCurrentTextStyle(nullptr);
}

bool HistoryServiceMsg::hasPoint(int x, int y) const {
    const QMargins& m = historyServiceMargin;
    if (bandWidth() <= 0) {
        return false;
    }
    // Covers the full band rather than the narrower plate, and leaves the media out. With a
    // history 400 wide and a side margin of 10, x from 10 to 389 counts.
    return x >= m.left() && x < history()->width - m.left() && y >= m.top() && y < m.top() + plateHeight();
}

void HistoryServiceMsg::getState(TextLinkPtr& link, int& cursor, int x, int y) const {
    // Cleared before the early return, so a caller never keeps the link of an earlier point.
    link.reset();
    cursor = CursorNone;
    const int w = bandWidth();
    if (w < 1) {
        return;
    }
    const QMargins& m = historyServiceMargin;
    const QMargins& pad = baseServicePadding;
    const int plate = plateHeight();
    // QRect's corner points are inclusive, hence the - 1; the resulting width equals the one
    // draw() lays the text out in.
    const QRect area(QPoint(m.left() + pad.left(), m.top() + pad.top()),
                     QPoint(history()->width - pad.right() - m.left() - 1, m.top() + plate - pad.bottom() - 1));
    if (area.contains(x, y)) {
        const RichText::State state = text_.stateAt(x - area.left(), y - area.top(), area.width(), kCentred);
        link = state.link;
        cursor = state.inText ? CursorText : CursorNone;
    } else if (media_) {
        // Points on the plate's own padding arrive here too, so the media can be given a negative
        // y.
        media_->getState(link, cursor, x - (w - media_->maxWidth) / 2 - m.left(), y - 2 * m.top() - plate, this);
    }
}

void HistoryServiceMsg::getSymbol(quint16& symbol, bool& after, bool& upon, int x, int y) const {
    symbol = 0;
    after = false;
    upon = false;
    const int w = bandWidth();
    if (w <= 0) {
        return;
    }
    const QMargins& m = historyServiceMargin;
    const QMargins& pad = baseServicePadding;
    const RichText::Symbol found = text_.symbolAt(x - pad.left() - m.left(), y - m.top() - pad.top(),
                                                  w - pad.left() - pad.right(), kCentred);
    symbol = found.symbol;
    after = found.after;
    upon = found.upon;
}

quint32 HistoryServiceMsg::adjustSelection(quint16 from, quint16 to, int type) const {
    return text_.adjustSelection(from, to, type);
}

QString HistoryServiceMsg::selectedText(quint32 selection) const {
    const bool whole = selection == FullSelection;
    const int from = whole ? 0 : int(selection >> 16);
    // 0xFFFF is the largest end a 16-bit position can express, so it stands for the end of the
    // text.
    const int to = whole ? 0xFFFF : int(selection & 0xFFFF);
    return text_.exportText(from, to, 1);
}

QString HistoryServiceMsg::previewText() const {
    return text_.exportText(0, 0xFFFF, 0);
}

void HistoryServiceMsg::drawPreview(QPainter& p, const QRect& r, bool active, HistoryItem*& cachedFor,
                                    RichText& cache) const {
    setCurrentTextStyle(active ? &historyDialogPreviewPaletteActive : &historyDialogPreviewPalette);
    // The caller owns the cache, which is keyed by item pointer alone: a changed text of the same
    // item shows only after cachedFor is reset.
    if (cachedFor != this) {
        cachedFor = const_cast<HistoryServiceMsg*>(this);
        cache.setText(historyDialogsPreviewFont, previewText(), historyTextOptions().preview);
    }
    p.setFont(historyDialogsPreviewFont->font);
    p.setPen((active ? historyDialogsPreviewFgActive : historyDialogsPreviewFg).pen());
    // Whole lines only: a rectangle 40 high with a font height of 18 gives 2 lines.
    cache.paintElided(p, r.left(), r.top(), r.width(), r.height() / historyDialogsPreviewFont->height,
                      Qt::AlignLeft | Qt::AlignVCenter);
    setCurrentTextStyle(nullptr);
}

QString HistoryServiceMsg::notificationText() const {
    return cutNotificationText(text_.exportText(0, 0xFFFF, 1));
}

// The fresh id keeps two dividers for the same day distinct.
HistoryDateMsg::HistoryDateMsg(History* history, HistoryItemBlock* block, const QDate& day)
    : HistoryServiceMsg(history, block, newUuidString(), day.startOfDay(), historyDayLabel(day), nullptr,
                        QString()) {}

void HistoryDateMsg::getState(TextLinkPtr& link, int& cursor, int x, int y) const {
    // Goes straight to the base item, bypassing the service line's text hit test.
    HistoryItem::getState(link, cursor, x, y);
}

void HistoryDateMsg::getSymbol(quint16& symbol, bool& after, bool& upon, int x, int y) const {
    (void)x;
    (void)y;
    symbol = 0xFFFF;
    after = false;
    upon = false;
}

QString HistoryDateMsg::selectedText(quint32 selection) const {
    (void)selection;
    return QString();
}

// The message is dereferenced at once, so it must not be null.
HistoryTipsMsg::HistoryTipsMsg(History* history, HistoryItemBlock* block, Xmpp::Message* message)
    : HistoryServiceMsg(history, block, message->uniqueId(), messageDate(message->timestamp()),
                        Xmpp::tipsMessageText(message), nullptr, QString()) {}

void HistoryTipsMsg::getState(TextLinkPtr& link, int& cursor, int x, int y) const {
    HistoryItem::getState(link, cursor, x, y);
}

void HistoryTipsMsg::getSymbol(quint16& symbol, bool& after, bool& upon, int x, int y) const {
    (void)x;
    (void)y;
    symbol = 0xFFFF;
    after = false;
    upon = false;
}

QString HistoryTipsMsg::selectedText(quint32 selection) const {
    (void)selection;
    return QString();
}

HistoryUnreadBar::HistoryUnreadBar(History* history, HistoryItemBlock* block, int count, const QDateTime& date)
    : HistoryItem(history, block, QString(), date, QString()) {
    setCount(count);
    // Sets the natural size at construction; the qualified name makes plain that no override in a
    // derived class can run here.
    HistoryUnreadBar::measure();
}

// A count of 0 freezes the bar with its last text: after 3, 0 and 5 it still shows the text for 3.
void HistoryUnreadBar::setCount(int count) {
    if (count == 0) {
        frozen_ = true;
    }
    if (frozen_) {
        return;
    }
    text_ = lng_unread_bar(lt_count_tag, count);
}

void HistoryUnreadBar::measure() {
    maxWidth = historyMsgPadding.left() + historyMsgPadding.right() + 1;
    minHeight = int(historyUnreadBarHeight);
}

int HistoryUnreadBar::resize(int width) {
    (void)width;
    height = int(historyUnreadBarHeight);
    return height;
}

void HistoryUnreadBar::draw(QPainter& p, quint32 selection) const {
    (void)selection;
    const int w = history()->width;
    const int h = int(historyUnreadBarHeight);
    const int b = int(historyUnreadBarMargin);
    // With a height of 32 and a margin of 4, rows 0 to 3 stay unpainted, the background fills 4 to
    // 27 and the border 28 to 31.
    p.fillRect(0, b, w, h - 2 * b, historyUnreadBarBg.brush());
    p.fillRect(0, h - b, w, b, historyUnreadBarBorder.brush());
    p.setFont(historyUnreadBarFont->font);
    p.setPen(historyUnreadBarFg.pen());
    p.drawText(QRect(0, 0, w, h - b), int(kCentred), text_);
}

QString HistoryUnreadBar::selectedText(quint32 selection) const {
    (void)selection;
    return QString();
}

void HistoryUnreadBar::drawPreview(QPainter& p, const QRect& r, bool active, HistoryItem*& cachedFor,
                                   RichText& cache) const {
    (void)p;
    (void)r;
    (void)active;
    (void)cachedFor;
    (void)cache;
}

// Only the calendar day of the moment is used: 14:30 yields an item dated to the start of that
// day.
HistoryItem* createDateItem(History* history, HistoryItemBlock* block, const QDateTime& date) {
    return regItem(history->peerName(), new HistoryDateMsg(history, block, date.date()), false);
}
