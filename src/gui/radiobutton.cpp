#include "gui/radiobutton.h"

#include "core/text_measure.h"
#include "gui/painter_text.h"
#include "style/style_aliases.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

QMap<QString, RadiobuttonGroup *> &radiobuttonGroups() {
    static QMap<QString, RadiobuttonGroup *> groups;
    return groups;
}

} // namespace

Radiobutton::Radiobutton(QWidget *parent, const QString &group, int value, const QString &text, bool checked)
    : Button(parent), st_(&defaultRadiobuttonStyle), checkAnim_(checked ? 1. : 0.),
      overAnimation_(new AnimationFuncOwned<Radiobutton>(this, &Radiobutton::overStep)),
      checkAnimation_(new AnimationFuncOwned<Radiobutton>(this, &Radiobutton::checkStep)), text_(text),
      fullText_(text), checked_(checked), value_(value) {
    const bool hasFont = !st_->font.isNull();
    textWidth_ = hasFont ? App::textWidth(text_, st_->font->font) : 0;
    auto &groups = radiobuttonGroups();
    auto found = groups.find(group);
    if (found == groups.end()) {
        found = groups.insert(group, new RadiobuttonGroup{{}, group, 0});
    }
    group_ = *found;

    const int diameter = int(st_->diameter);
    if (st_->width <= 0) {
        resize(int(textWidth_ - st_->width), int(st_->height));
    } else {
        const int x = st_->textPosition.x();
        if (textWidth_ + x + (x - diameter) > st_->width && hasFont) {
            text_ = st_->font->metrics.elidedText(fullText_, Qt::ElideRight,
                                                  qMax(1, int(st_->width - (x + (x - diameter)))));
            textWidth_ = App::textWidth(text_, st_->font->font);
        }
        resize(int(st_->width), int(st_->height));
    }
    checkRect_ = QRect(0, 0, diameter, diameter);

    connect(this, &Button::clicked, this, &Radiobutton::onClicked);
    connect(this, &Button::stateChanged, this, &Radiobutton::onStateChange);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    group_->buttons.insert(this, true);
    if (checked_) {
        updateGroup();
    }
}

Radiobutton::~Radiobutton() {
    group_->buttons.remove(this);
    if (group_->buttons.isEmpty()) {
        radiobuttonGroups().remove(group_->name);
        delete group_;
    }
}

void Radiobutton::setChecked(bool checked) {
    if (checked_ == checked) {
        return;
    }
    checked_ = checked;
    checkAnim_.start(checked ? 1. : 0.);
    animationStart(&checkAnimation_);
    updateGroup();
    emit changed();
}

void Radiobutton::updateGroup() {
    if (checked_) {
        const int old = group_->value;
        if (old == value_) {
            return;
        }
        group_->value = value_;
        const QList<Radiobutton *> buttons = group_->buttons.keys();
        for (Radiobutton *button : buttons) {
            if (button->value_ == old) {
                button->setChecked(false);
            }
        }
    } else if (group_->value == value_) {
        setChecked(true);
    }
}

void Radiobutton::onClicked() {
    if (getState() & StateDisabled) {
        return;
    }
    setChecked(!checked_);
}

void Radiobutton::onStateChange(int oldState, ButtonStateChangeSource) {
    const int state = getState();
    if ((state & StateOver) != (oldState & StateOver)) {
        overAnim_.start((state & StateOver) ? 1. : 0.);
        animationStart(&overAnimation_);
    }
    if ((state & StateDisabled) != (oldState & StateDisabled)) {
        setCursor((state & StateDisabled) ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
}

bool Radiobutton::stepValue(anim::fvalue &value, double ms) {
    const bool running = stepValues(ms, st_->duration, easeLinear, value);
    update(checkRect_);
    return running;
}

bool Radiobutton::overStep(double ms) {
    return stepValue(overAnim_, ms);
}

bool Radiobutton::checkStep(double ms) {
    return stepValue(checkAnim_, ms);
}

void Radiobutton::paintEvent(QPaintEvent *e) {
    const RadiobuttonStyle &st = *st_;
    if (st.checkBg.isNull() || st.checkFg.isNull() || st.checkFgActive.isNull()) {
        return;
    }
    const double o = overAnim_.current, c = checkAnim_.current;
    QColor ring;
    if (o == 0 && c == 0) {
        ring = st.checkBg.color();
    } else if (o == 1 && c == 0) {
        ring = st.checkFgActive.color();
    } else if (c == 1) {
        ring = st.checkFg.color();
    } else {
        const auto blend = [&](double bg, double active, double fg) {
            return qBound(0., bg * (1 - o) * (1 - c) + active * o * (1 - c) + fg * c, 1.);
        };
        const QColor &bg = st.checkBg.color(), &active = st.checkFgActive.color(), &fg = st.checkFg.color();
        ring.setRgbF(blend(bg.redF(), active.redF(), fg.redF()), blend(bg.greenF(), active.greenF(), fg.greenF()),
                     blend(bg.blueF(), active.blueF(), fg.blueF()));
    }

    QPainter p(this);
    const QRect r = e->rect();
    p.setClipRect(r);
    p.fillRect(r, st.textBg.brush());
    if (r.intersects(checkRect_)) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ring, int(st.thickness)));
        p.setBrush(Qt::NoBrush);
        const double half = st.thickness / 2;
        p.drawEllipse(QRectF(checkRect_).marginsRemoved(QMarginsF(half, half, half, half)));
        if (c > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(ring);
            const double inset = (1 - c) * checkRect_.width() / 2. + (st.checkSkip / 10.) * c;
            p.drawEllipse(QRectF(checkRect_).marginsRemoved(QMarginsF(inset, inset, inset, inset)));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!checkRect_.contains(r) && !st.font.isNull()) {
        p.setPen(st.textFg.pen());
        p.setFont(st.font->font);
        paintTextFromLeft(p, st.textPosition.x(), st.textPosition.y(), width(), text_, textWidth_);
    }
}
