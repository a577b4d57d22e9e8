#pragma once

#include <QtGlobal>

namespace Platform {

// How long the person at this machine's X display has not touched keyboard
// or mouse, as the display's screen-saver extension counts it: input to
// any program counts, not only to this one. Holds its own connection to the
// display that DISPLAY names, opened on first use. GUI thread.
class X11IdleTime
{
public:
    X11IdleTime() = default;
    ~X11IdleTime();
    X11IdleTime(const X11IdleTime &) = delete;
    X11IdleTime &operator=(const X11IdleTime &) = delete;

    // Milliseconds since the last input; -1 without a display that has the
    // extension.
    qint64 idleMs();

private:
    bool open();

    // The X types stay out of this header: their macros clash with Qt's.
    void *m_display = nullptr;
    void *m_info = nullptr;
    bool m_tried = false;
};

}  // namespace Platform
