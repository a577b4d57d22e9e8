#include "window/online_presence.h"

OnlinePresence::OnlinePresence(Hooks hooks, QObject *parent) : QObject(parent), hooks_(std::move(hooks)) {
    onlineTimer_.setSingleShot(true);
    idleTimer_.setSingleShot(true);
    connect(&onlineTimer_, &QTimer::timeout, this, [this] { updateOnline(); });
    connect(&idleTimer_, &QTimer::timeout, this, &OnlinePresence::checkIdleFinish);
}

void OnlinePresence::updateOnline(bool gotOtherOffline) {
    if (hooks_.beforeUpdate) {
        hooks_.beforeUpdate();
    }
    bool online = hooks_.windowActive();
    qint64 next = kUpdatePeriodMs;
    if (online) {
        const qint64 idle = hooks_.idle();
        if (idle < kIdleThresholdMs) {
            next = qMin(next, kIdleThresholdMs - idle);
        } else {
            online = false;
            if (!idle_) {
                idle_ = true;
                idleTimer_.start(kIdleCheckMs);
            }
        }
    }
    const qint64 now = qint64(hooks_.now());
    // Nothing changed and, while online, the period has not passed: the
    // line stays as it is, unless the caller asks for it.
    if (online == lastWasOnline_ && !gotOtherOffline) {
        if (!online) {
            onlineTimer_.start(int(next));
            return;
        }
        if (lastSetOnline_ + kUpdatePeriodMs > now) {
            onlineTimer_.start(int(qMin(next, lastSetOnline_ + kUpdatePeriodMs - now)));
            return;
        }
    }
    lastWasOnline_ = online;
    lastSetOnline_ = now;
    if (hooks_.redrawOnline) {
        hooks_.redrawOnline();
    }
    onlineTimer_.start(int(next));
}

void OnlinePresence::checkIdleFinish() {
    if (hooks_.idle() < kIdleThresholdMs) {
        idleTimer_.stop();
        idle_ = false;
        updateOnline(false);
        if (hooks_.idleFinished) {
            hooks_.idleFinished();
        }
    } else {
        idleTimer_.start(kIdleCheckMs);
    }
}
