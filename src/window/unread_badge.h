#pragma once

// What the unread badges of the title bar and the tray show: the unread
// messages and the pending friend and group applications; muted when every
// unread message is in a chat whose notices are off.
struct UnreadBadge {
    int count = 0;
    bool muted = false;
};

UnreadBadge currentUnreadBadge();
