#include "window/request_reminder.h"

#include <QVariant>

namespace {

// The property's name as stored files and the other platforms spell it.
const char kTextProperty[] = "messagge";

}  // namespace

RequestReminder::RequestReminder(QObject* parent, Show show) : QObject(parent), show_(std::move(show)) {
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &RequestReminder::onSubscribedReqeustPop);
}

void RequestReminder::remind(const QString& text) {
    if (show_) {
        show_(text);
    }
    timer_.setProperty(kTextProperty, text);
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void RequestReminder::stop() {
    timer_.stop();
}

void RequestReminder::onSubscribedReqeustPop() {
    const QString text = timer_.property(kTextProperty).toString();
    if (show_ && !text.isEmpty()) {
        show_(text);
    }
}
