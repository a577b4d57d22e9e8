#pragma once

#include "gui/image.h"
#include "gui/list_view.h"

#include <QWidget>

#include <functional>
#include <memory>

// The gallery: buttons, check boxes and radio buttons in their states, a
// scroll area, a list of 10,000 rows, a popup menu and image variants.
class GalleryWindow : public QWidget, public ListViewDelegate, public ListViewDataSource {
public:
    GalleryWindow();

    // Opens the popup menu beside the widgets, for a picture of the screen:
    // while it is open it takes every key, so a person opens it by a right
    // click instead.
    void showMenu();

private:
    void paintItem(QPainter &p, ListView *view, int index, int state) override;
    int itemCount(ListView *) override;
    void setupItem(ListView *view, int index, int width) override;
    void paintEvent(QPaintEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void openMenuAt(const QPoint &globalPos);

    void addStates(int row, const char *title, const std::function<QWidget *(QWidget *)> &make);

    std::unique_ptr<ListView> list_;
    std::unique_ptr<Image> picture_;
};
