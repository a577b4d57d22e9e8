/*
 * Opens its own connection for one synthetic keystroke and closes it again.
 */
#include "xtest_key.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool pressKeyOnDisplay()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym("a"));
    const bool sent = key != 0 && XTestFakeKeyEvent(display, key, True, CurrentTime)
                      && XTestFakeKeyEvent(display, key, False, CurrentTime);
    // Sends the buffered requests and waits until the server has handled them.
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}
