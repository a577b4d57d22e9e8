/*
 * Turns mouse events into hover, press and disabled bits and paints two kinds of button from them.
 * Changes made through setBit announce the previous bits by stateChanged, which the text button
 * uses to repaint. A click needs a press followed by a release while still hovered, so dragging
 * off the button cancels it.
 */
#include "browser/browser_buttons.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "browser/browser_style.h"

Button::Button(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

// Setting a bit that is already set changes nothing and emits nothing.
void Button::setBit(int bit, bool on) {
    const int old = stateBits;
    stateBits = on ? (stateBits | bit) : (stateBits & ~bit);
    if (stateBits != old) {
        emit stateChanged(old);
    }
}

void Button::setHovered(bool hovered) {
    setBit(Hovered, hovered);
}

void Button::setStateDisabled(bool disabled) {
    setBit(Disabled, disabled);
}

void Button::resetState() {
    const int old = stateBits;
    stateBits = 0;
    // Unlike setBit, this emits even when no bit was set.
    emit stateChanged(old);
}

void Button::mousePressEvent(QMouseEvent* event) {
    if (!anyButton && !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    // A press may come without an enter event; unless hover is set here, the release would not
    // count as a click.
    if (!(stateBits & Hovered)) {
        enterEvent(event);
    }
    if (stateBits & Pressed) {
        return;
    }
    setBit(Pressed, true);
    event->accept();
}

void Button::mouseReleaseEvent(QMouseEvent* event) {
    if (!(stateBits & Pressed)) {
        return;
    }
    const int old = stateBits;
    // Pressed is cleared before clicked goes out, so a handler sees the button released, and
    // before leaveEvent, which does nothing while it is set.
    setBit(Pressed, false);
    if (old & Hovered) {
        modifiers = event->modifiers();
        emit clicked();
    } else {
        leaveEvent(event);
    }
}

void Button::mouseMoveEvent(QMouseEvent* event) {
    // Qt keeps sending moves to the pressed widget outside its bounds, so hover has to be tested
    // against the rectangle.
    setHovered(rect().contains(event->pos()));
}

void Button::enterEvent(QEvent* event) {
    setHovered(true);
    setMouseTracking(true);
    QWidget::enterEvent(event);
}

void Button::leaveEvent(QEvent* event) {
    if (stateBits & Pressed) {
        return;
    }
    setHovered(false);
    setMouseTracking(false);
    QWidget::leaveEvent(event);
}

ImageButton::ImageButton(QWidget* parent, const QPixmap& pixmap) : Button(parent) {
    setCursor(Qt::PointingHandCursor);
    setPixmap(pixmap);
}

ImageButton::ImageButton(QWidget* parent) : Button(parent) {
    setCursor(Qt::PointingHandCursor);
}

void ImageButton::setPixmap(const QPixmap& pixmap) {
    picture = pixmap.copy();
    picture.setDevicePixelRatio(pixmap.devicePixelRatio());
    const double ratio = picture.devicePixelRatio();
    // The widget is sized in logical pixels: a picture 25 pixels wide at ratio 1.5 gives 16.67,
    // rounded to 17.
    resize(int(std::lround(picture.width() / ratio)), int(std::lround(picture.height() / ratio)));
}

void ImageButton::setOpacity(double value) {
    opacity = value;
    update();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, picture);
}

TextButton::TextButton(QWidget* parent, const QString& text, const QFont& textFont, const QColor& textColor)
    : Button(parent),
      label(text),
      color(textColor),
      hoverColor(textColor),
      font(textFont),
      hoverFont(textFont),
      metrics(textFont) {
    textWidth = metrics.horizontalAdvance(label);
    textHeight = metrics.height();
    setCursor(Qt::PointingHandCursor);
    resize(textWidth + BrowserStyle::scaled(10), textHeight + BrowserStyle::scaled(10));
    connect(this, &Button::stateChanged, this, &TextButton::onStateChanged);
}

void TextButton::onStateChanged(int) {
    update();
}

void TextButton::paintEvent(QPaintEvent*) {
    // Hovering shifts the text down by one pixel, besides switching to the hover font and colour.
    const int h = (state() & Hovered) ? 1 : 0;
    const int x = (width() - textWidth) / 2;
    const int y = (height() - textHeight) / 2 + h;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(h ? hoverFont : font);
    painter.setPen(h ? hoverColor : color);
    painter.drawText(x, y + metrics.ascent(), label);
}
