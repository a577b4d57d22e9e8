#pragma once

#include <QRect>
#include <QString>
#include <QVector>
#include <Qt>

#include <memory>

class QWidget;

namespace Platform {

// One monitor: its name, its whole rectangle and the part windows may use.
struct Monitor {
    QString name;
    QRect geometry;
    QRect workArea;
};

// An item of a window's system menu, in the Win32 numbers the menu logic
// is written in.
struct SystemMenuItem {
    int id = 0;
    int type = 0;
    int state = 0;
};

namespace SystemMenu {
const int Separator = 0x800;  // MFT_SEPARATOR
const int Disabled = 0x3;     // MFS_DISABLED (grayed)
const int Default = 0x1000;   // MFS_DEFAULT
const int Size = 0xF000;      // SC_SIZE
const int Move = 0xF010;
const int Minimize = 0xF020;
const int Maximize = 0xF030;
const int Close = 0xF060;
const int Restore = 0xF120;
}  // namespace SystemMenu

// What the main window's platform layer asks of the window system for its
// one top-level window. The Linux backend answers from Qt's screens and the
// window manager; a recording backend in the tests logs every call.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    // Binds the backend to the window's native handle; false when it has
    // none (the window works on without what needs it).
    virtual bool attach(QWidget *window) = 0;
    virtual bool attached() const = 0;

    virtual QVector<Monitor> monitors() const = 0;
    // Index into monitors() of the monitor nearest to the rectangle; -1
    // when there is none.
    virtual int nearestMonitor(const QRect &rect) const = 0;
    // The desktop's available area when no monitor answers.
    virtual QRect availableGeometry() const = 0;

    // The window's outer rectangle in screen coordinates and its state.
    virtual QRect windowRect() const = 0;
    virtual Qt::WindowState windowState() const = 0;

    // The system menu: false when there is none. Reading or writing an item
    // fails with lastError() set.
    virtual bool hasSystemMenu() const = 0;
    virtual int systemMenuCount() const = 0;
    virtual bool readSystemMenuItem(int position, SystemMenuItem *item) = 0;
    virtual bool writeSystemMenuState(int position, int state) = 0;
    virtual void destroySystemMenu() = 0;
    virtual int lastError() const = 0;

    // The window system moves or resizes the window from the pointer's
    // press; false when it cannot.
    virtual bool startSystemMove() = 0;
    virtual bool startSystemResize(Qt::Edges edges) = 0;

    // Milliseconds of the process clock, for the caches of the layer.
    virtual qint64 now() const = 0;
};

// The backend of this platform.
std::unique_ptr<NativeWindow> createNativeWindow();

}  // namespace Platform
