#pragma once

#include "boxes/contacts_box.h"

// The contacts not yet in a group, to pick and invite into it; the
// invitation goes to the server from the box itself.
class InviteToGroupPeerSelectBox : public ContactsBox {
    Q_OBJECT

public:
    InviteToGroupPeerSelectBox(const QString &groupName, int width);
};
