#pragma once

#include "gui/animation.h"
#include "gui/button.h"
#include "style/style_records.h"

// The text buttons at the bottom of dialog boxes: a rounded background fades
// in on hover and a text too wide for a fixed width is shortened.
class BoxButton : public Button {
    Q_OBJECT

public:
    BoxButton(QWidget *parent, const QString &text, const BoxButtonStyle &st);
    ~BoxButton() override;

    // The shown, possibly shortened, text.
    QString text() const { return text_; }
    void setText(const QString &text);
    void setStyle(const BoxButtonStyle &st);
    void updateSize();

    double overOpacity() const { return overAnim_.current; }

public slots:
    void onStateChange(int oldState, ButtonStateChangeSource source);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    bool animStep(double ms);
    void measure();

    QString text_, fullText_;
    int textWidth_ = 0;
    BoxButtonStyle st_;
    anim::fvalue overAnim_;
    AnimatedColor textAnim_;
    Animation animation_;
};
