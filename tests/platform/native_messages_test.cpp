// The main window's native messages, in Win32's numbers, against a target
// that records what they drive, and the binding of the optional functions
// against a recording loader.
#include "window/native_messages.h"
#include "window/system_functions.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace {

// Answers the filter's questions from plain fields that a test sets, and writes each operation it
// is told to do into log as text. One list comparison then checks which operations ran, in which
// order and with which arguments.
class RecordingTarget : public MainWindowMessageTarget {
public:
    quintptr mainHandle() const override { return handle; }
    bool hasMainWindow() const override { return exists; }
    QRect windowRect(quintptr) const override { return QRect(100, 50, 1000, 620); }
    QPoint maximizedOffset() const override { return QPoint(); }
    Qt::WindowState widgetState() const override { return widget; }
    Qt::WindowState nativeState() const override { return native; }
    void quitApplication() override { log << "quit"; }
    void startPositionTimer(int ms) override { log << QString("position timer %1").arg(ms); }
    void emitStateChanged(Qt::WindowState state) override { log << QString("state changed %1").arg(int(state)); }
    void applyFrameMargins() override { log << "frame margins"; }
    void updateShadows(int changes) override { log << QString("shadows %1").arg(changes); }
    void setShadowsActive(bool active) override { log << (active ? "shadows active" : "shadows inactive"); }
    void startInactivePress(int ms) override { log << QString("inactive press %1").arg(ms); }
    void queueUpdateCounter() override { log << "counter"; }
    void repaintWindow() override { log << "repaint"; }
    int autoLockRemaining() const override { return autoLock; }
    void startAutoLock(int ms) override { log << QString("auto lock %1").arg(ms); }
    // The point counts from the window's corner, not the screen's. With windowRect starting at
    // (100, 50), the screen point (110, 60) becomes (10, 10) and gives 3, (600, 60) becomes (500,
    // 10) and gives 4, and (600, 400) becomes (500, 350) and gives 1.
    int sectionAtPoint(const QPoint &p) const override {
        // The icon at the title's left, the caption beside it, client below.
        return p.y() < 39 ? (p.x() < 36 ? 3 : 4) : 1;
    }
    QRect workAreaNear(const QPoint &) const override { return QRect(0, 0, 1920, 1040); }
    void closeWindow() override { log << "close"; }
    void setWindowState(Qt::WindowState state) override { log << QString("set state %1").arg(int(state)); }
    // The clock moves on before the call returns, as it would while a real menu is open, so the
    // filter sees different times before and after the menu.
    void runSystemMenu(const QPoint &at) override {
        log << QString("system menu %1,%2").arg(at.x()).arg(at.y());
        clock += menuOpenMs;
    }
    QPoint iconMenuCorner() const override { return QPoint(110, 86); }
    // Time moves only when a test or the menu moves it, so the double click cases do not depend on
    // the machine's speed.
    qint64 now() const override { return clock; }
    int doubleClickTime() const override { return 500; }
    bool olderThanWindows8() const override { return false; }
    qintptr defaultNcActivate(quintptr) override { return 1; }

    quintptr handle = 7;
    bool exists = true;
    // The two states differ on purpose. A restore is news to a widget that believes itself
    // maximized, while the shadows follow the native state, which starts out normal.
    Qt::WindowState widget = Qt::WindowMaximized, native = Qt::WindowNoState;
    // With -1 a time change starts the 100 ms lock, just as it does for 0 and 101.
    int autoLock = -1;
    qint64 clock = 10000;
    qint64 menuOpenMs = 0;
    QStringList log;
};

// Packs a position as Win32 does in lParam, x in the low 16 bits and y in the next 16. The casts
// to quint16 keep the sign bits of a negative x out of y's half: -8 becomes 0xFFF8.
qintptr point(int x, int y) {
    return qintptr(quint16(x)) | (qintptr(quint16(y)) << 16);
}

// One message with what the filter must return and what the target must record. The result counts
// only where consumed is true, since otherwise the filter's answer is not used.
struct MessageCase {
    const char *what;
    unsigned message;
    quintptr wParam;
    qintptr lParam;
    bool consumed;
    qintptr result;
    QStringList log;
};

