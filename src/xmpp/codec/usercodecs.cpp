#include "xmpp/codec/usercodecs.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

namespace Xmpp {

namespace {

using UserText = std::string *(UserPublicSetRequest::*)();
using UserBool = void (UserPublicSetRequest::*)(bool);
using GroupText = std::string *(MucRoomSetPropertiesRequest::*)();
using GroupBool = void (MucRoomSetPropertiesRequest::*)(bool);

// Indexed by the enumerations of the header.
const UserText kOwnTextFields[] = {
    &UserPublicSetRequest::mutable_nickname, &UserPublicSetRequest::mutable_velkid,
    &UserPublicSetRequest::mutable_group, &UserPublicSetRequest::mutable_duty,
    &UserPublicSetRequest::mutable_label,
};
const UserBool kOwnSwitchSetters[] = {
    &UserPublicSetRequest::set_show_phone_switch,
    &UserPublicSetRequest::set_screenshot_punish,
};
const GroupText kGroupTextFields[] = {
    &MucRoomSetPropertiesRequest::mutable_subject,
    &MucRoomSetPropertiesRequest::mutable_velkid,
};
const GroupBool kGroupSwitchSetters[] = {
    &MucRoomSetPropertiesRequest::set_only_owner_voice,
    &MucRoomSetPropertiesRequest::set_only_audio,
    &MucRoomSetPropertiesRequest::set_screenshot_punish,
    &MucRoomSetPropertiesRequest::set_membersendtopmessage,
    &MucRoomSetPropertiesRequest::set_autorequestagree,
    &MucRoomSetPropertiesRequest::set_memberhide,
};

MucRoomSetPropertiesRequest groupRequest(const QString &group)
{
    MucRoomSetPropertiesRequest request;
    request.set_mucroommname(group.toStdString());
    return request;
}

template <typename Request>
QByteArray usernameOnly(const QString &username)
{
    Request request;
    request.set_username(username.toStdString());
    return Protobuf::serializeToByteArray(request);
}

template <typename Request>
void fillPage(Request &request, quint64 index, quint64 length, const QString &filter, bool checkPublic)
{
    request.set_index(index);
    request.set_len(length);
    request.set_filter(filter.toStdString());
    request.set_checkpublicswitch(checkPublic);
}

}  // namespace

QByteArray buildUserPublicSetRequest(OwnTextField field, const QString &text)
{
    UserPublicSetRequest request;
    *(request.*kOwnTextFields[int(field)])() = text.toStdString();
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildUserPublicSetRequest(OwnSwitch field, bool on)
{
    UserPublicSetRequest request;
    (request.*kOwnSwitchSetters[int(field)])(on);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildUserPublicAvatarRequest(const QString &originalUrl, const QString &thumbUrl)
{
    UserPublicSetRequest request;
    request.set_photo_original_url(originalUrl.toStdString());
    request.set_photo_thumb_url(thumbUrl.toStdString());
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildUserPublicDepartmentRequest(quint64 departmentId)
{
    UserPublicSetRequest request;
    request.set_departmentid(departmentId);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildMucRoomSetPropertiesRequest(const QString &group, GroupTextProperty property,
                                            const QString &text)
{
    MucRoomSetPropertiesRequest request = groupRequest(group);
    *(request.*kGroupTextFields[int(property)])() = text.toStdString();
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildMucRoomSetPropertiesRequest(const QString &group, GroupSwitch property, bool on)
{
    MucRoomSetPropertiesRequest request = groupRequest(group);
    (request.*kGroupSwitchSetters[int(property)])(on);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildMucRoomManagersRequest(const QString &group, const QStringList &managers)
{
    MucRoomSetPropertiesRequest request = groupRequest(group);
    request.set_emptymucroommanagers(managers.isEmpty());
    for (const QString &manager : managers)
        request.add_mucroommanagers(manager.toStdString());
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildAddFriendRequest(const QString &username)
{
    return usernameOnly<AddFriendRequest>(username);
}

QByteArray buildOfVskeyDataRequestForQR(const QString &username)
{
    return usernameOnly<OfVskeyDataRequestForQR>(username);
}

QByteArray buildPublicMucGetRequest(quint64 index, quint64 length, const QString &filter)
{
    PublicMucGetRequest request;
    fillPage(request, index, length, filter, true);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildPublicMucSearchRequest(const QString &filter)
{
    PublicMucGetRequest request;
    fillPage(request, 1, 1000, filter, false);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildPublicUserGetRequest(quint64 index, quint64 length, const QString &filter,
                                     bool checkPublicSwitch)
{
    PublicUserGetRequest request;
    fillPage(request, index, length, filter, checkPublicSwitch);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildPublicUserDepartmentRequest(quint64 departmentId, quint64 index, quint64 length)
{
    PublicUserDepartmentRequest request;
    request.set_departmentid(departmentId);
    request.set_index(index);
    request.set_len(length);
    request.set_needdepartmentid(true);
    return Protobuf::serializeToByteArray(request);
}

}  // namespace Xmpp
