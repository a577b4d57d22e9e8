#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Requests that change one field of the own public information or one
// property of a group, add a friend, query security-key data, and look up
// public users, groups and department members. Each returns the base64 text
// of its message; a property request writes exactly that property, never a
// user name or version. Answers and pushed updates are read with
// readMessage(): UserPublicSetResponse, MucRoomSetPropertiesResponse,
// MucroomBasicGetResponse, UserBasicGetResponse, PublicMucGetResponse,
// PublicUserGetResponse, PublicUserDepartmentResponse, OfVskeyDataResponse,
// MucRoomUpdatePresenceMessage and SubscribedMessage.
namespace Xmpp {

// Text fields of the own public information (UserPublicSetRequest).
enum class OwnTextField { Nickname, PublicId, DepartmentGroup, Duty, Label };
// Switches of the own public information.
enum class OwnSwitch { ShowPhone, ScreenshotPunish };

QByteArray buildUserPublicSetRequest(OwnTextField field, const QString &text);
QByteArray buildUserPublicSetRequest(OwnSwitch field, bool on);
// The avatar: the full-size photo first, then the thumbnail.
QByteArray buildUserPublicAvatarRequest(const QString &originalUrl, const QString &thumbUrl);
QByteArray buildUserPublicDepartmentRequest(quint64 departmentId);

// Text properties of a group (MucRoomSetPropertiesRequest).
enum class GroupTextProperty { Subject, PublicId };
// Switches of a group.
enum class GroupSwitch {
    OwnerOnlySpeaking,
    AudioOnly,
    ScreenshotPunish,
    MembersMayPin,
    AutoApproveJoin,
    HiddenMembers,
};

QByteArray buildMucRoomSetPropertiesRequest(const QString &group, GroupTextProperty property,
                                            const QString &text);
QByteArray buildMucRoomSetPropertiesRequest(const QString &group, GroupSwitch property, bool on);
// An empty list says so explicitly: the group is left without managers.
QByteArray buildMucRoomManagersRequest(const QString &group, const QStringList &managers);

QByteArray buildAddFriendRequest(const QString &username);
QByteArray buildOfVskeyDataRequestForQR(const QString &username);

// A page of public groups, only those whose owners made them public.
QByteArray buildPublicMucGetRequest(quint64 index, quint64 length, const QString &filter);
// The search: one page of up to 1000 groups from index 1, public or not.
QByteArray buildPublicMucSearchRequest(const QString &filter);
QByteArray buildPublicUserGetRequest(quint64 index, quint64 length, const QString &filter,
                                     bool checkPublicSwitch);
QByteArray buildPublicUserDepartmentRequest(quint64 departmentId, quint64 index, quint64 length);

}  // namespace Xmpp
