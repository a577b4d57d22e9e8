#pragma once

#include "gui/animation.h"
#include "gui/button.h"
#include "style/style_records.h"

#include <QPixmap>

// A sprite icon (or a given picture) with an optional text; background and
// opacity follow the state, fading on hover.
class IconedButton : public Button, public Animated {
    Q_OBJECT

public:
    IconedButton(QWidget *parent, const IconButtonStyle &st, const QString &text = QString());
    IconedButton(QWidget *parent, const IconButtonStyle &st, const QPixmap &pixmap, const QString &text = QString());
    ~IconedButton() override;

    QString text() const { return text_; }
    void setOpacity(double opacity);
    double currentOpacity() const { return opacityAnim_.current; }

    bool step(double ms) override;

public slots:
    void onStateChange(int oldState, ButtonStateChangeSource source);

protected:
    void paintEvent(QPaintEvent *e) override;
    const IconButtonStyle &style() const { return st_; }
    const AnimatedColor &bgAnim() const { return bgAnim_; }
    double opacity() const { return opacity_; }
    // The icon rectangle and position of the current state.
    const SpriteRect &stateIcon() const;
    QPoint stateIconPos() const;
    void paintText(QPainter &p, const QColor &color);

private:
    void finishAnimations();

    QString text_;
    IconButtonStyle st_;
    int width_;
    anim::fvalue opacityAnim_;
    AnimatedColor bgAnim_;
    double opacity_ = 1.;
    QPixmap pixmap_;
};

// An icon button whose state colour shows through the icon's transparent
// parts; it never draws a given picture.
class MaskedButton : public IconedButton {
    Q_OBJECT

public:
    MaskedButton(QWidget *parent, const IconButtonStyle &st, const QString &text = QString());

protected:
    void paintEvent(QPaintEvent *e) override;
};
