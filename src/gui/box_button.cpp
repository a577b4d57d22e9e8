/*
 * Sizes a text button from its style and fades its hover look. A new text or style runs measure
 * and then updateSize, which may shorten the text and measure again. State changes retarget two
 * animated values that paintEvent reads.
 */
#include "gui/box_button.h"

#include "core/text_measure.h"
#include "painting/round_rect.h"

#include <QPainter>

BoxButton::BoxButton(QWidget *parent, const QString &text, const BoxButtonStyle &st)
    : Button(parent), text_(text), fullText_(text), st_(st), textAnim_(st.textFg),
      animation_(new AnimationFuncOwned<BoxButton>(this, &BoxButton::animStep)) {
    measure();
    updateSize();
    connect(this, &Button::stateChanged, this, &BoxButton::onStateChange);
    setCursor(Qt::PointingHandCursor);
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BoxButton::~BoxButton() = default;

void BoxButton::measure() {
    textWidth_ = st_.font.isNull() ? 0 : App::textWidth(text_, st_.font->font);
}

void BoxButton::setText(const QString &text) {
    if (text == text_) {
        return;
    }
    text_ = fullText_ = text;
    measure();
    updateSize();
}

void BoxButton::setStyle(const BoxButtonStyle &st) {
    st_ = st;
    measure();
    updateSize();
}

void BoxButton::updateSize() {
    int w = 0;
    // A width of zero or less means the text's width plus that margin: text 80 with width -40
    // gives 120.
    if (st_.width <= 0) {
        w = int(textWidth_ - st_.width);
    } else {
        const double pad = st_.height - (st_.font.isNull() ? 0 : st_.font->height);
        if (textWidth_ + pad > st_.width && !st_.font.isNull()) {
            // With width 100, height 36 and font height 16 the pad is 20, so a text of 90 is cut
            // to fit 80. Cutting starts from the full text, not from an earlier shortened one.
            text_ = st_.font->metrics.elidedText(fullText_, Qt::ElideRight, qMax(1, int(st_.width - pad)));
            measure();
        }
        w = int(st_.width);
    }
    resize(w, int(st_.height));
}

void BoxButton::onStateChange(int, ButtonStateChangeSource source) {
    const bool over = getState() & StateOver;
    overAnim_.start(over ? 1. : 0.);
    textAnim_.start((over ? st_.textFgOver : st_.textFg).color());
    if (source == ButtonStateChangeSource::ByHover) {
        animationStart(&animation_);
    } else {
        // Changes other than hover jump to the end; the stop comes first so no later tick steps
        // the values.
        animationStop(&animation_);
        overAnim_.finish();
        textAnim_.finish();
        update();
    }
}

bool BoxButton::animStep(double ms) {
    const bool running = stepValues(ms, st_.duration, easeLinear, overAnim_, textAnim_);
    update();
    return running;
}

void BoxButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), st_.textBg.brush());
    if (overAnim_.current > 0) {
        p.setOpacity(overAnim_.current);
        App::paintRoundRectColor(p, 0, 0, width(), height(), st_.textBgOver);
        p.setOpacity(1);
        p.setPen(textAnim_.current());
    } else {
        // With no hover showing, the pen comes from the style itself, not from the animated
        // colour.
        p.setPen(st_.textFg.pen());
    }
    if (st_.font.isNull()) {
        return;
    }
    p.setFont(st_.font->font);
    p.drawText((width() - textWidth_) / 2, int(st_.font->ascent + st_.textTop), text_);
}
