/*
 * Gathers read reports for one chat into a single delayed request, sent by the timer or by flush.
 */
#include "historyUI/unread_cleaner.h"

#include "xmpp/session/xmppmanager.h"

#include <utility>

UnreadCleaner::UnreadCleaner(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, &UnreadCleaner::flush);
}

void UnreadCleaner::cleanSoon(const QString& peerName) {
    if (peerName.isEmpty()) {
        return;
    }
    // Only one peer name is held, so the previous chat's request must leave before it is
    // overwritten.
    if (timer_.isActive() && peerName != peerName_) {
        flush();
    }
    peerName_ = peerName;
    // A running timer is not restarted, so steady reading cannot postpone the request.
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void UnreadCleaner::flush() {
    timer_.stop();
    const QString peerName = std::exchange(peerName_, QString());
    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    if (!peerName.isEmpty() && manager) {
        manager->cleanSessionUnread(peerName);
    }
}