// Sends each message to an untouched window and compares the return value, the result and the
// recorded operations. An empty log is an expectation too: nothing may be driven.
TEST(NativeMessages, EachMessageDrivesItsOperations) {
    // The notification row differs from the close command only by 0x10000, a bit in the high word
    // of wParam. That alone must keep it from closing the window or being consumed, although its
    // low word still equals ScClose.
    const MessageCase cases[] = {
        {"destroy", Win32::Destroy, 0, 0, false, 0, {"quit"}},
        {"move", Win32::Move, 0, 0, false, 0, {"shadows 1", "position timer 1000"}},
        {"restored", Win32::Size, Win32::SizeRestored, 0, false, 0,
         {"state changed 0", "frame margins", "shadows 6"}},
        {"minimized", Win32::Size, Win32::SizeMinimized, 0, false, 0,
         {"state changed 1", "frame margins", "shadows 8"}},
        {"maximized", Win32::Size, Win32::SizeMaximized, 0, false, 0,
         {"state changed 2", "frame margins", "shadows 8"}},
        {"max show", Win32::Size, Win32::SizeMaxShow, 0, false, 0, {}},
        {"max hide", Win32::Size, Win32::SizeMaxHide, 0, false, 0, {}},
        {"click activation", Win32::Activate, Win32::ClickActive, 0, false, 0,
         {"inactive press 200", "shadows active", "shadows 16", "counter", "repaint"}},
        {"activation", Win32::Activate, Win32::Active, 0, false, 0,
         {"shadows active", "shadows 16", "counter", "repaint"}},
        {"deactivation", Win32::Activate, Win32::Inactive, 0, false, 0,
         {"shadows inactive", "counter", "repaint"}},
        {"shown", Win32::ShowWindow, 1, 0, false, 0, {"shadows 6"}},
        {"hidden", Win32::ShowWindow, 0, 0, false, 0, {"shadows 10"}},
        {"time change", Win32::TimeChange, 0, 0, false, 0, {"auto lock 100"}},
        {"position changing", Win32::WindowPosChanging, 0, 0, false, 0, {"shadows 3"}},
        {"position changed", Win32::WindowPosChanged, 0, 0, false, 0, {"shadows 3"}},
        {"calc size", Win32::NcCalcSize, 0, 0, true, 0, {}},
        {"hit caption", Win32::NcHitTest, 0, point(600, 60), true, Win32::HitCaption, {}},
        {"hit icon", Win32::NcHitTest, 0, point(110, 60), true, Win32::HitCaption, {}},
        {"hit client", Win32::NcHitTest, 0, point(600, 400), true, Win32::HitClient, {}},
        {"paint", Win32::NcPaint, 0, 0, false, 0, {}},
        {"activate frame", Win32::NcActivate, 1, 0, true, 1, {}},
        {"press on the caption", Win32::NcLButtonDown, 0, point(600, 60), false, 0, {}},
        {"double click on the caption", Win32::NcLButtonDblClk, 0, point(600, 60), false, 0, {}},
        {"double click on the icon", Win32::NcLButtonDblClk, 0, point(110, 60), true, 0, {"close"}},
        {"right button up", Win32::NcRButtonUp, 0, point(300, 60), true, 0, {"system menu 300,60"}},
        {"close command", Win32::Command, Win32::ScClose, 0, true, 0, {"close"}},
        {"minimize command", Win32::Command, Win32::ScMinimize, 0, true, 0, {"set state 1"}},
        {"maximize command", Win32::Command, Win32::ScMaximize, 0, true, 0, {"set state 2"}},
        {"restore command", Win32::Command, Win32::ScRestore, 0, true, 0, {"set state 0"}},
        {"unknown command", Win32::Command, 0x1234, 0, true, 0, {}},
        {"notification", Win32::Command, 0x10000 | Win32::ScClose, 0, false, 0, {}},
        {"mouse menu", Win32::SysCommand, Win32::ScMouseMenu, point(300, 60), false, 0, {"system menu 300,60"}},
        {"other", 0x0200, 0, 0, false, 0, {}},
    };
    // Target and filter are made anew for each row, because the filter remembers earlier messages,
    // such as a session's end or a press on the icon.
    for (const MessageCase &c : cases) {
        RecordingTarget target;
        MainWindowMessages messages(target);
        NativeMessage message{target.handle, c.message, c.wParam, c.lParam, QRect()};
        // No row expects -77, so a message that is consumed without its result being written fails
        // the comparison below.
        qintptr result = -77;
        EXPECT_EQ(messages.filter(message, &result), c.consumed) << c.what;
        if (c.consumed) {
            EXPECT_EQ(result, c.result) << c.what;
        }
        EXPECT_EQ(target.log, c.log) << c.what << ": " << target.log.join(", ").toStdString();
    }
}

