#include "window/unread_badge.h"

#include "history/history.h"
#include "xmpp/session/xmppmanager.h"

#include <limits>

UnreadBadge currentUnreadBadge() {
    const Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    const int unread = Histories::unreadTotal();
    // Summed wider: the unread total may already stand at the top of the
    // range, from counts the server reports.
    qint64 count = unread;
    if (manager) {
        count += manager->friendRequests().size();
        const auto lists = manager->groupApplicationLists();
        for (auto group = lists.cbegin(); group != lists.cend(); ++group) {
            count += group.value().size();
        }
    }
    UnreadBadge badge;
    badge.count = int(qMin<qint64>(count, std::numeric_limits<int>::max()));
    badge.muted = unread > 0 && Histories::unreadNotifiedTotal() == 0;
    return badge;
}
