#pragma once

#include <QByteArray>
#include <QString>

class MucRoomUpdatePresenceMessage;
class UserPrivateSyncResponse;
class UserPublicPresenceMessage;

namespace Xmpp {

class Group;
class Message;
class User;

// What applying a pushed notice announces. The information-sync manager
// relays each as the session manager's signal or request; tests record them.
class PushEffects
{
public:
    virtual ~PushEffects() = default;
    virtual void userUpdated(User *user) = 0;
    virtual void groupUpdated(Group *group) = 0;
    virtual void selfUpdated() = 0;
    virtual void selfVelkChanged() = 0;
    // A notice message filed in a group's history.
    virtual void noticeFiled(Message *message) = 0;
    // The account became or stopped being owner or manager of the group:
    // its join applications are now listed to the account, or no longer.
    virtual void applicationAnswerersChanged(Group *group) = 0;
};

// The private-settings push: applied only when it names the signed-in user
// (false otherwise, nothing changed). Only the settings a push carries are
// taken; the record is saved and selfUpdated announced when one changed.
// Per-peer entries apply to known peers only, each announced.
bool applyPrivateSettingsPush(const UserPrivateSyncResponse &push, PushEffects &effects);

// The user update notice from sender (the user part of the pushing address,
// empty when the domain itself pushed it): a user may only announce their
// own profile, and only a known one. True when the notice reached a known
// user, whether or not it changed a field.
bool applyUserUpdateNotice(const UserPublicPresenceMessage &notice, const QString &sender, PushEffects &effects);

// The group update notice's "roominfo" text: false, with the log line, for
// text that is no JSON object or an empty one; otherwise the group id (may
// be empty) and the base64 text of its notice.
bool readRoomInfo(const QString &text, QString *group, QByteArray *protoinfo);

// Applies the notice to a group the signed-in user is a member of; any
// other is dropped with a log line. Notice messages of the changes are
// filed under ids made from noticeId, so the same notice files them once.
void applyGroupUpdateNotice(const QString &group, const MucRoomUpdatePresenceMessage &notice,
                            const QString &noticeId, PushEffects &effects);

}  // namespace Xmpp
