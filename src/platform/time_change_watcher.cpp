#include "platform/time_change_watcher.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Platform {

namespace {

// Far enough that the timer never expires on its own: only a set of the
// clock ends it.
constexpr time_t kFarFutureSeconds = time_t(1) << 40;

}  // namespace

TimeChangeWatcher::TimeChangeWatcher(QObject *parent) : QObject(parent) {
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) {
        qWarning("time changes are not watched: timerfd_create failed (%s)", std::strerror(errno));
        return;
    }
    if (!arm()) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TimeChangeWatcher::readTimer);
}

TimeChangeWatcher::~TimeChangeWatcher() {
    delete notifier_;
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool TimeChangeWatcher::arm() {
    itimerspec due{};
    due.it_value.tv_sec = kFarFutureSeconds;
    if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr) != 0) {
        qWarning("time changes are not watched: timerfd_settime failed (%s)", std::strerror(errno));
        return false;
    }
    return true;
}

void TimeChangeWatcher::readTimer() {
    std::uint64_t expirations = 0;
    if (::read(fd_, &expirations, sizeof expirations) >= 0 || errno == EAGAIN) {
        return;
    }
    if (errno != ECANCELED) {
        qWarning("time changes are no longer watched: reading the timer failed (%s)", std::strerror(errno));
        notifier_->setEnabled(false);
        return;
    }
    if (!arm()) {
        notifier_->setEnabled(false);
    }
    emit changed();
}

}  // namespace Platform
