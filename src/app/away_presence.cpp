#include "app/away_presence.h"

#include <memory>

#include "core/clock.h"
#include "core/logs.h"
#include "platform/idle_time.h"
#include "xmpp/session/xmppmanager.h"

namespace {

// The display's idle time outlives every user of it.
qint64 displayIdleMs() {
    static Platform::X11IdleTime display;
    return display.idleMs();
}

}  // namespace

AwayPresence::Session AwayPresence::Session::ofManager() {
    Session session;
    session.progress = [] {
        Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
        return manager ? manager->connectProgress : 0;
    };
    session.sendAway = [] {
        Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
        return manager ? manager->setAway() : QString();
    };
    session.sendBack = [] {
        Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
        return manager ? manager->clearAway() : QString();
    };
    return session;
}

AwayPresence::AwayPresence(Session session, Clock clock, IdleSource idle)
    : session_(std::move(session)),
      clock_(clock ? std::move(clock) : Clock([] { return elapsedMs(); })),
      idle_(idle ? std::move(idle) : IdleSource(displayIdleMs)) {
    awayTimer_.setSingleShot(true);
    connect(&awayTimer_, &QTimer::timeout, this, &AwayPresence::onAwayTimeout);
    idleWatch_.setInterval(kActivityThrottleMs);
    connect(&idleWatch_, &QTimer::timeout, this, [this] {
        const qint64 idle = idle_();
        if (idle >= 0 && idle < kActivityThrottleMs) {
            onUserActivity();
        }
    });
}

AwayPresence::~AwayPresence() = default;

qint64 AwayPresence::idleMs() const {
    const qint64 idle = idle_();
    return idle >= 0 ? idle : qint64(clock_() - lastActivity_);
}

void AwayPresence::setAwaySent(bool sent) {
    awaySent_ = sent;
    if (sent) {
        idleWatch_.start();
    } else {
        idleWatch_.stop();
    }
}

void AwayPresence::onUserActivity() {
    const quint64 now = clock_();
    if (now - lastActivity_ <= quint64(kActivityThrottleMs)) {
        return;
    }
    lastActivity_ = now;
    if (session_.progress() != kOnline) {
        awayTimer_.stop();
        return;
    }
    if (awaySent_) {
        awayTimer_.stop();
        if (session_.sendBack().isEmpty()) {
            LOG_WARNING(QStringLiteral("send back failed"));
            return;
        }
        setAwaySent(false);
        LOG_INFO(QStringLiteral("send back succeed"));
    }
    awayTimer_.start(kAwayDelayMs);
}

void AwayPresence::sendBackAfterLogin() {
    if (session_.sendBack().isEmpty()) {
        LOG_WARNING(QStringLiteral("send back temporary failed"));
        return;
    }
    LOG_INFO(QStringLiteral("send back temporary succeed"));
    if (!awayTimer_.isActive()) {
        awayTimer_.start(kDelayAfterLoginMs);
    }
}

void AwayPresence::onAwayTimeout() {
    awayTimer_.stop();
    // Input the application did not see (another program's window) keeps
    // the person present.
    const qint64 idle = idleMs();
    if (idle < kAwayDelayMs) {
        awayTimer_.start(int(kAwayDelayMs - qMax<qint64>(idle, 0)));
        return;
    }
    if (!session_.sendAway().isEmpty()) {
        LOG_INFO(QStringLiteral("send away succeed"));
        setAwaySent(true);
        return;
    }
    if (session_.progress() == kOnline) {
        setAwaySent(false);
        awayTimer_.start(kAwayDelayMs);
        LOG_WARNING(QStringLiteral("send away failed but velk still connected, restart away timer"));
        return;
    }
    LOG_INFO(QStringLiteral("send away failed for velk disconnected"));
    setAwaySent(true);
}

void AwayPresence::onUpdateStatus() {
    if (session_.progress() == kOnline) {
        setAwaySent(false);
        awayTimer_.start(kAwayDelayMs);
        LOG_INFO(QStringLiteral("velk connected, start away timer by updateStatus"));
    } else {
        awayTimer_.stop();
    }
}
