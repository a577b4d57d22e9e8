#pragma once

#include "gui/button.h"

#include <QPixmap>

// A clickable picture; the state changes nothing in its look.
class ImageButton : public Button {
    Q_OBJECT

public:
    explicit ImageButton(QWidget *parent, const QPixmap &pixmap = QPixmap());

    // Resizes to the picture's logical size (0 by 0 for a null picture).
    void setImage(const QPixmap &pixmap);
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap pixmap_;
    double opacity_ = 1.;
};
