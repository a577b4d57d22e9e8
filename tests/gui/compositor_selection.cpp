/*
 * Opens its own X connection, takes the compositor selection of the default screen with a tiny
 * unmapped window, and gives it up by destroying that window.
 */
#include "compositor_selection.h"

#include <QByteArray>

#include <X11/Xlib.h>

CompositorSelection::CompositorSelection() {
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return;
    }
    display_ = display;
    const int screen = DefaultScreen(display);
    window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, 0, 0);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const Atom selection = XInternAtom(display, name.constData(), False);
    XSetSelectionOwner(display, selection, window_, CurrentTime);
    XSync(display, False);
    // Asking the server who owns the selection confirms the claim, since XSetSelectionOwner
    // reports no result.
    held_ = XGetSelectionOwner(display, selection) == window_;
}

CompositorSelection::~CompositorSelection() {
    if (Display *display = static_cast<Display *>(display_)) {
        XDestroyWindow(display, window_);
        XCloseDisplay(display);
    }
}
