#include "foreign_window.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

ForeignWindow::ForeignWindow(const QString& title) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return;
    }
    display_ = display;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    window_ = window;
    const QByteArray name = title.toUtf8();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.constData()), name.size());
    const unsigned short pid = static_cast<unsigned short>(::getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 16, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display, window);
    XSync(display, False);
}

ForeignWindow::~ForeignWindow() {
    if (display_) {
        auto* display = static_cast<Display*>(display_);
        XDestroyWindow(display, Window(window_));
        XCloseDisplay(display);
    }
}

bool ForeignWindow::waitUntilManaged() {
    if (!display_) {
        return false;
    }
    auto* display = static_cast<Display*>(display_);
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool listed = false;
        if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 1 << 16, False, XA_WINDOW, &type,
                               &format, &count, &remaining, &data) == Success && data) {
            const auto* windows = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; format == 32 && i < count; ++i) {
                listed = listed || windows[i] == window_;
            }
            XFree(data);
        }
        if (listed) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}
