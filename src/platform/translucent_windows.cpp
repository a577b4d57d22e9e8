#include "platform/translucent_windows.h"

#include <QByteArray>
#include <QGuiApplication>

#include <X11/Xlib.h>

namespace Platform {

namespace {

// One connection of its own to the display that DISPLAY names, kept for the
// process: menus ask each time one is made, and a compositing manager may
// come or go meanwhile.
class CompositorDisplay {
public:
    CompositorDisplay() : display_(XOpenDisplay(nullptr)) {}
    ~CompositorDisplay() {
        if (display_) {
            XCloseDisplay(display_);
        }
    }
    CompositorDisplay(const CompositorDisplay &) = delete;
    CompositorDisplay &operator=(const CompositorDisplay &) = delete;

    // A compositing manager owns the selection named for its screen.
    bool composited() const {
        if (!display_) {
            return false;
        }
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display_));
        const Atom selection = XInternAtom(display_, name.constData(), False);
        return XGetSelectionOwner(display_, selection) != None;
    }

private:
    Display *display_;
};

}  // namespace

bool translucentWindowsSupported() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return true;
    }
    static CompositorDisplay display;
    return display.composited();
}

}  // namespace Platform
