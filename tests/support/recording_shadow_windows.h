#pragma once

#include "window/window_shadows.h"

#include <QStringList>

// The shadow strip windows of a test: a main window rectangle the test
// sets, and a log of every call on the strips with its arguments.
class RecordingShadowWindows : public ShadowWindowSystem {
public:
    bool mainWindowReady() const override { return ready; }
    QRect mainWindowRect() const override { return main; }
    bool positionReady() const override { return shown; }
    bool createStrip(int index) override;
    void destroyStrip(int index) override;
    void showStrip(int index, const QRect &screenRect, const QImage &bitmap) override;
    void moveStrip(int index, const QPoint &topLeft) override;
    void hideStrips() override { log << "hide"; }
    void showStripsBehindMain() override { log << "show behind"; }
    void restackStripsBehindMain() override { log << "restack"; }
    int lastError() const override { return 1400; }

    QStringList takeLog() {
        QStringList result;
        result.swap(log);
        return result;
    }

    bool ready = true, shown = true;
    int failAt = -1;
    QRect main;
    QStringList log;
};
