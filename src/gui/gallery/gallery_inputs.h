#pragma once

#include <QTimer>
#include <QWidget>

// The inputs and pickers of the gallery, each kind empty, focused, showing
// an error and filled, in a window beside the main one. The error column flashes again and again so that a
// screenshot catches it.
class InputsGalleryWindow : public QWidget {
public:
    InputsGalleryWindow();

private:
    QTimer flash_;
};
