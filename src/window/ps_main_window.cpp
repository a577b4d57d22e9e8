#include "window/ps_main_window.h"

#include "gui/popup_menu.h"
#include "lang/langtext.h"
#include "storage/settingsfile.h"
#include "style/style_constants.h"
#include "window/system_menu.h"
#include "window/tray_icon.h"
#include "window/unread_badge.h"
#include "window/window_position.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace {

const int kWorkAreaCacheMs = 1000;

QSize minimumWindowSize() {
    return QSize(int(appWindowMinWidth), int(appWindowMinHeight));
}

}  // namespace

Qt::Edges frameAreaEdges(int area) {
    switch (area) {
        case 5: return Qt::TopEdge;
        case 6: return Qt::TopEdge | Qt::RightEdge;
        case 7: return Qt::RightEdge;
        case 8: return Qt::BottomEdge | Qt::RightEdge;
        case 9: return Qt::BottomEdge;
        case 10: return Qt::BottomEdge | Qt::LeftEdge;
        case 11: return Qt::LeftEdge;
        case 12: return Qt::TopEdge | Qt::LeftEdge;
        default: return Qt::Edges();
    }
}

PsMainWindow::PsMainWindow(std::unique_ptr<Platform::NativeWindow> native, QWidget *parent)
    : QMainWindow(parent),
      native_(native ? std::move(native) : Platform::createNativeWindow()),
      icon256_(QStringLiteral(":/gui/art/app_icon_256.png")),
      iconLarge256_(QStringLiteral(":/gui/art/app_icon_large_256.png")) {
    // The window draws its own title bar; the window manager draws nothing.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

PsMainWindow::~PsMainWindow() = default;

void PsMainWindow::psInitNativeWindow() {
    positionTimer_.setSingleShot(true);
    connect(&positionTimer_, &QTimer::timeout, this, [this] { psSavePosition(); }, Qt::UniqueConnection);
    if (!native_->attach(this)) {
        return;
    }
    psSyncSystemMenu(native_->windowState());
}

void PsMainWindow::psRestoreGeometry() {
    const QSize minimum = minimumWindowSize();
    setMinimumSize(minimum);
    const QSize defaultSize{int(appWindowDefaultWidth), int(appWindowDefaultHeight)};
    setGeometry(WindowPosition::restored(Local::settings().windowPosition, native_->monitors(),
                                         native_->availableGeometry(), defaultSize, minimum));
}

void PsMainWindow::psShowFirstTime() {
    show();
    if (Local::settings().windowPosition.maximized) {
        setWindowState(Qt::WindowMaximized);
        show();
    }
    positionReady_ = true;
}

void PsMainWindow::psSyncSystemMenu(Qt::WindowState state) {
    syncSystemMenu(*native_, state);
}

void PsMainWindow::psSavePosition(Qt::WindowState state) {
    if (state == Qt::WindowActive) {
        state = native_->windowState();
    }
    if (state == Qt::WindowMinimized || !positionReady_) {
        return;
    }
    const QRect window = native_->windowRect();
    const QVector<Platform::Monitor> monitors = native_->monitors();
    const int nearest = native_->nearestMonitor(window);
    const Platform::Monitor *monitor = nearest >= 0 && nearest < monitors.size() ? &monitors[nearest] : nullptr;
    Local::WindowPosition &stored = Local::settings().windowPosition;
    const Local::WindowPosition next =
        WindowPosition::saved(stored, window, state == Qt::WindowMaximized, monitor);
    const QSize minimum = minimumWindowSize();
    if (next.width < minimum.width() || next.height < minimum.height() || next == stored) {
        return;
    }
    stored = next;
    Local::writeSettings();
}

QRect PsMainWindow::psWorkArea() {
    const qint64 now = native_->now();
    if (!workArea_.isNull() && workAreaTime_ <= now && now <= workAreaTime_ + kWorkAreaCacheMs) {
        return workArea_;
    }
    const QVector<Platform::Monitor> monitors = native_->monitors();
    const int nearest = native_->nearestMonitor(native_->windowRect());
    workArea_ = nearest >= 0 && nearest < monitors.size() ? monitors[nearest].workArea : native_->availableGeometry();
    workAreaTime_ = now;
    return workArea_;
}

bool PsMainWindow::psStartFrameDrag(const QPoint &point) {
    // The window has no frame outside itself here: a thin strip inside each
    // edge stands for the area beyond it.
    QPoint probe = point;
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const int grip = int(windowFrameGrip);
        if (probe.x() < grip) {
            probe.setX(-1);
        } else if (probe.x() >= width() - grip) {
            probe.setX(width());
        }
        if (probe.y() < grip) {
            probe.setY(-1);
        } else if (probe.y() >= height() - grip) {
            probe.setY(height());
        }
    }
    const int area = hitTest(probe);
    if (area == 4) {
        return native_->startSystemMove();
    }
    const Qt::Edges edges = frameAreaEdges(area);
    return edges && native_->startSystemResize(edges);
}

void PsMainWindow::psSetupTray() {
    if (trayIcon_) {
        return;
    }
    trayIcon_ = makeTrayIcon();
    if (!trayIcon_) {
        return;
    }
    trayIcon_->setIcon(QIcon(QPixmap::fromImage(icon256_)));
    trayToolTip_ = langText(lng_app_title);
    trayIcon_->setToolTip(trayToolTip_);
    connect(trayIcon_.get(), &TrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        toggleTray(reason);
    });
    connect(trayIcon_.get(), &TrayIcon::messageClicked, this, [this] {
        showFromTray(QSystemTrayIcon::Unknown);
        showUserOrGroupRequest();
    });
    updateTrayMenu(false);
    psUpdateCounter();
    trayIcon_->show();
}

void PsMainWindow::psSetTrayToolTip(const QString &text) {
    trayToolTip_ = text;
    psUpdateCounter();
}

void PsMainWindow::psUpdateCounter() {
    const UnreadBadge unread = currentUnreadBadge();
    const StyleColor &bg = unread.muted ? titleCounterMutedBg : trayCounterBg;
    QIcon small;
    small.addPixmap(QPixmap::fromImage(iconWithCounter(16, unread.count, bg, true)));
    small.addPixmap(QPixmap::fromImage(iconWithCounter(32, unread.count, bg, true)));
    QIcon big;
    big.addPixmap(QPixmap::fromImage(iconWithCounter(32, unread.count, bg, false)));
    big.addPixmap(QPixmap::fromImage(iconWithCounter(64, unread.count, bg, false)));
    setWindowIcon(big);
    if (trayIcon_) {
        trayIcon_->setIcon(small);
        // The count goes with the first line, the user's name.
        QString tip = trayToolTip_;
        if (unread.count > 0) {
            const int end = tip.indexOf(QLatin1Char('\n'));
            tip.insert(end < 0 ? tip.size() : end, QStringLiteral(" (%1)").arg(unread.count));
        }
        trayIcon_->setToolTip(tip);
    }
}

void PsMainWindow::psShowTrayMenu() {
    if (trayMenu_) {
        trayMenu_->popup(QCursor::pos());
    }
}
