#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

// The native messages of the main window as the Windows layer receives
// them, in Win32's own numbers, and what each one drives. The layer of a
// Windows build turns its messages into NativeMessage records and hands
// them here; on Linux Qt's events drive the same operations instead.
namespace Win32 {
enum Message : unsigned {
    Destroy = 0x0002, Move = 0x0003, Size = 0x0005, Activate = 0x0006, EndSession = 0x0016,
    ShowWindow = 0x0018, TimeChange = 0x001E, WindowPosChanging = 0x0046, WindowPosChanged = 0x0047,
    NcCalcSize = 0x0083, NcHitTest = 0x0084, NcPaint = 0x0085, NcActivate = 0x0086,
    NcLButtonDown = 0x00A1, NcLButtonDblClk = 0x00A3, NcRButtonUp = 0x00A5, Command = 0x0111,
    SysCommand = 0x0112,
};
enum SizeKind { SizeRestored = 0, SizeMinimized = 1, SizeMaximized = 2, SizeMaxShow = 3, SizeMaxHide = 4 };
enum ActivateKind { Inactive = 0, Active = 1, ClickActive = 2 };
enum HitResult {
    HitTransparent = -1, HitClient = 1, HitCaption = 2, HitLeft = 10, HitRight = 11, HitTop = 12,
    HitTopLeft = 13, HitTopRight = 14, HitBottom = 15, HitBottomLeft = 16, HitBottomRight = 17,
};
enum Command : unsigned {
    ScMinimize = 0xF020, ScMaximize = 0xF030, ScClose = 0xF060, ScMouseMenu = 0xF090, ScRestore = 0xF120,
};
}  // namespace Win32

struct NativeMessage {
    quintptr window = 0;
    unsigned message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
    // The rectangle lParam points to, where the message has one (the first
    // rectangle of a non-client size calculation); written back by it.
    QRect rect;
};

// The shadow changes of an update: moved 1, resized 2, shown 4, hidden 8;
// 16 alone restacks them.
enum ShadowChange { ShadowMoved = 1, ShadowResized = 2, ShadowShown = 4, ShadowHidden = 8, ShadowActivate = 16 };

// What the main window's messages act on.
class MainWindowMessageTarget {
public:
    virtual ~MainWindowMessageTarget() = default;

    // The main window's native handle; 0 while it has none.
    virtual quintptr mainHandle() const = 0;
    virtual bool hasMainWindow() const = 0;
    // The outer rectangle of a native window in screen coordinates.
    virtual QRect windowRect(quintptr window) const = 0;
    // How far a maximized window lies beyond its monitor's work area.
    virtual QPoint maximizedOffset() const = 0;
    // The state the widget believes it has, and the one the native
    // placement or style says.
    virtual Qt::WindowState widgetState() const = 0;
    virtual Qt::WindowState nativeState() const = 0;

    virtual void quitApplication() = 0;
    virtual void startPositionTimer(int ms) = 0;
    virtual void emitStateChanged(Qt::WindowState state) = 0;
    virtual void applyFrameMargins() = 0;
    virtual void updateShadows(int changes) = 0;
    virtual void setShadowsActive(bool active) = 0;
    virtual void startInactivePress(int ms) = 0;
    virtual void queueUpdateCounter() = 0;
    virtual void repaintWindow() = 0;
    // Milliseconds until the auto-lock timer fires; -1 when it does not run.
    virtual int autoLockRemaining() const = 0;
    virtual void startAutoLock(int ms) = 0;
    // The hit-test section of a window point (0 none ... 12 top left).
    virtual int sectionAtPoint(const QPoint &point) const = 0;
    // The work area of the monitor nearest the point; empty when none.
    virtual QRect workAreaNear(const QPoint &point) const = 0;
    virtual void closeWindow() = 0;
    virtual void setWindowState(Qt::WindowState state) = 0;
    // Brings the system menu in line with the state and runs it at the
    // screen point until it closes.
    virtual void runSystemMenu(const QPoint &screenPoint) = 0;
    // Where the system menu opens below the title bar's icon, in screen
    // coordinates.
    virtual QPoint iconMenuCorner() const = 0;
    virtual qint64 now() const = 0;
    virtual int doubleClickTime() const = 0;
    virtual bool olderThanWindows8() const = 0;
    // The system's own answer to a non-client activation.
    virtual qintptr defaultNcActivate(quintptr wParam) = 0;
};

// The application-wide filter: true when the message was consumed, with its
// result in *result. Keeps the icon menu's times between calls.
class MainWindowMessages {
public:
    explicit MainWindowMessages(MainWindowMessageTarget &target) : target_(target) {}

    bool filter(NativeMessage &message, qintptr *result);
    // A message of the main window.
    bool dispatch(NativeMessage &message, qintptr *result);

private:
    bool iconPress(const NativeMessage &message);

    MainWindowMessageTarget &target_;
    qint64 iconMenuShownAt_ = 0;
    qint64 iconMenuClosedAt_ = 0;
    bool endedSession_ = false;
};

// The result of a hit-test section.
int hitTestResult(int section);
