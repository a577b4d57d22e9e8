/*
 * Opens the contact list in its invite mode and supplies the callback that sends the picked ids
 * through the session's manager.
 */
#include "boxes/invite_to_group_box.h"

#include "core/logs.h"
#include "xmpp/session/xmppmanager.h"

InviteToGroupPeerSelectBox::InviteToGroupPeerSelectBox(const QString &groupName, int width)
    : ContactsBox(Invite, groupName, QString(), width) {
    inviteMembers = [](const QString &group, const QStringList &ids) {
        Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
        // An empty result counts as not sent, just like a missing manager.
        if (!manager || manager->inviteGroupMembers(group, ids).isEmpty()) {
            LOG_WARNING(QStringLiteral("group invitation to %1 not sent").arg(group.left(64)));
        }
    };
}
