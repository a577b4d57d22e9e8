/*
 * Turns the main window's native messages into calls on a target object and decides which of them
 * end here. The filter handles the end of the session itself and passes the main window's other
 * messages to the dispatcher, whose true return means consumed, with the answer in the result.
 * Most cases only update shadows, timers or state and return false, so that normal handling
 * continues. Presses on the title bar's icon also depend on two times kept between calls.
 */
#include "window/native_messages.h"

namespace {

const int kPositionSaveMs = 1000;
const int kInactivePressMs = 200;
// Both the longest remaining time left alone and the new delay.
const int kAutoLockAfterTimeChangeMs = 100;
const int kIconMenuClosingPressMs = 10;

// The signed cast matters for screen coordinates, which are negative left of or above the primary
// monitor: a low word of 0xFFF6 gives -10, not 65526.
qint16 lowWord(qintptr value) { return qint16(value & 0xFFFF); }
qint16 highWord(qintptr value) { return qint16((value >> 16) & 0xFFFF); }

}  // namespace

// Sections 3 and 4 both answer as caption, though presses on 3 are handled separately; 0 and
// unknown sections become transparent.
int hitTestResult(int section) {
    switch (section) {
        case 1:
        case 2: return Win32::HitClient;
        case 3:
        case 4: return Win32::HitCaption;
        case 5: return Win32::HitTop;
        case 6: return Win32::HitTopRight;
        case 7: return Win32::HitRight;
        case 8: return Win32::HitBottomRight;
        case 9: return Win32::HitBottom;
        case 10: return Win32::HitBottomLeft;
        case 11: return Win32::HitLeft;
        case 12: return Win32::HitTopLeft;
        default: return Win32::HitTransparent;
    }
}

bool MainWindowMessages::filter(NativeMessage &message, qintptr *result) {
    if (!target_.hasMainWindow()) {
        return false;
    }
    // Tested before the handles are compared, so it counts whichever window the message names.
    if (message.message == Win32::EndSession) {
        // The session ends: the program quits once, and lets the system go on.
        if (!endedSession_) {
            endedSession_ = true;
            target_.quitApplication();
        }
        return false;
    }
    const quintptr main = target_.mainHandle();
    // While the main handle is still 0, a message for any non-zero window is taken as the main
    // window's.
    if (message.window == main || (!main && message.window)) {
        return dispatch(message, result);
    }
    return false;
}

