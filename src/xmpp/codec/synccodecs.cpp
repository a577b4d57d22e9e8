#include "xmpp/codec/synccodecs.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

namespace Xmpp {

namespace {

template <typename Request>
void fillPage(Request &request, const QString &sessionId, quint64 seqNo, qint64 length)
{
    request.set_sessionid(sessionId.toStdString());
    request.set_messageseqno(seqNo);
    request.set_len(length);
}

template <typename Request>
void fillSequenceNumbers(Request &request, const QString &sessionId, const QList<quint64> &seqNos)
{
    request.set_sessionid(sessionId.toStdString());
    for (quint64 seqNo : seqNos)
        request.add_seqnos(seqNo);
}

template <typename Request>
QByteArray sessionOnly(const QString &sessionId)
{
    Request request;
    request.set_sessionid(sessionId.toStdString());
    return Protobuf::serializeToByteArray(request);
}

}  // namespace

SyncVersions leftOutSyncVersions()
{
    SyncVersions versions;
    versions.fill(kSyncVersionLeftOut);
    return versions;
}

QByteArray buildAllSyncRequest(const SyncVersions &versions)
{
    AllSyncRequest request;
    const auto wanted = [&](SyncKind kind) { return versions[size_t(kind)] != kSyncVersionLeftOut; };
    const auto version = [&](SyncKind kind) { return versions[size_t(kind)]; };
    if (wanted(SyncKind::OwnPublicInfo))
        request.mutable_my_public_sync()->set_versioncode(version(SyncKind::OwnPublicInfo));
    if (wanted(SyncKind::OwnPrivateSettings))
        request.mutable_my_private_sync()->set_versioncode(version(SyncKind::OwnPrivateSettings));
    if (wanted(SyncKind::CustomerService))
        request.mutable_velk_sekro_sync()->set_versioncode(version(SyncKind::CustomerService));
    if (wanted(SyncKind::Friends))
        request.mutable_friends_sync_request()->set_versioncode(version(SyncKind::Friends));
    if (wanted(SyncKind::Groups))
        request.mutable_mucrooms_sync_request()->set_versioncode(version(SyncKind::Groups));
    if (wanted(SyncKind::Channels))
        request.mutable_channels_sync()->set_versioncode(version(SyncKind::Channels));
    if (wanted(SyncKind::GlobalParams))
        request.mutable_global_params_sync()->set_versioncode(version(SyncKind::GlobalParams));
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildAllSyncRequest(int kind, quint64 version)
{
    if (kind < 0 || kind >= kSyncKindCount)
        return QByteArray();
    SyncVersions versions = leftOutSyncVersions();
    versions[size_t(kind)] = version;
    return buildAllSyncRequest(versions);
}

QByteArray buildChangedMessageSyncRequest(const QList<ChangedSessionEntry> &sessions)
{
    ChangedMessageSyncRequest request;
    request.mutable_changedsessionlist()->Reserve(sessions.size());
    for (const ChangedSessionEntry &entry : sessions) {
        ChangedChatSessionInfo *session = request.add_changedsessionlist();
        session->set_sessionid(entry.sessionId.toStdString());
        session->set_firstmessageseqno(quint64(entry.firstSeqNo));
        session->set_lastmessageseqno(quint64(entry.lastSeqNo));
        session->set_unreadcount(uint(entry.unreadCount));
    }
    request.set_enablechannel(true);
    request.set_enablebot(true);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildChatSessionMessageGetRequest(const QString &sessionId, quint64 seqNo, qint64 length)
{
    ChatSessionMessageGetRequest request;
    fillPage(request, sessionId, seqNo, length);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildChatSessionMessageStatusGetRequest(const QString &sessionId, quint64 firstSeqNo,
                                                    quint64 lastSeqNo)
{
    ChatSessionMessageStatusGetRequest request;
    request.set_sessionid(sessionId.toStdString());
    request.set_firstmessageseqno(firstSeqNo);
    request.set_lastmessageseqno(lastSeqNo);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildChatSessionCleanUnreadRequest(const QString &sessionId)
{
    return sessionOnly<ChatSessionCleanUnreadRequest>(sessionId);
}

QByteArray buildChatSessionDeleteRequest(const QString &sessionId)
{
    return sessionOnly<ChatSessionDeleteRequest>(sessionId);
}

QByteArray buildChatMessageDeleteRequest(const QString &sessionId, const QList<quint64> &seqNos)
{
    ChatMessageDeleteRequest request;
    fillSequenceNumbers(request, sessionId, seqNos);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildGroupAttentionMessageGetRequest(const QString &sessionId, quint64 seqNo, qint64 length)
{
    GroupAttentionMessageGetRequest request;
    fillPage(request, sessionId, seqNo, length);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildAttentionMessageManagementRequest(const QString &sessionId, const QList<quint64> &seqNos,
                                                   bool cancel)
{
    AttentionMessageManagementRequest request;
    fillSequenceNumbers(request, sessionId, seqNos);
    request.set_cancel(cancel);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildGroupUnconfirmedTopMessageGetRequest(const QString &sessionId, quint64 seqNo,
                                                      qint64 length)
{
    GroupUnconfirmedTopMessageGetRequest request;
    fillPage(request, sessionId, seqNo, length);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildGroupTopMessageConfirmRequest(const QString &sessionId, const QList<quint64> &seqNos)
{
    GroupTopMessageConfirmRequest request;
    fillSequenceNumbers(request, sessionId, seqNos);
    return Protobuf::serializeToByteArray(request);
}

}  // namespace Xmpp
