#include "platform/native_window_linux.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace Platform {

std::unique_ptr<NativeWindow> createNativeWindow() {
    return std::make_unique<LinuxNativeWindow>();
}

bool LinuxNativeWindow::attach(QWidget *window) {
    window_ = window;
    if (window) {
        window->winId();
    }
    return attached();
}

bool LinuxNativeWindow::attached() const {
    return window_ && window_->windowHandle();
}

QVector<Monitor> LinuxNativeWindow::monitors() const {
    QVector<Monitor> result;
    for (QScreen *screen : QGuiApplication::screens()) {
        result.push_back({screen->name(), screen->geometry(), screen->availableGeometry()});
    }
    return result;
}

int LinuxNativeWindow::nearestMonitor(const QRect &rect) const {
    const QVector<Monitor> all = monitors();
    int best = -1;
    qint64 bestArea = -1;
    qint64 bestDistance = -1;
    for (int i = 0; i < all.size(); ++i) {
        const QRect common = all[i].geometry.intersected(rect);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        const QPoint d = all[i].geometry.center() - rect.center();
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (area > bestArea || (area == bestArea && distance < bestDistance)) {
            best = i;
            bestArea = area;
            bestDistance = distance;
        }
    }
    return best;
}

QRect LinuxNativeWindow::availableGeometry() const {
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect LinuxNativeWindow::windowRect() const {
    return window_ ? window_->frameGeometry() : QRect();
}

Qt::WindowState LinuxNativeWindow::windowState() const {
    if (!window_) {
        return Qt::WindowNoState;
    }
    const Qt::WindowStates state = window_->windowState();
    if (state & Qt::WindowMinimized) {
        return Qt::WindowMinimized;
    }
    if (state & Qt::WindowMaximized) {
        return Qt::WindowMaximized;
    }
    if (state & Qt::WindowFullScreen) {
        return Qt::WindowFullScreen;
    }
    return Qt::WindowNoState;
}

bool LinuxNativeWindow::startSystemMove() {
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}

bool LinuxNativeWindow::startSystemResize(Qt::Edges edges) {
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    return handle && handle->startSystemResize(edges);
}

qint64 LinuxNativeWindow::now() const {
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    return clock.elapsed();
}

}  // namespace Platform
