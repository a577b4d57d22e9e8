#pragma once

#include "boxes/abstract_box.h"

#include <QImage>
#include <QPixmap>

class BoxButton;

// A square of a picture for a profile or group photo. The picture shows
// fitted to the box with a square over it, as large as fits at first; the
// user drags the square to move it and its corners to size it. Saving
// hands the square, cut from the full picture, to ready and starts the
// peer's photo change through the application.
class PhotoCropBox : public AbstractBox {
    Q_OBJECT

public:
    // group: the caption speaks of the group photo.
    PhotoCropBox(const QImage &picture, const QString &peerName, bool group);

    // The square in the shown picture's coordinates.
    QRect selection() const { return selection_; }
    // Where the shown picture lies in the box.
    QRect pictureRect() const { return shownRect_; }
    BoxButton *saveButton() const { return save_; }
    BoxButton *cancelButton() const { return cancel_; }

signals:
    void ready(const QImage &square);

public slots:
    void onSave();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    enum class Drag { None, Move, TopLeft, TopRight, BottomLeft, BottomRight };
    Drag dragAt(const QPoint &point) const;
    void dragTo(const QPoint &point);

    QImage picture_;
    QString peerName_;
    QString caption_;
    QPixmap shown_;
    QRect shownRect_;
    QRect selection_;
    Drag drag_ = Drag::None;
    QPoint dragStart_;
    QRect selectionAtStart_;
    BoxButton *save_;
    BoxButton *cancel_;
};
