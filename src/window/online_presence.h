#pragma once

#include "core/single_timer.h"

#include <QObject>

#include <functional>

// Whether the user is at the machine, for the main widget: re-checked at
// least every 120 s while online, turned away after 30 s without input
// (then the return is looked for every 900 ms), and offline while the
// window is not the active one. Each change, and each period, redraws the
// online line. GUI thread.
class OnlinePresence : public QObject {
    Q_OBJECT

public:
    static constexpr int kUpdatePeriodMs = 120000;
    static constexpr int kIdleThresholdMs = 30000;
    static constexpr int kIdleCheckMs = 900;

    struct Hooks {
        // Milliseconds on one monotonic scale, and the user's idle time.
        std::function<quint64()> now;
        std::function<qint64()> idle;
        // The window is the active window, visible and not minimised.
        std::function<bool()> windowActive;
        // Run at each update, before the state is worked out.
        std::function<void()> beforeUpdate;
        std::function<void()> redrawOnline;
        // The user came back from idle: the open chat may count as read.
        std::function<void()> idleFinished;
    };

    explicit OnlinePresence(Hooks hooks, QObject *parent = nullptr);

    // gotOtherOffline: redraw whatever changed.
    void updateOnline(bool gotOtherOffline = false);
    void checkIdleFinish();

    bool idle() const { return idle_; }
    bool lastWasOnline() const { return lastWasOnline_; }
    const SingleTimer &onlineTimer() const { return onlineTimer_; }
    const SingleTimer &idleFinishTimer() const { return idleTimer_; }

private:
    Hooks hooks_;
    SingleTimer onlineTimer_;
    SingleTimer idleTimer_;
    bool lastWasOnline_ = false;
    qint64 lastSetOnline_ = 0;
    bool idle_ = false;
};
