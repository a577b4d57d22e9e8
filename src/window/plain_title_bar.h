#pragma once

#include "app/window_pages.h"
#include "gui/kwidget.h"

// The bar the window shows above its pages while no title bar with buttons
// is registered: the program's name on the title colour, all of it caption.
class PlainTitleBar : public KWidget, public App::WindowTitle {
    Q_OBJECT

public:
    explicit PlainTitleBar(QWidget *parent);

    QWidget *titleWidget() override { return this; }
    int hitTest(const QPoint &point) const override;
    void updateButtons() override {}

protected:
    void paintEvent(QPaintEvent *e) override;
};
