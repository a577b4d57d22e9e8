#pragma once

#include "gui/kwidget.h"
#include "style/style_color.h"

// A widget that is one style colour: a one-pixel separator, a shadow strip
// or an accent bar, sized by its owner.
class PlainShadow : public KWidget {
    Q_OBJECT

public:
    PlainShadow(QWidget *parent, const StyleColor &color);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    StyleColor color_;
};