bool MainWindowMessages::dispatch(NativeMessage &message, qintptr *result) {
    // What a consumed message answers unless it says otherwise.
    *result = 0;
    // Computed for every message, but meaningful only for those whose lParam packs a screen point.
    // With the window at (100, 50) and no offset, screen (110, 58) becomes (10, 8).
    const QPoint screen(lowWord(message.lParam), highWord(message.lParam));
    const QRect rect = target_.windowRect(message.window);
    const QPoint point = screen - rect.topLeft() + target_.maximizedOffset();
    const Qt::WindowState native = target_.nativeState();
    const bool maximizedOrMinimized = native == Qt::WindowMaximized || native == Qt::WindowMinimized;
    switch (message.message) {
        case Win32::Destroy:
            target_.quitApplication();
            return false;
        case Win32::Move:
            target_.updateShadows(ShadowMoved);
            target_.startPositionTimer(kPositionSaveMs);
            return false;
        case Win32::Size: {
            const int kind = int(message.wParam);
            if (kind != Win32::SizeRestored && kind != Win32::SizeMinimized && kind != Win32::SizeMaximized) {
                return false;
            }
            // A restored size while the widget already believes it is normal is a plain resize and
            // starts the position timer. If the widget still believes in another state, this is a
            // state change and is emitted instead.
            if (kind == Win32::SizeRestored && target_.widgetState() == Qt::WindowNoState) {
                target_.startPositionTimer(kPositionSaveMs);
            } else {
                target_.emitStateChanged(kind == Win32::SizeRestored    ? Qt::WindowNoState
                                         : kind == Win32::SizeMinimized ? Qt::WindowMinimized
                                                                        : Qt::WindowMaximized);
            }
            target_.applyFrameMargins();
            target_.updateShadows(kind == Win32::SizeRestored ? ShadowResized | ShadowShown : ShadowHidden);
            return false;
        }
        case Win32::Activate: {
            // Only the low word is the activation kind; the high word tells whether the window is
            // minimized and would spoil the comparisons.
            const int kind = lowWord(qintptr(message.wParam));
            if (kind == Win32::ClickActive) {
                target_.startInactivePress(kInactivePressMs);
            }
            if (kind != Win32::Inactive) {
                target_.setShadowsActive(true);
                target_.updateShadows(ShadowActivate);
            } else {
                target_.setShadowsActive(false);
            }
            target_.queueUpdateCounter();
            target_.repaintWindow();
            return false;
        }
        case Win32::ShowWindow:
            // The condition is the whole "or": a window being hidden, or one maximized or
            // minimized, gets hidden with resized (10), any other resized with shown (6).
            target_.updateShadows(!message.wParam || maximizedOrMinimized ? ShadowHidden | ShadowResized
                                                                          : ShadowResized | ShadowShown);
            return false;
        case Win32::TimeChange: {
            const int remaining = target_.autoLockRemaining();
            // A timer that is stopped (-1), due (0) or far off is restarted at 100 ms: 60000 left
            // becomes 100, while 40 left stays.
            if (remaining < 1 || remaining > kAutoLockAfterTimeChangeMs) {
                target_.startAutoLock(kAutoLockAfterTimeChangeMs);
            }
            return false;
        }
        case Win32::WindowPosChanging:
        case Win32::WindowPosChanged:
            target_.updateShadows(maximizedOrMinimized ? ShadowHidden : ShadowMoved | ShadowResized);
            return false;
        case Win32::NcCalcSize:
            // A maximized window's client area is its monitor's work area,
            // without the frame the system would take off.
            if (native == Qt::WindowMaximized) {
                // An empty area, when no monitor is found, leaves the proposed rectangle as it is.
                const QRect area = target_.workAreaNear(message.rect.center());
                if (!area.isEmpty()) {
                    message.rect = area;
                }
            }
            *result = 0;
            // Consumed in the other states too: the untouched rectangle then makes the whole
            // window client area, with no system frame.
            return true;
        case Win32::NcHitTest:
            *result = hitTestResult(target_.sectionAtPoint(point));
            return true;
        case Win32::NcPaint:
            if (target_.olderThanWindows8()) {
                *result = 0;
                return true;
            }
            return false;
        case Win32::NcActivate:
            *result = target_.defaultNcActivate(message.wParam);
            return true;
        case Win32::NcLButtonDown:
            // Presses on other sections return false, which leaves moving and resizing to the
            // system.
            return target_.sectionAtPoint(point) == 3 && iconPress(message);
        case Win32::NcLButtonDblClk:
            if (target_.sectionAtPoint(point) == 3) {
                target_.closeWindow();
                return true;
            }
            return false;
        case Win32::NcRButtonUp:
            target_.runSystemMenu(screen);
            return true;
        case Win32::Command: {
            // A menu choice has a zero high word; accelerators and control notifications do not,
            // and go on.
            if (highWord(qintptr(message.wParam))) {
                return false;
            }
            switch (unsigned(message.wParam & 0xFFFF)) {
                case Win32::ScClose: target_.closeWindow(); break;
                case Win32::ScMinimize: target_.setWindowState(Qt::WindowMinimized); break;
                case Win32::ScMaximize: target_.setWindowState(Qt::WindowMaximized); break;
                case Win32::ScRestore: target_.setWindowState(Qt::WindowNoState); break;
                default: break;
            }
            return true;
        }
        case Win32::SysCommand:
            // The menu is run here, yet the message still passes on like other system commands.
            if (message.wParam == Win32::ScMouseMenu) {
                target_.runSystemMenu(screen);
            }
            return false;
        default:
            return false;
    }
}

// Tells a fresh press from the one that closed the menu. Menu shown at 1000 and closed at 1200,
// double-click time 500: a press at 1205 is before 1210 and before 1500, so the window closes. Had
// the menu closed at 2000, a press at 2005 would only be swallowed.
bool MainWindowMessages::iconPress(const NativeMessage &) {
    const qint64 now = target_.now();
    if (iconMenuClosedAt_ && now < iconMenuClosedAt_ + kIconMenuClosingPressMs) {
        // The press that closed the menu: a second press on the icon within
        // the double-click time of its opening closes the window.
        iconMenuClosedAt_ = 0;
        if (now < iconMenuShownAt_ + target_.doubleClickTime()) {
            target_.closeWindow();
        }
        return true;
    }
    iconMenuShownAt_ = now;
    // Zero means no closing is on record, which holds while the menu runs.
    iconMenuClosedAt_ = 0;
    target_.runSystemMenu(target_.iconMenuCorner());
    // Read only after the menu call returns, which is when the menu has closed; the earlier time
    // would measure from its opening.
    iconMenuClosedAt_ = target_.now();
    return true;
}
