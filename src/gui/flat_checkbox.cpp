#include "gui/flat_checkbox.h"

#include "core/text_measure.h"
#include "gui/gui_media.h"
#include "style/style_aliases.h"

#include <QPainter>

namespace {

QMap<QString, FlatRadiobuttonGroup *> &flatRadiobuttonGroups() {
    static QMap<QString, FlatRadiobuttonGroup *> groups;
    return groups;
}

} // namespace

FlatCheckbox::FlatCheckbox(QWidget *parent, const QString &text, bool checked, const FlatCheckboxStyle &st,
                           bool useSprite)
    : Button(parent), st_(st), text_(text), checked_(checked), useSprite_(useSprite) {
    const int textWidth = st_.font.isNull() ? 0 : App::textWidth(text_, st_.font->font);
    const int w = st_.width > 0 ? int(st_.width) : int(textWidth + st_.textLeft + 2);
    const int h = st_.height > 0 ? int(st_.height)
                                 : qMax(st_.font.isNull() ? 0 : st_.font->height,
                                        st_.imageRect.height() / intRetinaFactor);
    resize(w, h);
    connect(this, &Button::clicked, this, &FlatCheckbox::onClicked);
    connect(this, &Button::stateChanged, this, &FlatCheckbox::onStateChange);
    setCursor(Qt::CursorShape(st_.cursor));
}

FlatCheckbox::~FlatCheckbox() {
    animationStop(this);
}

void FlatCheckbox::applyChecked(bool checked) {
    checked_ = checked;
    emit changed();
    update();
}

void FlatCheckbox::setChecked(bool checked) {
    if (checked_ != checked) {
        applyChecked(checked);
    }
}

void FlatCheckbox::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void FlatCheckbox::onClicked() {
    if (getState() & StateDisabled) {
        return;
    }
    applyChecked(!checked_);
}

void FlatCheckbox::onStateChange(int oldState, ButtonStateChangeSource) {
    const int state = getState();
    if ((state & StateOver) != (oldState & StateOver)) {
        overAnim_.start((state & StateOver) ? 1. : 0.);
        animationStart(this);
    }
    if ((state & StateDisabled) != (oldState & StateDisabled)) {
        setCursor(Qt::CursorShape((state & StateDisabled) ? st_.disabledCursor : st_.cursor));
        animationStart(this);
    }
}

bool FlatCheckbox::step(double ms) {
    const bool running = stepValues(ms, st_.duration, st_.bgFunc ? st_.bgFunc : easeLinear, overAnim_);
    update();
    return running;
}

void FlatCheckbox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setOpacity(opacity_);
    if (!st_.bgColor.isNull() && st_.bgColor.color() != transparentColor.color()) {
        p.fillRect(rect(), st_.bgColor.brush());
    }
    const bool disabled = getState() & StateDisabled;
    if (!text_.isEmpty() && !st_.font.isNull()) {
        p.setFont(st_.font->font);
        p.setRenderHint(QPainter::TextAntialiasing);
        const StyleColor &pen = disabled ? st_.disColor : st_.textColor;
        if (!pen.isNull()) {
            p.setPen(pen.pen());
        }
        p.drawText(QRectF(st_.textLeft, st_.textTop, width() - st_.textLeft, height() - st_.textTop), text_,
                   QTextOption(Qt::AlignLeft | Qt::AlignTop));
    }

    const GuiMedia &media = guiMedia();
    const auto draw = [&](const SpriteRect &rect, const QPixmap &picture) {
        if (useSprite_) {
            p.drawPixmap(st_.imagePos, media.sprite, rect);
        } else if (!picture.isNull()) {
            p.drawPixmap(st_.imagePos, picture);
        }
    };
    if (disabled) {
        draw(checked_ ? st_.chkDisImageRect : st_.disImageRect, checked_ ? media.checkedGray : media.uncheckedGray);
        return;
    }
    const bool sameOnHover = checked_ ? st_.chkImageRect == st_.chkOverImageRect : st_.imageRect == st_.overImageRect;
    if (sameOnHover) {
        draw(checked_ ? st_.chkImageRect : st_.imageRect, checked_ ? media.checked : media.unchecked);
        return;
    }
    if (overAnim_.current < 1) {
        draw(checked_ ? st_.chkImageRect : st_.imageRect, checked_ ? media.checked : media.uncheckedGray);
    }
    if (overAnim_.current > 0) {
        p.setOpacity(overAnim_.current * opacity_);
        draw(checked_ ? st_.chkOverImageRect : st_.overImageRect, checked_ ? media.checked : media.unchecked);
    }
}

FlatRadiobutton::FlatRadiobutton(QWidget *parent, const QString &group, int value, const QString &text,
                                 bool checked, const FlatCheckboxStyle &st)
    : FlatCheckbox(parent, text, checked, st, true), value_(value) {
    auto &groups = flatRadiobuttonGroups();
    auto found = groups.find(group);
    if (found == groups.end()) {
        found = groups.insert(group, new FlatRadiobuttonGroup{{}, group, 0});
    }
    group_ = *found;
    group_->buttons.insert(this, true);
    connect(this, &FlatCheckbox::changed, this, &FlatRadiobutton::onChanged);
    if (checked) {
        onChanged();
    }
}

FlatRadiobutton::~FlatRadiobutton() {
    group_->buttons.remove(this);
    if (group_->buttons.isEmpty()) {
        flatRadiobuttonGroups().remove(group_->name);
        delete group_;
    }
}

void FlatRadiobutton::onChanged() {
    if (checked()) {
        const int old = group_->value;
        if (old == value_) {
            return;
        }
        group_->value = value_;
        const QList<FlatRadiobutton *> buttons = group_->buttons.keys();
        for (FlatRadiobutton *button : buttons) {
            if (button != this && button->value_ == old && button->checked()) {
                button->applyChecked(false);
            }
        }
    } else if (group_->value == value_) {
        applyChecked(true);
    }
}

int flatRadiobuttonGroupValue(const QString &name) {
    FlatRadiobuttonGroup *group = flatRadiobuttonGroups().value(name);
    return group ? group->value : -1;
}
