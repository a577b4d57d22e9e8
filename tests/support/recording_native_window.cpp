/*
 * A native window for tests that answers from preset fields and logs each call with its arguments.
 * Calls that change state act on the same fields, so a later query sees the effect. A test sets
 * the fields, runs the code and compares takeLog() with the calls it expects.
 */
#include "support/recording_native_window.h"

namespace {

QString show(const QRect &r) {
    // A rectangle at (10, 20) of 300 by 200 reads "10,20 300x200".
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

bool RecordingNativeWindow::attach(QWidget *) {
    record(QStringLiteral("attach"));
    attached_ = canAttach;
    return attached_;
}

QVector<Platform::Monitor> RecordingNativeWindow::monitors() const {
    record(QStringLiteral("monitors"));
    return monitorList;
}

int RecordingNativeWindow::nearestMonitor(const QRect &r) const {
    record(QStringLiteral("nearestMonitor %1").arg(show(r)));
    return nearest;
}

QRect RecordingNativeWindow::availableGeometry() const {
    record(QStringLiteral("availableGeometry"));
    return available;
}

QRect RecordingNativeWindow::windowRect() const {
    record(QStringLiteral("windowRect"));
    return rect;
}

Qt::WindowState RecordingNativeWindow::windowState() const {
    record(QStringLiteral("windowState"));
    return state;
}

int RecordingNativeWindow::systemMenuCount() const {
    record(QStringLiteral("systemMenuCount"));
    return menu.size();
}

bool RecordingNativeWindow::readSystemMenuItem(int position, Platform::SystemMenuItem *item) {
    record(QStringLiteral("readSystemMenuItem %1").arg(position));
    // On failure the item is left as it was and menu is not indexed; other positions must lie
    // within menu.
    if (position == failReadAt) {
        error_ = errorCode;
        return false;
    }
    *item = menu[position];
    return true;
}

bool RecordingNativeWindow::writeSystemMenuState(int position, int value) {
    // The value is logged in base 16 without a prefix: position 2 and value 31 give
    // "writeSystemMenuState 2 1f".
    record(QStringLiteral("writeSystemMenuState %1 %2").arg(position).arg(value, 0, 16));
    if (position == failWriteAt) {
        error_ = errorCode;
        return false;
    }
    menu[position].state = value;
    return true;
}

void RecordingNativeWindow::destroySystemMenu() {
    record(QStringLiteral("destroySystemMenu"));
    // Only the flag changes; menu keeps its entries, and systemMenuCount still counts them.
    hasMenu_ = false;
}

bool RecordingNativeWindow::startSystemMove() {
    record(QStringLiteral("startSystemMove"));
    return true;
}

bool RecordingNativeWindow::startSystemResize(Qt::Edges edges) {
    // The edges are logged as their combined flags, so top (1) with left (2) gives 3.
    record(QStringLiteral("startSystemResize %1").arg(int(edges)));
    return true;
}

QStringList RecordingNativeWindow::takeLog() {
    QStringList result;
    // The swap empties the log, so the next call returns only what came after this one.
    result.swap(log_);
    return result;
}
