#pragma once

#include "platform/native_window.h"

#include <QPointer>

class QWindow;

namespace Platform {

// The window system of a Linux desktop through Qt: monitors are Qt's
// screens, the window manager owns the frame and moves or resizes the
// window on request, and there is no system menu.
class LinuxNativeWindow : public NativeWindow {
public:
    bool attach(QWidget *window) override;
    bool attached() const override;

    QVector<Monitor> monitors() const override;
    int nearestMonitor(const QRect &rect) const override;
    QRect availableGeometry() const override;

    QRect windowRect() const override;
    Qt::WindowState windowState() const override;

    bool hasSystemMenu() const override { return false; }
    int systemMenuCount() const override { return 0; }
    bool readSystemMenuItem(int, SystemMenuItem *) override { return false; }
    bool writeSystemMenuState(int, int) override { return false; }
    void destroySystemMenu() override {}
    int lastError() const override { return 0; }

    bool startSystemMove() override;
    bool startSystemResize(Qt::Edges edges) override;

    qint64 now() const override;

private:
    QPointer<QWidget> window_;
};

}  // namespace Platform