// Takes one window through several states. The log is cleared between the parts, so each
// expectation covers only the messages sent since then.
TEST(NativeMessages, StateDependentMessages) {
    RecordingTarget target;
    MainWindowMessages messages(target);
    qintptr result = 0;
    // A restore the widget already knows only saves the position later.
    target.widget = Qt::WindowNoState;
    NativeMessage restored{target.handle, Win32::Size, Win32::SizeRestored, 0, QRect()};
    messages.filter(restored, &result);
    EXPECT_EQ(target.log, QStringList({"position timer 1000", "frame margins", "shadows 6"}));

    // Maximized, the shadows hide on every change and the client area is the
    // work area.
    target.log.clear();
    // The widget stays at WindowNoState here, which shows that the native state decides: the same
    // two messages gave "shadows 3" and "shadows 6" in the table, where only the widget was
    // maximized.
    target.native = Qt::WindowMaximized;
    NativeMessage changing{target.handle, Win32::WindowPosChanged, 0, 0, QRect()};
    messages.filter(changing, &result);
    NativeMessage shown{target.handle, Win32::ShowWindow, 1, 0, QRect()};
    messages.filter(shown, &result);
    // The proposed rectangle sticks out 8 pixels on every side: 1936 is 1920 + 16 and 1056 is 1040
    // + 16. The filter writes its answer back into the message's rect, which must end up as the
    // target's work area.
    NativeMessage calc{target.handle, Win32::NcCalcSize, 1, 0, QRect(-8, -8, 1936, 1056)};
    EXPECT_TRUE(messages.filter(calc, &result));
    EXPECT_EQ(calc.rect, QRect(0, 0, 1920, 1040));
    EXPECT_EQ(target.log, QStringList({"shadows 8", "shadows 10"}));

    // A time change keeps an auto lock that fires within 100 ms.
    target.log.clear();
    NativeMessage time{target.handle, Win32::TimeChange, 0, 0, QRect()};
    // These are the two ends of the range that is left alone; 0 and 101 below are their nearest
    // neighbours outside it, and each of those starts the lock afresh.
    for (int remaining : {1, 100}) {
        target.autoLock = remaining;
        messages.filter(time, &result);
    }
    EXPECT_TRUE(target.log.isEmpty());
    for (int remaining : {0, 101}) {
        target.autoLock = remaining;
        messages.filter(time, &result);
    }
    EXPECT_EQ(target.log, QStringList({"auto lock 100", "auto lock 100"}));
}

TEST(NativeMessages, TheFilterTakesOnlyTheMainWindowsMessages) {
    RecordingTarget target;
    MainWindowMessages messages(target);
    qintptr result = 0;
    // Handle 99 is not the target's 7. Destroy serves as the probe because it would leave "quit"
    // in the log if it were let through.
    NativeMessage other{99, Win32::Destroy, 0, 0, QRect()};
    EXPECT_FALSE(messages.filter(other, &result));
    EXPECT_TRUE(target.log.isEmpty());
    // While the main window has no handle yet, any window's message is its.
    target.handle = 0;
    messages.filter(other, &result);
    EXPECT_EQ(target.log, QStringList({"quit"}));
    // No main window: nothing is looked at.
    target.log.clear();
    target.exists = false;
    // The message's handle 0 equals the target's handle, so the handle check cannot be what turns
    // it away; only the missing main window can.
    NativeMessage end{0, Win32::EndSession, 1, 0, QRect()};
    messages.filter(end, &result);
    EXPECT_TRUE(target.log.isEmpty());
}

// The filter itself remembers that it has asked for the quit, so a repeated message adds nothing.
// Both calls return false, which leaves the message to its default handling as well.
TEST(NativeMessages, TheEndOfTheSessionQuitsOnce) {
    RecordingTarget target;
    MainWindowMessages messages(target);
    qintptr result = 0;
    NativeMessage end{target.handle, Win32::EndSession, 1, 0, QRect()};
    EXPECT_FALSE(messages.filter(end, &result));
    EXPECT_FALSE(messages.filter(end, &result));
    EXPECT_EQ(target.log, QStringList({"quit"}));
}

// The first press opens the menu and returns when it closes; the second comes 5 ms later. With a
// menu open for 300 ms, 305 ms have passed since the first press, less than the 500 of
// doubleClickTime, so the window closes. With 600 ms it is 605, and the press is consumed without
// closing anything or opening the menu again.
TEST(NativeMessages, ASecondPressOnTheIconClosesTheWindowWithinTheDoubleClickTime) {
    struct Case {
        qint64 menuOpenMs;
        QStringList log;
    };
    // The press that closes the menu arrives as the menu returns.
    const Case cases[] = {
        {300, {"system menu 110,86", "close"}},
        {600, {"system menu 110,86"}},
    };
    for (const Case &c : cases) {
        RecordingTarget target;
        target.menuOpenMs = c.menuOpenMs;
        MainWindowMessages messages(target);
        qintptr result = 0;
        NativeMessage press{target.handle, Win32::NcLButtonDown, 0, point(110, 60), QRect()};
        EXPECT_TRUE(messages.filter(press, &result));
        target.clock += 5;
        EXPECT_TRUE(messages.filter(press, &result));
        EXPECT_EQ(target.log, c.log) << c.menuOpenMs;
    }
    // A later press opens the menu again.
    RecordingTarget target;
    MainWindowMessages messages(target);
    qintptr result = 0;
    NativeMessage press{target.handle, Win32::NcLButtonDown, 0, point(110, 60), QRect()};
    messages.filter(press, &result);
    // The menu takes no time here, so the second press comes 50 ms after both the first press and
    // the menu's return. That is too late to be the press that closed the menu, so it opens it
    // again, although 50 is well within the double click time.
    target.clock += 50;
    messages.filter(press, &result);
    EXPECT_EQ(target.log, QStringList({"system menu 110,86", "system menu 110,86"}));
}

