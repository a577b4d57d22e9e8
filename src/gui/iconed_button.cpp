/*
 * Draws a button from a background, a text and an icon whose look follows the button's state. A
 * state change sets new targets for the animated opacity and colour; after a hover step() moves
 * them frame by frame, other changes jump to the end, and each change of value asks for a repaint.
 * The masked variant reuses all of this and replaces just the painting.
 */
#include "gui/iconed_button.h"

#include "core/text_measure.h"
#include "gui/flat_button.h"
#include "gui/gui_media.h"
#include "style/style_aliases.h"

#include <QPaintEvent>
#include <QPainter>

IconedButton::IconedButton(QWidget *parent, const IconButtonStyle &st, const QString &text)
    : IconedButton(parent, st, QPixmap(), text) {}

IconedButton::IconedButton(QWidget *parent, const IconButtonStyle &st, const QPixmap &pixmap, const QString &text)
    : Button(parent), text_(text), st_(st), opacityAnim_(st.opacity), bgAnim_(st.bgColor), pixmap_(pixmap) {
    // A style without a font, or an empty text, counts as width 0, and the null font is not
    // dereferenced.
    const int textWidth = (st_.font.isNull() || text_.isEmpty()) ? 0 : App::textWidth(text_, st_.font->font);
    width_ = int(buttonWidthFor(st_.width, textWidth, st_.height, st_.font.isNull() ? 0 : st_.font->height));
    resize(width_, int(st_.height));
    connect(this, &Button::stateChanged, this, &IconedButton::onStateChange);
    setCursor(Qt::CursorShape(st_.cursor));
}

IconedButton::~IconedButton() {
    animationStop(this);
}

void IconedButton::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void IconedButton::finishAnimations() {
    opacityAnim_.finish();
    bgAnim_.finish();
    update();
}

void IconedButton::onStateChange(int, ButtonStateChangeSource source) {
    // A pressed button takes the same colours as a hovered one; what sets it apart is the icon and
    // the positions chosen from StateDown.
    const bool active = getState() & (StateOver | StateDown);
    opacityAnim_.start(active ? st_.overOpacity : st_.opacity);
    bgAnim_.start((active ? st_.overBgColor : st_.bgColor).color());
    if (source == ButtonStateChangeSource::ByHover) {
        animationStart(this);
    } else {
        // Stopping comes first, so no further step runs for this button once both values have
        // finished.
        animationStop(this);
        finishAnimations();
    }
}

bool IconedButton::step(double ms) {
    // A duration of 1 ms or less never interpolates.
    const bool running = stepValues(ms, st_.duration > 1 ? st_.duration : 0., easeLinear, opacityAnim_, bgAnim_);
    update();
    return running;
}

const SpriteRect &IconedButton::stateIcon() const {
    return (getState() & StateDown) ? st_.downIcon : st_.icon;
}

QPoint IconedButton::stateIconPos() const {
    return (getState() & StateDown) ? st_.downIconPos : st_.iconPos;
}

void IconedButton::paintText(QPainter &p, const QColor &color) {
    if (text_.isEmpty() || st_.font.isNull()) {
        return;
    }
    p.setFont(st_.font->font);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color);
    const QPoint pos = (getState() & StateDown) ? st_.downTextPos : st_.textPos;
    // drawText() takes the baseline, while the style gives the top of the text: a top of 10 with
    // an ascent of 12 draws at 22.
    p.drawText(pos.x(), pos.y() + st_.font->ascent, text_);
}

void IconedButton::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    p.setOpacity(opacity_);
    p.fillRect(e->rect(), bgAnim_.current());
    // The two opacities multiply, so 0.5 in the animation and 0.8 from setOpacity() give 0.4 for
    // text and icon. The background above takes setOpacity() alone.
    p.setOpacity(opacityAnim_.current * opacity_);
    if (!st_.color.isNull()) {
        paintText(p, st_.color.color());
    }
    const SpriteRect &icon = stateIcon();
    if (!icon.width()) {
        return;
    }
    const QPoint pos = stateIconPos();
    if (pixmap_.isNull()) {
        p.drawPixmap(pos, guiMedia().sprite, icon);
    } else {
        // A given picture uses just the x of the icon position and is centred vertically. In a
        // button 40 high, a picture of 48 device pixels at ratio 2 starts at (40 - 24) / 2 = 8.
        const int f = retinaMode ? 2 : 1;
        p.drawPixmap(pos.x(), (height() - pixmap_.height() / f) / 2, pixmap_);
    }
}

MaskedButton::MaskedButton(QWidget *parent, const IconButtonStyle &st, const QString &text)
    : IconedButton(parent, st, text) {}

void MaskedButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setOpacity(currentOpacity() * opacity());
    paintText(p, bgAnim().current());
    const SpriteRect &icon = stateIcon();
    // Sprite rectangles count device pixels but fillRect() takes logical ones, hence the division.
    const QSize size(icon.width() / intRetinaFactor, icon.height() / intRetinaFactor);
    if (!size.width()) {
        return;
    }
    const QPoint pos = stateIconPos();
    // The fill must come before the sprite, whose opaque parts then cover it. Outside the icon and
    // the text nothing is painted.
    p.fillRect(QRect(pos, size), bgAnim().current());
    p.drawPixmap(pos, guiMedia().sprite, icon);
}
