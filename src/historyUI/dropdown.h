#pragma once

#include "gui/animation.h"
#include "gui/kwidget.h"
#include "gui/sprite_shadow.h"
#include "style/style_records.h"

#include <QPixmap>
#include <QVector>

class IconedButton;

// A panel of buttons in a column over its parent, with a border and a
// shadow, that fades in when shown and out when hidden; a click on one of
// its buttons hides it, and its owner shows and hides it otherwise. The
// panel owns its buttons. GUI thread.
class Dropdown : public KWidget {
    Q_OBJECT

public:
    // The style must outlive the panel.
    Dropdown(QWidget* parent, const DropdownStyle& st);

    // Takes the button, places it below the others and returns it.
    IconedButton* addButton(IconedButton* button);
    // Fits its size to the visible buttons, the margins and the shadow.
    void resizeToContent();

    void showStart();
    void hideStart();
    // Hidden at once, with no fade.
    void hideFast();
    bool hiding() const { return hiding_; }
    double opacity() const { return opacity_.current; }
    // Shown and covering some of the global rectangle.
    bool overlaps(const QRect& globalRect) const;

signals:
    // It started to hide.
    void hidingStarted();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void startFade();
    bool fadeStep(double ms);
    int shadowMargin() const;
    // The bordered area inside the shadow margins.
    QRect panelRect() const;

    const DropdownStyle& st_;
    SpriteShadow shadow_;
    QVector<IconedButton*> buttons_;
    QPixmap cache_;
    anim::fvalue opacity_;
    Animation fade_;
    bool hiding_ = false;
};
