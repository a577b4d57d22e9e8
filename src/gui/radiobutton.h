#pragma once

#include "gui/animation.h"
#include "gui/button.h"
#include "style/style_records.h"

#include <QMap>

struct RadiobuttonGroup;

// A radio ring that fills with a dot, colours blending between idle, hover
// and checked, in the fixed default radio style. Groups work as for
// FlatRadiobutton, in a registry of their own.
class Radiobutton : public Button {
    Q_OBJECT

public:
    Radiobutton(QWidget *parent, const QString &group, int value, const QString &text, bool checked);
    ~Radiobutton() override;

    bool checked() const { return checked_; }
    void setChecked(bool checked);
    int value() const { return value_; }
    // The shown, possibly shortened, text.
    QString text() const { return text_; }
    double checkValue() const { return checkAnim_.current; }

signals:
    void changed();

public slots:
    void onClicked();
    void onStateChange(int oldState, ButtonStateChangeSource source);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    bool overStep(double ms);
    bool checkStep(double ms);
    bool stepValue(anim::fvalue &value, double ms);
    void updateGroup();

    const RadiobuttonStyle *st_;
    anim::fvalue overAnim_, checkAnim_;
    Animation overAnimation_, checkAnimation_;
    QString text_, fullText_;
    int textWidth_ = 0;
    QRect checkRect_;
    bool checked_;
    RadiobuttonGroup *group_;
    int value_;
};

struct RadiobuttonGroup {
    QMap<Radiobutton *, bool> buttons;
    QString name;
    int value = 0;
};
