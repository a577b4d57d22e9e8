#include "xmpp/codec/storagecodecs.h"

#include "core/text_checks.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

namespace Xmpp {

QByteArray buildPeltoDirectoryCreateRequest(const QString &name, quint64 parentId)
{
    PeltoDirectoryCreateRequest request;
    request.set_name(name.toStdString());
    request.set_parentdirectoryid(parentId);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildPeltoDirectoryModifyRequest(quint64 categoryId, const QString &name)
{
    PeltoDirectoryModifyRequest request;
    request.set_directoryid(categoryId);
    request.set_name(name.toStdString());
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildPeltoDirectoryDeleteRequest(quint64 categoryId)
{
    PeltoDirectoryDeleteRequest request;
    request.set_directoryid(categoryId);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildPeltoMessageDirectoryQueryRequest(quint64 categoryId, quint64 index)
{
    PeltoMessageDirectoryQueryRequest request;
    request.set_directoryid(categoryId);
    request.set_index(index);
    request.set_len(kCloudCategoryPageLength);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildPeltoMessageSetRequest(quint64 categoryId, const QList<quint64> &seqNos)
{
    PeltoMessageSetRequest request;
    request.set_directoryid(categoryId);
    for (quint64 seqNo : seqNos)
        request.add_seqnos(seqNo);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildGetUploadTokeRequest(const QString &policy, const QString &receiver, int chatType,
                                     quint64 size)
{
    GetUploadTokeRequest request;
    request.set_policy(policy.toStdString());
    request.set_duration(kUploadTokenSeconds);
    request.set_receiver(receiver.toStdString());
    if (ChatType_IsValid(chatType))
        request.set_type(ChatType(chatType));
    request.set_size(size);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildGetSeaweedfsUploadTokenRequest(const QString &sessionId, quint64 size, int chatType)
{
    GetSeaweedfsUploadTokenRequest request;
    request.set_sessionid(sessionId.toStdString());
    request.set_size(size);
    if (chatType == ChannelChat || chatType == BotChat)
        request.set_type(ChatType(chatType));
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildGetSeaweedfsCapacityRequest(const QString &sessionId)
{
    GetSeaweedfsCapacityRequest request;
    request.set_sessionid(sessionId.toStdString());
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildCapacityManagementGetRequest(const QString &name, quint64 index, quint64 length,
                                             int sortType)
{
    CapacityManagementGetRequest request;
    request.set_name(name.toStdString());
    request.set_index(index);
    request.set_len(length);
    request.set_type(App::isUserIdString(name) ? SingleChat : GroupChat);
    if (ResultSortType_IsValid(sortType))
        request.set_sorttype(ResultSortType(sortType));
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildMessageManagementGetRequest(const QString &sessionId, int contentType, quint64 index,
                                            quint64 length, const QString &filter)
{
    MessageManagementGetRequest request;
    request.set_sessionid(sessionId.toStdString());
    if (MessageContentType_IsValid(contentType))
        request.set_msgtype(MessageContentType(contentType));
    request.set_index(index);
    request.set_len(length);
    request.set_filter(filter.toStdString());
    return Protobuf::serializeToByteArray(request);
}

}  // namespace Xmpp
