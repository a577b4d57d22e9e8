#pragma once

#include "platform/native_window.h"

#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

class PopupMenu;
class StyleColor;
class TrayIcon;

// The platform layer of the main window: the frameless top-level window
// over the native-window seam, its saved position (restored at start,
// saved a second after moves and on state changes), the system menu, the
// work area and the frame: a press on a caption or an edge area of the
// window's hit test lets the window system move or resize it. It also holds
// the tray icon, pops up the tray menu and puts the unread count into the
// window and tray icons.
class PsMainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Without a backend the platform's own is made.
    explicit PsMainWindow(std::unique_ptr<Platform::NativeWindow> native = nullptr, QWidget *parent = nullptr);
    ~PsMainWindow() override;

    void psInitNativeWindow();
    void psRestoreGeometry();
    void psShowFirstTime();
    void psSyncSystemMenu(Qt::WindowState state);
    // The work area of the monitor nearest the window, kept for a second.
    QRect psWorkArea();

    Platform::NativeWindow &native() const { return *native_; }
    bool positionReady() const { return positionReady_; }
    QTimer &positionTimer() { return positionTimer_; }

    // The hit-test area of a point in window coordinates: 0 none, 1 client,
    // 2 system button, 3 icon, 4 caption, 5 top, 6 top right, 7 right,
    // 8 bottom right, 9 bottom, 10 bottom left, 11 left, 12 top left.
    virtual int hitTest(const QPoint &point) const = 0;
    // The window icon with the unread count as a badge (none for 0); for a
    // negative size only the badge.
    virtual QImage iconWithCounter(int size, int count, const StyleColor &bg, bool smallIcon) = 0;

    // A press at the window point: when its area is the caption or an edge
    // the window system takes over and the answer is true.
    bool psStartFrameDrag(const QPoint &point);

    // Makes the tray icon once, when the desktop has a tray: the
    // application icon with the application's name as its tool tip, its
    // clicks and balloon clicks wired to the window; then the menu and the
    // counter, and shows it.
    void psSetupTray();
    // The window and tray icons with the unread count, and the tray's tool
    // tip with it.
    void psUpdateCounter();
    // The tray's tool tip without the count.
    void psSetTrayToolTip(const QString &text);
    // Null without a tray.
    TrayIcon *trayIcon() const { return trayIcon_.get(); }
    PopupMenu *trayMenu() const { return trayMenu_; }
    // The 256 px originals of the application icon and of its large-glyph
    // form.
    const QImage &icon256() const { return icon256_; }
    const QImage &iconLarge256() const { return iconLarge256_; }

    // What the window answers of the tray.
    virtual void toggleTray(QSystemTrayIcon::ActivationReason reason) = 0;
    virtual void showFromTray(QSystemTrayIcon::ActivationReason reason) = 0;
    virtual void showUserOrGroupRequest() = 0;
    virtual void updateTrayMenu(bool force) = 0;

public slots:
    void psUpdateDelegate() {}
    // Qt::WindowActive stands for the window's current state.
    void psSavePosition(Qt::WindowState state = Qt::WindowActive);
    // Pops the tray menu up at the pointer.
    void psShowTrayMenu();

protected:
    // Made and deleted by the window.
    PopupMenu *trayMenu_ = nullptr;
    std::unique_ptr<TrayIcon> trayIcon_;

private:
    std::unique_ptr<Platform::NativeWindow> native_;
    QTimer positionTimer_;
    bool positionReady_ = false;
    QRect workArea_;
    qint64 workAreaTime_ = 0;
    QImage icon256_, iconLarge256_;
    QString trayToolTip_;
};

// The window edges a resize area moves; none for other areas.
Qt::Edges frameAreaEdges(int area);
