/*
 * Paints the rows of the department tree: departments with arrow, picture, name and count, people
 * and groups with photo and name, and status texts. Fixed parts are placed from the left and from
 * the right first, and the name gets the room between them. Rows of people hold no peer but look
 * it up by name at each paint, so a row whose peer is gone stays blank.
 */
#include "boxes/organization_nodes.h"

#include "app/media_setup.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/user.h"

#include <QPainter>
#include <QPainterPath>

const QString organizationStatusRowName = QStringLiteral("OrganizationInnerTipsSymbols");

namespace {

// Names from the directory are plain text: drawn as they stand, shortened
// to the room left. A text exactly as wide as its room is not shortened:
// the eliding measures in fractions of a pixel, which can come out wider
// than the whole-pixel width the room was made from.
void paintPlainText(QPainter &p, const StyleFont &font, const StyleColor &color, const QString &text, int left,
                    int right, int rowHeight) {
    // The parts drawn before may have used up the row's width; then there is nothing to draw in.
    const int room = right - left;
    if (room <= 0) {
        return;
    }
    p.setFont(font->font);
    p.setPen(color.pen());
    // Centres the line of text in the row. drawText() takes the baseline, so the ascent is added
    // below.
    const int top = (rowHeight - font->height) / 2;
    const bool fits = font->metrics.horizontalAdvance(text) <= room;
    p.drawText(left, top + font->ascent, fits ? text : font->metrics.elidedText(text, Qt::ElideRight, room));
}

void paintPhoto(QPainter &p, Xmpp::Peer *peer, int x, int rowHeight) {
    const int size = int(orgPhotoSize);
    const Xmpp::PeerImagePtr image = peer ? peer->currentAvatar() : Xmpp::PeerImagePtr();
    if (!image) {
        return;
    }
    // Loading starts when the row is painted, so rows that never come into view ask for no photo.
    if (!image->loaded()) {
        image->load();
    }
    p.drawPixmap(x, (rowHeight - size) / 2, image->circled(size, size));
}

}  // namespace

void OrganizationInnerOrgnization::paint(QPainter &p, int x, QSize size, bool chosen, bool searchMode) const {
    Q_UNUSED(chosen);
    Q_UNUSED(searchMode);
    const int arrow = int(orgArrowSize);
    const int arrowTop = (size.height() - arrow) / 2;
    // Subdepartments or a positive count alone are enough for an arrow, since either gives the
    // department something to show when opened.
    if (hasChildren || count > 0) {
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        if (spread) {
            const int legs = int(orgArrowOpenSize);
            // The right angle of the filled triangle, at its lower right, with the spare space
            // split evenly on both sides. An arrow box of 12 with legs of 8 puts it 10 from x and
            // 10 from arrowTop.
            const QPointF corner(x + arrow - (arrow - legs) / 2., arrowTop + arrow - (arrow - legs) / 2.);
            path.moveTo(corner);
            path.lineTo(corner.x(), corner.y() - legs);
            path.lineTo(corner.x() - legs, corner.y());
            path.closeSubpath();
            p.fillPath(path, baseRowTextColor.brush());
        } else {
            const qreal depth = orgArrowClosedDepth;
            // The closed arrow uses the full height of its box but only depth of its width, so it
            // is centred sideways. It is an outline, unlike the open one.
            const qreal left = x + (arrow - depth) / 2.;
            path.moveTo(left, arrowTop);
            path.lineTo(left + depth, arrowTop + arrow / 2.);
            path.lineTo(left, arrowTop + arrow);
            path.closeSubpath();
            p.setPen(baseRowDateColor.pen());
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    int left = x + arrow + int(orgRowSkip);
    // Without the picture left stays where it is, and the name moves into the picture's place.
    if (const QPixmap *icon = App::mediaPicture(App::MediaPicture::organization)) {
        const int side = int(orgPhotoSize);
        p.drawPixmap(QRect(left, (size.height() - side) / 2, side, side), *icon);
        left += side + int(orgRowSkip);
    }
    int right = size.width() - int(orgRowRight);
    if (count > 0) {
        const QString text = QString::number(count);
        p.setFont(baseRowDateFont->font);
        p.setPen(baseRowDateColor.pen());
        const int width = baseRowDateFont->metrics.horizontalAdvance(text);
        p.drawText(right - width, (size.height() - baseRowDateFont->height) / 2 + baseRowDateFont->ascent, text);
        // Moves the name's right limit to before the count, so that a long name is shortened
        // instead of running into it.
        right -= width + int(orgRowSkip);
    }
    paintPlainText(p, baseRowNameFont, baseRowNameColor, name, left, right, size.height());
}

void OrganizationInnerPeer::paint(QPainter &p, int x, QSize size, bool chosen, bool searchMode) const {
    Xmpp::Peer *shown = peer();
    if (!shown) {
        return;
    }
    if (chosen) {
        p.fillRect(0, 0, size.width(), size.height(), dialogsActiveBg.brush());
    }
    paintPhoto(p, shown, x, size.height());
    const int left = x + int(orgPhotoSize) + int(orgRowSkip);
    int right = size.width() - int(orgRowRight);
    Xmpp::User *user = shown->asUser();
    // A found user carries its department, which the tree already shows.
    if (searchMode && user && !user->department().isEmpty()) {
        const QString department = user->department();
        // The department gets at most half of the room, so the name keeps the rest. With 200 free,
        // a text 150 wide gets 100 and is shortened.
        const int width = qMin(baseRowDateFont->metrics.horizontalAdvance(department), (right - left) / 2);
        paintPlainText(p, baseRowDateFont, chosen ? dialogsActiveTextColor : baseRowDateColor, department,
                       right - width, right, size.height());
        right -= width + int(orgRowSkip);
    }
    // May be empty for either kind of peer; the drawing below then falls back on name().
    const QString name = user ? user->displayName() : shown->nickname();
    paintPlainText(p, baseRowNameFont, chosen ? dialogsActiveTextColor : baseRowNameColor,
                   name.isEmpty() ? shown->name() : name, left, right, size.height());
}

Xmpp::PublicGroup *OrganizationInnerGroup::group() const {
    // The cast gives null both for a missing peer and for a peer of another type.
    return dynamic_cast<Xmpp::PublicGroup *>(peer());
}

void OrganizationInnerTips::paint(QPainter &p, int x, QSize size, bool chosen, bool searchMode) const {
    Q_UNUSED(chosen);
    Q_UNUSED(searchMode);
    paintPlainText(p, baseRowDateFont, contactsActionColor, text, x, size.width() - int(orgRowRight), size.height());
}
