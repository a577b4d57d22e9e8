#pragma once

#include "dialogs/dialogs_host.h"

#include <QString>

// The main widget as the list sees it: the open chat and whether another
// window covers the list, as a test sets them.
class TestHost : public DialogsHost {
public:
    Xmpp::Peer* activePeer() const override { return active; }
    QString activeMsgId() const override { return activeId; }
    bool contentOverlapped(QWidget*, const QRect&) const override { return overlapped; }

    Xmpp::Peer* active = nullptr;
    QString activeId;
    bool overlapped = false;
};
