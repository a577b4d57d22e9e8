#include "platform/idle_time.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace Platform {

X11IdleTime::~X11IdleTime()
{
    if (m_info)
        XFree(m_info);
    if (m_display)
        XCloseDisplay(static_cast<Display *>(m_display));
}

bool X11IdleTime::open()
{
    if (m_tried)
        return m_info != nullptr;
    m_tried = true;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int eventBase = 0;
    int errorBase = 0;
    XScreenSaverInfo *info = nullptr;
    if (XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        info = XScreenSaverAllocInfo();
    if (!info) {
        XCloseDisplay(display);
        return false;
    }
    m_display = display;
    m_info = info;
    return true;
}

qint64 X11IdleTime::idleMs()
{
    if (!open())
        return -1;
    auto *display = static_cast<Display *>(m_display);
    auto *info = static_cast<XScreenSaverInfo *>(m_info);
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        return -1;
    return qint64(info->idle);
}

}  // namespace Platform
