/*
 * Shows a shadowed panel of stacked buttons and fades it in and out. showStart and hideStart take
 * a picture of the widget and set the target opacity; paintEvent draws that picture while cache_
 * holds it, and the live panel otherwise. fadeStep drops the picture at the end and, after a
 * fade-out, hides the widget. hiding_ marks a fade-out under way, which showStart may turn round.
 */
#include "historyUI/dropdown.h"

#include "gui/iconed_button.h"
#include "gui/repaint_hidden.h"
#include "style/style_constants.h"

#include <QPaintEvent>
#include <QPainter>

Dropdown::Dropdown(QWidget* parent, const DropdownStyle& st)
    : KWidget(parent),
      st_(st),
      shadow_(st.shadow),
      opacity_(0.),
      fade_(new AnimationFuncOwned<Dropdown>(this, &Dropdown::fadeStep)) {
    resizeToContent();
    hide();
}

int Dropdown::shadowMargin() const {
    return shadow_.size();
}

QRect Dropdown::panelRect() const {
    const int margin = shadowMargin();
    return rect().marginsRemoved(QMargins(margin, margin, margin, margin));
}

IconedButton* Dropdown::addButton(IconedButton* button) {
    button->setParent(this);
    buttons_.push_back(button);
    connect(button, &IconedButton::clicked, this, &Dropdown::hideStart);
    button->show();
    resizeToContent();
    return button;
}

// Hidden buttons leave no gap, and the widest visible one sets the width for all. With shadow
// margin 10, border 1, content margins 5, style width 100 and two buttons of 120 by 30 and 90 by
// 30, both become 120 wide at x 16, and the widget is 152 by 92.
void Dropdown::resizeToContent() {
    const int margin = shadowMargin();
    const int border = int(st_.border);
    int width = int(st_.width);
    for (IconedButton* button : buttons_) {
        if (!button->isHidden()) {
            width = qMax(width, button->width());
        }
    }
    int y = margin + border + st_.contentMargins.top();
    const int x = margin + border + st_.contentMargins.left();
    for (IconedButton* button : buttons_) {
        if (button->isHidden()) {
            continue;
        }
        button->setGeometry(x, y, width, button->height());
        y += button->height();
    }
    resize(x + width + st_.contentMargins.right() + border + margin,
           y + st_.contentMargins.bottom() + border + margin);
}

void Dropdown::showStart() {
    if (!isHidden() && !hiding_) {
        return;
    }
    hiding_ = false;
    if (isHidden()) {
        opacity_ = anim::fvalue(0.);
        // Drawn once hidden, so the fade starts from a complete picture.
        psForceRepaintHidden(this);
        cache_ = grabWidget(this);
        show();
        // Reached when a fade-out is turned round: opacity_ is not reset to zero, and a picture
        // still held is used again.
        raise();
    } else if (cache_.isNull()) {
        cache_ = grabWidget(this);
    }
    opacity_.start(1.);
    startFade();
}

void Dropdown::hideStart() {
    if (isHidden() || hiding_) {
        return;
    }
    hiding_ = true;
    if (cache_.isNull()) {
        cache_ = grabWidget(this);
    }
    opacity_.start(0.);
    // Sent before the fade starts, as startFade may hide the widget within the call when there is
    // no animation manager.
    emit hidingStarted();
    startFade();
}

void Dropdown::hideFast() {
    if (fade_.animating()) {
        animationStop(&fade_);
    }
    // Read before the state is reset: a panel already fading out has announced its hiding in
    // hideStart, and a second signal would repeat it.
    const bool wasShown = !isHidden() && !hiding_;
    hiding_ = false;
    opacity_ = anim::fvalue(0.);
    cache_ = QPixmap();
    hide();
    if (wasShown) {
        emit hidingStarted();
    }
}

bool Dropdown::overlaps(const QRect& globalRect) const {
    if (isHidden() || hiding_ || !parentWidget()) {
        return false;
    }
    const QRect panel = panelRect().translated(mapToGlobal(QPoint(0, 0)));
    return panel.intersects(globalRect);
}

void Dropdown::startFade() {
    if (animationManager()) {
        animationStart(&fade_);
    } else {
        // Nothing would step the fade: it ends at once.
        fadeStep(st_.duration);
    }
}

bool Dropdown::fadeStep(double ms) {
    const bool running = stepValues(ms, st_.duration, easeLinear, opacity_);
    if (!running) {
        cache_ = QPixmap();
        if (hiding_) {
            hiding_ = false;
            hide();
        }
    }
    update();
    return running;
}

void Dropdown::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (!cache_.isNull()) {
        p.setOpacity(opacity_.current);
        p.drawPixmap(0, 0, cache_);
        return;
    }
    p.setClipRect(e->rect());
    const QRect panel = panelRect();
    shadow_.paint(p, panel, int(st_.shadowShift), SpriteShadow::All);
    const int border = int(st_.border);
    if (border > 0) {
        const QRect inner = panel.marginsRemoved(QMargins(border, border, border, border));
        p.fillRect(QRect(panel.x(), panel.y(), panel.width(), border), st_.borderColor.brush());
        // QRect::bottom() is the last row inside, hence the one added: a panel of height 50 at y 0
        // with border 2 has its inner bottom at 47, and this strip covers rows 48 and 49.
        p.fillRect(QRect(panel.x(), inner.bottom() + 1, panel.width(), border), st_.borderColor.brush());
        p.fillRect(QRect(panel.x(), inner.y(), border, inner.height()), st_.borderColor.brush());
        p.fillRect(QRect(inner.right() + 1, inner.y(), border, inner.height()), st_.borderColor.brush());
        p.fillRect(inner, windowBg.brush());
    } else {
        p.fillRect(panel, windowBg.brush());
    }
}
