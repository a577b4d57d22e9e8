#pragma once

#include "boxes/abstract_box.h"
#include "style/style_records.h"

#include <QMargins>
#include <QString>

#include <memory>

class BoxButton;
class ScrollArea;

// The frame of the boxes that list rows: the title band, the rows' widget
// in a scroll area and one button below that closes the box. The box is as
// tall as its rows, at least one row and at most a height limit.
class ItemListBox : public AbstractBox {
    Q_OBJECT

public:
    ~ItemListBox() override;

    QWidget *list() const { return list_.get(); }
    BoxButton *closeButton() const { return close_; }

protected:
    // margins keep room around the scroll area below the title band.
    ItemListBox(int width, const ScrollAreaStyle &scroll, QString title, const QString &buttonText,
                const BoxButtonStyle &buttonStyle, QMargins margins = QMargins());

    // Takes the rows' widget, as tall as all its rows; the box takes its
    // height and the picture it shows in with. The widget is made as wide
    // as the scroll area leaves beside its bar. Without a limit the list
    // is at most half the list boxes' height.
    void setList(std::unique_ptr<QWidget> list, int rowHeight, int maxListHeight = -1);
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QString title_;
    QMargins margins_;
    int rowHeight_ = 0;
    int maxListHeight_ = 0;
    ScrollArea *scroll_;
    // The scroll area leaves its inner widget to its owner.
    std::unique_ptr<QWidget> list_;
    BoxButton *close_;
};
