#pragma once

#include "platform/native_window.h"

#include <QStringList>

// The native window of a test: a monitor list, a window rectangle and
// state, a system menu and a clock that the test sets, and a log of every
// call with its arguments, in order.
class RecordingNativeWindow : public Platform::NativeWindow {
public:
    bool attach(QWidget *window) override;
    bool attached() const override { return attached_; }

    QVector<Platform::Monitor> monitors() const override;
    int nearestMonitor(const QRect &rect) const override;
    QRect availableGeometry() const override;

    QRect windowRect() const override;
    Qt::WindowState windowState() const override;

    bool hasSystemMenu() const override { return hasMenu_; }
    int systemMenuCount() const override;
    bool readSystemMenuItem(int position, Platform::SystemMenuItem *item) override;
    bool writeSystemMenuState(int position, int state) override;
    void destroySystemMenu() override;
    int lastError() const override { return error_; }

    bool startSystemMove() override;
    bool startSystemResize(Qt::Edges edges) override;

    qint64 now() const override { return now_; }

    // What the test sets.
    bool canAttach = true;
    QVector<Platform::Monitor> monitorList;
    QRect available;
    QRect rect;
    Qt::WindowState state = Qt::WindowNoState;
    QVector<Platform::SystemMenuItem> menu;
    int failReadAt = -1, failWriteAt = -1;
    int errorCode = 0;
    // The monitor the next nearestMonitor names (-1: none).
    int nearest = 0;
    void advance(qint64 ms) { now_ += ms; }

    // Every call so far, then emptied.
    QStringList takeLog();

private:
    void record(const QString &line) const { log_.append(line); }

    mutable QStringList log_;
    bool attached_ = false;
    bool hasMenu_ = true;
    int error_ = 0;
    qint64 now_ = 5000;
};
