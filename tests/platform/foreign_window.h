#pragma once

#include <QString>

// A top-level window of another client of the display that DISPLAY names,
// titled as asked, whose process property holds a 16-bit item where the
// window manager's conventions want a 32-bit one. It stays mapped until
// the object goes. The X headers stay in its own file: their macros clash
// with the test's.
class ForeignWindow {
public:
    explicit ForeignWindow(const QString& title);
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // Waits (at most ten seconds) until the window manager lists the window
    // among its clients; false without a display or window manager.
    bool waitUntilManaged();

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};
