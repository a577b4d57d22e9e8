/*
 * Holds the geometry and painting that the media kinds share, so that their bubbles, name lines,
 * file rows and side buttons look alike. Most functions are stateless and work from the parent
 * item and the sizes passed in; the button widths are the one thing kept between calls. Painting
 * and hit testing use the same helpers, nameHeight() for the name line and sideButtonRect() for
 * the button, and a change to either moves both what is seen and what reacts.
 */
#include "history/media_common.h"

#include "history/history_item.h"
#include "history/history_style.h"
#include "history/message_links.h"
#include "gui/image.h"
#include "gui/text/text_style.h"
#include "lang/langtext.h"
#include "painting/round_rect.h"
#include "painting/scaled.h"
#include "style/style_constants.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"

#include <QPainter>

namespace MediaCommon {
namespace {

int px(int value) {
    return App::scaled(value);
}

// Unscaled distances: each use passes them through px().
constexpr int kNameTop = 7;
constexpr int kNameSides = 14;

int labelWidth(int key) {
    return historyFileButton.font->metrics.horizontalAdvance(langText(key));
}

// The initializers measure the labels as soon as an object is made, so one may be created only
// when the language texts and the button font are ready.
struct ButtonWidths {
    int download = labelWidth(lng_media_download);
    int openWith = labelWidth(lng_media_open_with);
    int cancel = labelWidth(lng_media_cancel);
    int button = 0;
};

// Measured once, by the first file-like media that asks.
const ButtonWidths& buttonWidths() {
    static const ButtonWidths widths = [] {
        ButtonWidths measured;
        const int styled = int(historyFileButton.width);
        const int widest = qMax(measured.download, qMax(measured.openWith, measured.cancel));
        // A style width of zero or less is padding around the widest label: with labels of 70, 64
        // and 45 and a style width of -20 the button is 70 + 20 = 90 wide.
        measured.button = styled > 0 ? styled : widest - styled;
        return measured;
    }();
    return widths;
}

}  // namespace

// An item that is null or has no message counts as received.
bool isOutgoing(const HistoryItem* parent) {
    return parent && parent->message() && parent->message()->dir() == Xmpp::Message::Send;
}

// True implies a parent that is not null, so callers may use its quote without another check.
bool quotes(const HistoryItem* parent) {
    return parent && parent->message() && parent->message()->replyInfo();
}

void paintBubble(QPainter& p, const QRect& r, bool outgoing, bool selected) {
    const QBrush shadow = (outgoing ? (selected ? historyMsgOutShadowSelected : historyMsgOutShadow)
                                    : (selected ? historyMsgInShadowSelected : historyMsgInShadow))
                              .brush();
    const StyleColor& fill = outgoing ? (selected ? historyMsgOutBgSelected : historyMsgOutBg)
                                      : (selected ? historyMsgInBgSelected : historyMsgInBg);
    // The corner set follows the same two flags as the fill and the shadow; the three have to be
    // changed together.
    const int corners = outgoing ? (selected ? HistoryCorners::OutSelected : HistoryCorners::Out)
                                 : (selected ? HistoryCorners::InSelected : HistoryCorners::In);
    // The shadow is passed by address, so the brush has to be a local that outlives the call.
    App::paintRoundRect(p, r.x(), r.y(), r.width(), r.height(), fill.brush(), corners, &shadow);
}

void paintSelectionOverlay(QPainter& p, const QRect& box) {
    App::paintRoundRect(p, box.x(), box.y(), box.width(), box.height(),
                        currentTextStyle().selectOverlayColor.brush(), HistoryCorners::SelectOverlay);
}

bool showsName(const HistoryItem* parent) {
    return parent && !isOutgoing(parent) && parent->showsSenderName();
}

int nameHeight(const HistoryItem* parent) {
    // The gap above the text is included: at scale 1 a font 15 high gives 22, and the text painted
    // at 7 ends exactly there.
    return showsName(parent) ? historyMsgNameFont->height + px(kNameTop) : 0;
}

void paintName(QPainter& p, const HistoryItem* parent, int left, int width) {
    if (!showsName(parent)) {
        return;
    }
    p.setPen(historyMsgNameFg.pen());
    parent->senderNameText().paintElided(p, left, px(kNameTop), width - px(kNameSides), 1);
}

TextLinkPtr nameLinkAt(const HistoryItem* parent, int left, int width, int x, int y) {
    if (!showsName(parent) || !parent->sender()) {
        return nullptr;
    }
    const int natural = parent->senderNameText().maxWidth();
    // The link covers the text and not the whole line. At scale 1 with left 13 and width 200, a
    // name 60 wide reacts from 13 to 72, and one 300 wide up to 185.
    if (x >= left && x < left + natural && x < width - px(kNameSides) && y >= px(kNameTop) && y < nameHeight(parent)) {
        return std::make_shared<PeerTextLink>(parent->sender()->name());
    }
    return nullptr;
}

void paintFileTexts(QPainter& p, const HistoryItem* parent, int left, int iconTop, int rowWidth, const QString& title,
                    const QString& status, bool outgoing, bool selected, int nameWidth) {
    const int gap = px(7);
    const int room = rowWidth - gap - left;
    const StyleFont& titleFont = historyFileNameFont;
    p.setFont(titleFont->font);
    p.setPen(historyFileNameFg.pen());
    // With a row of 300 and texts starting at 60, the room at scale 1 is 233: a nameWidth of 250
    // gets the title elided, one of 200 does not. The default nameWidth of 0 leaves it whole
    // unless the room is negative.
    const QString shown = room < nameWidth ? titleFont->metrics.elidedText(title, Qt::ElideRight, room) : title;
    p.drawText(left, iconTop + px(3) + titleFont->ascent, shown);

    const StyleFont& font = historyFileStatusFont;
    // Counted up from the icon's bottom edge: for an icon 40 high at 13 and a font 13 high, at
    // scale 1, it is 13 + 40 - 3 - 13 = 37.
    const int statusTop = iconTop + historyFileInIcon.shownHeight() - px(3) - font->height;
    p.setFont(font->font);
    p.setPen((outgoing ? (selected ? historyFileStatusOutFgSelected : historyFileStatusOutFg)
                       : (selected ? historyFileStatusInFgSelected : historyFileStatusInFg))
                 .pen());
    p.drawText(left, statusTop + font->ascent, status);
    if (outgoing || !parent || !parent->message() || parent->message()->mediaIsRead()) {
        return;
    }
    const int statusWidth = font->metrics.horizontalAdvance(status);
    const int dot = int(historyFileUnreadSize);
    // A dot that does not fit whole after the status is left out.
    if (statusWidth + int(historyFileUnreadSkip) + dot > room) {
        return;
    }
    // The brush, pen and antialiasing set for the dot must not leak into what the caller paints
    // next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(historyFileUnreadFg.brush());
    p.drawEllipse(left + statusWidth + int(historyFileUnreadSkip), statusTop + (font->height - dot) / 2, dot, dot);
    p.restore();
}

int thumbWidth(const Image* thumb) {
    if (!thumb || thumb == blankImage() || thumb->width() <= 0 || thumb->height() <= 0) {
        return 0;
    }
    const int side = historyFileInIcon.shownWidth();
    // A tall or square picture takes the square of the icon; a wide one keeps its proportions, so
    // 320 by 180 at an icon side of 40 gives 320 * 40 / 180 = 71.
    if (thumb->height() >= thumb->width()) {
        return side;
    }
    // The sides are the sender's word until the thumbnail is read, and the
    // row shows only the middle of a wide one: scaled no wider than the
    // widest picture of a chat, in 64 bits.
    return int(qMin<qint64>(qint64(thumb->width()) * side / thumb->height(), int(historyPhotoMaxSize)));
}

int sideButtonWidth() {
    return buttonWidths().button;
}

QRect sideButtonRect(int w, int h, int nameHeight) {
    const int height = int(historyFileButton.height);
    const int width = sideButtonWidth();
    // Centred in what is left below the name line: for h 100, a button 30 high and a name line of
    // 22 the top is 24 + 22 = 46, with 24 free on both sides.
    return QRect(w - width, (h - height - nameHeight) / 2 + nameHeight, width, height);
}

void paintSideButton(QPainter& p, const QRect& r, const TextLinkPtr& link, SideLabel label, bool selected) {
    const TextLinkPtr& hovered = hoveredTextLink();
    const TextLinkPtr& pressed = pressedTextLink();
    // Links are compared as pointers, so the caller has to pass the very object its hit test hands
    // out. While another link is held down, this button does not light up.
    const bool over = hovered == link && (!pressed || pressed == link);
    const bool down = hovered == link && pressed == link;
    const StyleColor& fill = selected ? historyMsgInBgSelected : (over ? historyFileButton.overBgColor
                                                                        : historyFileButton.bgColor);
    const QBrush shadow = (selected ? historyMsgInShadowSelected : historyMsgInShadow).brush();
    App::paintRoundRect(p, r.x(), r.y(), r.width(), r.height(), fill.brush(),
                        selected ? HistoryCorners::InSelected : (over ? HistoryCorners::ButtonOver : HistoryCorners::In),
                        &shadow);
    const ButtonWidths& widths = buttonWidths();
    // Both arrays are indexed by SideLabel and have to keep its order.
    const int keys[] = {lng_media_download, lng_media_open_with, lng_media_cancel};
    const int labelWidths[] = {widths.download, widths.openWith, widths.cancel};
    const StyleFont& font = over ? historyFileButton.overFont : historyFileButton.font;
    p.setFont(font->font);
    p.setPen((over ? historyFileButton.overColor : historyFileButton.color).pen());
    const int top = int(down ? historyFileButton.downTextTop : historyFileButton.textTop);
    p.drawText(r.x() + (r.width() - labelWidths[label]) / 2, r.y() + top + font->ascent, langText(keys[label]));
}

}  // namespace MediaCommon
