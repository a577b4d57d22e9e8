#pragma once

#include <QTimer>
#include <QWidget>

// The inputs and pickers of the gallery, each kind empty, focused, showing
// an error and filled, in a window beside the main one, and below them the
// chat background with the colours derived from it. The error column flashes again and again so that a
// screenshot catches it.
class InputsGalleryWindow : public QWidget {
public:
    InputsGalleryWindow();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QTimer flash_;
    QRect backgroundRect_;
};

// The input area and the input field, each empty, focused, showing an error
// and filled, in a window below the main one.
class InputBoxesGalleryWindow : public QWidget {
public:
    InputBoxesGalleryWindow();
};
