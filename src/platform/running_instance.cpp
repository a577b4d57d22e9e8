#include "platform/running_instance.h"

#include <QByteArray>
#include <QRegularExpression>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int kMaxTitleLength = 1024;

// One property of a window; empty when it is missing or of another type or
// item size. Any client may set a window's properties: an item size other
// than the conventions' must not be read as theirs.
QByteArray windowProperty(Display* display, Window window, Atom property, Atom type, int itemBits,
                          int* itemCount = nullptr) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &format, &count,
                           &remaining, &data) != Success || data == nullptr) {
        return QByteArray();
    }
    QByteArray bytes;
    if (actualType == type && format == itemBits) {
        // 32-bit items arrive as longs.
        const int itemSize = format == 32 ? int(sizeof(long)) : format / 8;
        bytes = QByteArray(reinterpret_cast<const char*>(data), int(count) * itemSize);
        if (itemCount) {
            *itemCount = int(count);
        }
    }
    XFree(data);
    return bytes;
}

QString windowTitle(Display* display, Window window) {
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const QByteArray name = windowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8);
    if (!name.isEmpty()) {
        return QString::fromUtf8(name);
    }
    return QString::fromLocal8Bit(windowProperty(display, window, XA_WM_NAME, XA_STRING, 8));
}

quint64 windowProcess(Display* display, Window window) {
    int count = 0;
    const QByteArray pid =
        windowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, &count);
    return count == 1 ? quint64(*reinterpret_cast<const unsigned long*>(pid.constData())) : 0;
}

void activate(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    // As a pager does: the user asked for this window by starting the program again.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

}  // namespace

bool isRunningInstanceTitle(const QString& windowTitle, const QString& appTitle) {
    if (windowTitle.isEmpty() || windowTitle.size() >= kMaxTitleLength) {
        return false;
    }
    const QRegularExpression pattern(QStringLiteral("\\A%1(\\s*\\(\\d+\\))?\\z").arg(QRegularExpression::escape(appTitle)));
    return pattern.match(windowTitle).hasMatch();
}

bool psActivateRunningInstance(quint64 processId, const QString& appTitle) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    int count = 0;
    const QByteArray clients = windowProperty(display, DefaultRootWindow(display),
                                              XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, &count);
    const auto* windows = reinterpret_cast<const unsigned long*>(clients.constData());
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        const Window window = Window(windows[i]);
        if (windowProcess(display, window) == processId && isRunningInstanceTitle(windowTitle(display, window), appTitle)) {
            activate(display, window);
            found = true;
        }
    }
    XCloseDisplay(display);
    return found;
}