// Grants every library and function except those listed as missing. Requests are logged before
// they are answered, so a refused one appears in the log too.
class RecordingLoader : public LibraryLoader {
public:
    bool load(const QString &library) override {
        log << "load " + library;
        return !missingLibraries.contains(library);
    }
    // A missing function is matched by its name alone, whichever library it is sought in.
    bool find(const QString &library, const char *function) override {
        log << library + " " + function;
        return !missing.contains(QString::fromLatin1(function));
    }
    bool windows8OrLater() const override { return windows8; }

    QStringList missing, missingLibraries, log;
    bool windows8 = true;
};

// Compares the whole sequence of requests when all is found, then takes functions away to see
// which features fall and which lookups are no longer made.
TEST(SystemFunctions, AreBoundInOrderAndAMissingOneSwitchesItsFeatureOff) {
    RecordingLoader all;
    const SystemFunctions found = bindSystemFunctions(all);
    EXPECT_TRUE(found.themeAvailable && found.openWithMenuAvailable && found.openWithDialogAvailable &&
                found.sessionNotificationsAvailable && found.toastsAvailable);
    EXPECT_EQ(all.log, QStringList({"load UXTHEME.DLL", "UXTHEME.DLL SetWindowTheme", "load SHELL32.DLL",
                                    "SHELL32.DLL SHAssocEnumHandlers", "SHELL32.DLL SHCreateItemFromParsingName",
                                    "SHELL32.DLL SHOpenWithDialog",
                                    "SHELL32.DLL SetCurrentProcessExplicitAppUserModelID", "load WTSAPI32.DLL",
                                    "WTSAPI32.DLL WTSRegisterSessionNotification",
                                    "WTSAPI32.DLL WTSUnRegisterSessionNotification", "load PROPSYS.DLL",
                                    "PROPSYS.DLL PropVariantToString", "load COMBASE.DLL",
                                    "COMBASE.DLL RoGetActivationFactory",
                                    "load api-ms-win-core-winrt-string-l1-1-0.dll",
                                    "api-ms-win-core-winrt-string-l1-1-0.dll WindowsCreateStringReference",
                                    "api-ms-win-core-winrt-string-l1-1-0.dll WindowsDeleteString"}));

    RecordingLoader older;
    // Each absence acts differently. Without SHAssocEnumHandlers the menu is off and its second
    // function is not sought. Without SHOpenWithDialog the older OpenAs_RunDLLW is sought instead,
    // and the dialog stays available. Without WTSUnRegisterSessionNotification the notifications
    // are off, although registering could be found.
    older.missing = QStringList{"SHAssocEnumHandlers", "SHOpenWithDialog", "WTSUnRegisterSessionNotification"};
    // No function for toasts is missing from this loader, so the system's age alone must switch
    // them off and spare the COMBASE lookups.
    older.windows8 = false;
    const SystemFunctions some = bindSystemFunctions(older);
    EXPECT_FALSE(some.openWithMenuAvailable);
    EXPECT_TRUE(some.openWithDialogAvailable);
    EXPECT_FALSE(some.sessionNotificationsAvailable);
    EXPECT_FALSE(some.toastsAvailable);
    EXPECT_FALSE(older.log.contains("SHELL32.DLL SHCreateItemFromParsingName"));
    EXPECT_TRUE(older.log.contains("SHELL32.DLL OpenAs_RunDLLW"));
    EXPECT_FALSE(older.log.contains("COMBASE.DLL RoGetActivationFactory"));

    // Here the system is new enough, but without the model id the toast libraries must not even be
    // loaded.
    RecordingLoader noModelId;
    noModelId.missing = QStringList{"SetCurrentProcessExplicitAppUserModelID"};
    bindSystemFunctions(noModelId);
    EXPECT_FALSE(noModelId.log.contains("load COMBASE.DLL"));
}

}  // namespace
