#include "xmpp/iq/grouppropertyiqs.h"

#include "protobuf/serialization.h"
#include "xmpp/model/addressing.h"

#include "protobuf/velkchat.pb.h"

namespace Xmpp {

namespace {

MucRoomSetPropertiesRequest requestFor(const QString &group)
{
    MucRoomSetPropertiesRequest request;
    request.set_mucroommname(group.toStdString());
    return request;
}

QString textOf(const MucRoomSetPropertiesRequest &request)
{
    return QString::fromLatin1(Protobuf::serializeToByteArray(request));
}

}  // namespace

GroupPropertyIq::GroupPropertyIq()
    : ProtoBufBaseIQ(Set)
{
    setTo(serverDomain());
    setElementName(QStringLiteral("mucroom"));
    setElementNamespace(customNamespace(QStringLiteral("/protocol/xmpp/iq/mucroom#updatenew")));
}

GroupEditPhotoIq::GroupEditPhotoIq(const QString &group, const QString &avatarUrl)
{
    MucRoomSetPropertiesRequest request = requestFor(group);
    request.set_avatarurl(avatarUrl.toStdString());
    setRequestText(textOf(request));
}

GroupSwitchIq::GroupSwitchIq(const QString &group, bool on, Setter setter)
    : m_on(on)
{
    MucRoomSetPropertiesRequest request = requestFor(group);
    (request.*setter)(on);
    setRequestText(textOf(request));
}

GroupRemoteDestroyIq::GroupRemoteDestroyIq(const QString &group, bool on)
    : GroupSwitchIq(group, on, &MucRoomSetPropertiesRequest::set_remotedestroyallowed)
{
}

GroupPublicSwitchIq::GroupPublicSwitchIq(const QString &group, bool on)
    : GroupSwitchIq(group, on, &MucRoomSetPropertiesRequest::set_ispublic)
{
}

GroupVelkIdSearchableIq::GroupVelkIdSearchableIq(const QString &group, bool on)
    : GroupSwitchIq(group, on, &MucRoomSetPropertiesRequest::set_velkidsearch)
{
}

}  // namespace Xmpp
