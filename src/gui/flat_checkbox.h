#pragma once

#include "gui/animation.h"
#include "gui/button.h"
#include "style/style_records.h"

#include <QMap>

// A check box with a text; each click toggles it (not while disabled).
class FlatCheckbox : public Button, public Animated {
    Q_OBJECT

public:
    // `useSprite` draws the box from the style's sprite rectangles, else from
    // the four fixed check-box pictures.
    FlatCheckbox(QWidget *parent, const QString &text, bool checked, const FlatCheckboxStyle &st,
                 bool useSprite = false);
    ~FlatCheckbox() override;

    bool checked() const { return checked_; }
    void setChecked(bool checked);
    void setOpacity(double opacity);
    double overValue() const { return overAnim_.current; }

    bool step(double ms) override;

signals:
    void changed();

public slots:
    void onClicked();
    void onStateChange(int oldState, ButtonStateChangeSource source);

protected:
    void paintEvent(QPaintEvent *e) override;
    // Sets the flag, emits changed and repaints, without the group rules.
    void applyChecked(bool checked);

private:
    FlatCheckboxStyle st_;
    anim::fvalue overAnim_;
    QString text_;
    double opacity_ = 1.;
    bool checked_;
    bool useSprite_;
};

struct FlatRadiobuttonGroup;

// A check box of a named group that keeps the group's value checked: checking
// one unchecks the buttons holding the previous value, and the current choice
// cannot be cleared by clicking it.
class FlatRadiobutton : public FlatCheckbox {
    Q_OBJECT

public:
    FlatRadiobutton(QWidget *parent, const QString &group, int value, const QString &text, bool checked,
                    const FlatCheckboxStyle &st);
    ~FlatRadiobutton() override;

    int value() const { return value_; }

public slots:
    void onChanged();

private:
    FlatRadiobuttonGroup *group_;
    int value_;
};

struct FlatRadiobuttonGroup {
    QMap<FlatRadiobutton *, bool> buttons;
    QString name;
    int value = 0;
};

// The current value of a group of that name, or -1 when no such group lives.
int flatRadiobuttonGroupValue(const QString &name);
