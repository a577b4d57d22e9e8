#pragma once

#include "painting/scaled.h"
#include "style/style_screen.h"

// A picture without a high-density file of its own, widened for the screen:
// twice its width on a high-density screen, else scaled for the interface
// scale; the height follows.
namespace App {

template <typename Picture>
Picture widenedForScreen(const Picture& picture) {
    if (picture.isNull()) {
        return picture;
    }
    if (retinaFlag) {
        return picture.scaledToWidth(picture.width() * 2, Qt::SmoothTransformation);
    }
    if (interfaceScale() != 1) {
        return picture.scaledToWidth(App::scaled(picture.width()), Qt::SmoothTransformation);
    }
    return picture;
}

}  // namespace App
