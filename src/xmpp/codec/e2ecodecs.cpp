#include "xmpp/codec/e2ecodecs.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

namespace Xmpp {

namespace {

void assignBytes(std::string *field, const QByteArray &bytes)
{
    field->assign(bytes.constData(), size_t(bytes.size()));
}

}  // namespace

QByteArray buildFriendE2EKeyBundleQueryRequest(const QString &username)
{
    FriendE2EKeyBundleQueryRequest request;
    request.set_username(username.toStdString());
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildMucroomE2EKeyBundleQueryRequest(const QString &group)
{
    MucroomE2EKeyBundleQueryRequest request;
    request.set_mucroom(group.toStdString());
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildE2EMessageHead(quint32 otkIndex, quint32 ratchetCount, const QByteArray &messageMF,
                               const QByteArray &signature, const QByteArray &hmac)
{
    E2EMessageHead head;
    head.set_otkindex(qint64(otkIndex));
    head.set_ratchetcount(qint64(ratchetCount));
    assignBytes(head.mutable_message_mf(), messageMF);
    assignBytes(head.mutable_message_signature(), signature);
    assignBytes(head.mutable_message_hmac(), hmac);
    return Protobuf::serializeToBytes(head);
}

QByteArray buildE2EMessage(const QByteArray &head, const QByteArray &content)
{
    E2EMessage message;
    message.set_type(E2E_GM);
    assignBytes(message.mutable_head(), head);
    assignBytes(message.mutable_messagecontent(), content);
    return Protobuf::serializeToByteArray(message);
}

QByteArray buildMcuInviteRequest(const QString &callId, const QString &subject,
                                 const QStringList &members, const QStringList &pushList)
{
    McuInviteRequest request;
    request.set_callid(callId.toStdString());
    request.set_subject(subject.toStdString());
    for (const QString &member : members)
        request.add_memberlist(member.toStdString());
    for (const QString &push : pushList)
        request.add_pushlist(push.toStdString());
    request.set_type(VideoMcu);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildExternalApplicationsRequest()
{
    ExternalApplicationsRequest request;
    request.set_app_plt(Windows);
    return Protobuf::serializeToByteArray(request);
}

}  // namespace Xmpp
