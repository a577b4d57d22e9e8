#include "gui/flat_button.h"

#include "core/text_measure.h"
#include "gui/gui_media.h"
#include "style/style_aliases.h"

#include <QPainter>

double buttonWidthFor(double w, int textWidth, double height, int fontHeight) {
    if (w < 0) {
        return textWidth - w;
    }
    if (w == 0) {
        return textWidth + height - fontHeight;
    }
    return w;
}

FlatButton::FlatButton(QWidget *parent, const QString &text, const FlatButtonStyle &st)
    : Button(parent), text_(text), st_(st), bgAnim_(st.bgColor), textAnim_(st.color),
      textOption_(Qt::AlignHCenter | Qt::AlignTop), initialWidth_(int(st.width)) {
    resizeToText();
    connect(this, &Button::stateChanged, this, &FlatButton::onStateChange);
    setCursor(Qt::CursorShape(st_.cursor));
}

FlatButton::~FlatButton() {
    animationStop(this);
}

int FlatButton::textWidth() const {
    return st_.font.isNull() ? 0 : App::textWidth(text_, st_.font->font);
}

void FlatButton::setText(const QString &text) {
    text_ = text;
    update();
    resizeToText();
}

void FlatButton::resizeToText() {
    const int fontHeight = st_.font.isNull() ? 0 : st_.font->height;
    if (initialWidth_ <= 0) {
        st_.width = buttonWidthFor(initialWidth_, textWidth(), st_.height, fontHeight);
    }
    resize(int(st_.width), int(st_.height));
}

void FlatButton::setWidth(int width) {
    const int fontHeight = st_.font.isNull() ? 0 : st_.font->height;
    st_.width = buttonWidthFor(width, textWidth(), st_.height, fontHeight);
    resize(int(st_.width), height());
}

void FlatButton::setAutoFontSize(int padding, const QString &text) {
    autoFontPadding_ = padding;
    if (padding) {
        autoFontText_ = text;
        fitFont();
    } else {
        autoFontText_.clear();
        autoFont_ = StyleFont();
    }
    update();
}

void FlatButton::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void FlatButton::setTextMargins(const QMargins &margins) {
    textMargins_ = margins;
    update();
}

void FlatButton::fitFont() {
    if (!autoFontPadding_ || st_.font.isNull()) {
        return;
    }
    autoFont_ = st_.font;
    for (int size = st_.font->size; size >= minFittedFontSize; --size) {
        autoFont_ = StyleFont(size, st_.font->flags, st_.font->family);
        if (App::textWidth(autoFontText_, autoFont_->font) + 2 * autoFontPadding_ <= width()) {
            break;
        }
    }
}

void FlatButton::resizeEvent(QResizeEvent *e) {
    fitFont();
    Button::resizeEvent(e);
}

void FlatButton::onStateChange(int oldState, ButtonStateChangeSource source) {
    Q_UNUSED(oldState);
    const int state = getState();
    const bool over = state & StateOver, down = state & StateDown;
    bgAnim_.start((over ? (down ? st_.downBgColor : st_.overBgColor) : st_.bgColor).color());
    textAnim_.start((over ? (down ? st_.downColor : st_.overColor) : st_.color).color());
    if (source == ButtonStateChangeSource::ByHover) {
        animationStart(this);
    } else {
        animationStop(this);
        bgAnim_.finish();
        textAnim_.finish();
        update();
    }
}

bool FlatButton::step(double ms) {
    const bool running = stepValues(ms, st_.duration, easeLinear, bgAnim_, textAnim_);
    update();
    return running;
}

void FlatButton::paintButton(QPainter &p, const QPixmap *background) {
    const int state = getState();
    const bool over = state & StateOver, down = state & StateDown;
    p.setOpacity(opacity_);
    const int stripTop = int(height() - st_.height);
    const int stripHeight = int(st_.height);
    if (!background) {
        p.fillRect(0, stripTop, width(), stripHeight, bgAnim_.current());
    } else if (!background->isNull()) {
        const int f = retinaMode ? 2 : 1;
        p.drawPixmap(0, (height() - background->height() / f) / 2, *background);
    }
    if (text_.isEmpty()) {
        return;
    }
    const StyleFont &font = !autoFont_.isNull() ? autoFont_ : (over ? st_.overFont : st_.font);
    if (font.isNull()) {
        return;
    }
    p.setFont(font->font);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(textAnim_.current());
    int top = int((over && down) ? st_.downTextTop : over ? st_.overTextTop : st_.textTop);
    if (!autoFont_.isNull() && !st_.font.isNull()) {
        top += (st_.font->height - autoFont_->height) / 2;
    }
    const int stripBottom = stripTop + stripHeight - 1;
    p.drawText(QRectF(textMargins_.left(), top, width() - textMargins_.left(), stripBottom - top + 1), text_,
               textOption_);
}

void FlatButton::paintEvent(QPaintEvent *e) {
    Q_UNUSED(e);
    QPainter p(this);
    paintButton(p, nullptr);
}

RadioVoteTypeBtn::RadioVoteTypeBtn(QWidget *parent, const QString &text)
    : FlatButton(parent, text, voteTypeButtonStyle) {}

void RadioVoteTypeBtn::setChecked(bool checked) {
    checked_ = checked;
    update();
}

void RadioVoteTypeBtn::paintEvent(QPaintEvent *e) {
    FlatButton::paintEvent(e);
    const QPixmap &selected = guiMedia().voteTypeSelected;
    const QPixmap &picture = checked_ ? selected : guiMedia().voteTypeUnselected;
    if (picture.isNull()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = selected.width() / (retinaMode ? 2 : 1);
    p.drawPixmap(QRect(0, (height() - side) / 2, side, side), picture);
}

PellidoraBGBtn::PellidoraBGBtn(QWidget *parent, const QString &text, const FlatButtonStyle &st,
                               const QPixmap &background)
    : FlatButton(parent, text, st), background_(background) {}

void PellidoraBGBtn::paintEvent(QPaintEvent *e) {
    Q_UNUSED(e);
    QPainter p(this);
    paintButton(p, &background_);
}
