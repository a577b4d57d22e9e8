#include "gui/link_button.h"

#include "core/text_measure.h"

#include <QPainter>

LinkButton::LinkButton(QWidget *parent, const QString &text, const LinkButtonStyle &st)
    : Button(parent), st_(st) {
    connect(this, &Button::stateChanged, this, &LinkButton::onStateChange);
    setCursor(Qt::PointingHandCursor);
    setText(text);
}

void LinkButton::setText(const QString &text) {
    text_ = text;
    if (!st_.font.isNull()) {
        resize(App::textWidth(text_, st_.font->font), st_.font->height);
    }
    update();
}

void LinkButton::onStateChange(int, ButtonStateChangeSource) {
    update();
}

void LinkButton::paintEvent(QPaintEvent *) {
    const int state = getState();
    const StyleFont &font = (state & StateOver) ? st_.overFont : st_.font;
    const StyleColor &color = (state & StateDown) ? st_.downColor : (state & StateOver) ? st_.overColor : st_.color;
    if (font.isNull() || color.isNull()) {
        return;
    }
    QPainter p(this);
    p.setFont(font->font);
    p.setPen(color.pen());
    p.drawText(0, font->ascent, text_);
}
