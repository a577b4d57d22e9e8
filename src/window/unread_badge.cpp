#include "window/unread_badge.h"

#include "history/history.h"
#include "xmpp/session/xmppmanager.h"

UnreadBadge currentUnreadBadge() {
    const Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    const int unread = Histories::unreadTotal();
    UnreadBadge badge;
    badge.count = unread;
    if (manager) {
        badge.count += manager->friendRequests().size();
        const auto lists = manager->groupApplicationLists();
        for (auto group = lists.cbegin(); group != lists.cend(); ++group) {
            badge.count += group.value().size();
        }
    }
    badge.muted = unread > 0 && Histories::unreadNotifiedTotal() == 0;
    return badge;
}
