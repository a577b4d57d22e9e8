#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// Requests of the versioned data sync, the changed-session sync, session
// history and message statuses, unread clearing, deletions, and the
// attention and pinned messages of groups. Each returns the base64 text of
// its message. The answers and pushed notices are read with readMessage():
// AllSyncResponse, UserPublicPresenceMessage, UserPrivateSyncResponse,
// ChangedMessageSyncResponse, ChatSessionMessageGetResponse,
// ChatSessionMessageStatusGetResponse, ChatSessionCleanUnreadResponse,
// ChatSessionDeleteResponse, ChatMessageDeleteResponse, the deletion,
// unread, attention and pin presences, GroupAttentionMessageGetResponse,
// GroupUnconfirmedTopMessageGetResponse and EndSessionInfo.
namespace Xmpp {

// The kinds of the versioned sync, in the order of their request fields.
enum class SyncKind {
    OwnPublicInfo = 0,
    OwnPrivateSettings = 1,
    CustomerService = 2,
    Friends = 3,
    Groups = 4,
    Channels = 5,
    GlobalParams = 6,
};
constexpr int kSyncKindCount = 7;

// A kind whose version has all bits set is left out of the request; any
// other value, 0 included, is sent. (The same bits as a signed -1.)
constexpr quint64 kSyncVersionLeftOut = ~quint64(0);
using SyncVersions = std::array<quint64, kSyncKindCount>;

// Every kind left out.
SyncVersions leftOutSyncVersions();

// AllSyncRequest with every kind whose version is not left out.
QByteArray buildAllSyncRequest(const SyncVersions &versions);
// AllSyncRequest for one kind (0-6); any other kind gives empty text.
QByteArray buildAllSyncRequest(int kind, quint64 version);

// One session the client holds, as the changed-session sync reports it.
struct ChangedSessionEntry {
    QString sessionId;
    qint64 firstSeqNo = 0;
    qint64 lastSeqNo = 0;
    int unreadCount = 0;
};

// ChangedMessageSyncRequest: the sessions in list order, channels and bots
// always asked for.
QByteArray buildChangedMessageSyncRequest(const QList<ChangedSessionEntry> &sessions);

// A page of a session's history (a negative length pages backwards).
QByteArray buildChatSessionMessageGetRequest(const QString &sessionId, quint64 seqNo, qint64 length);
QByteArray buildChatSessionMessageStatusGetRequest(const QString &sessionId, quint64 firstSeqNo,
                                                    quint64 lastSeqNo);
QByteArray buildChatSessionCleanUnreadRequest(const QString &sessionId);
QByteArray buildChatSessionDeleteRequest(const QString &sessionId);
QByteArray buildChatMessageDeleteRequest(const QString &sessionId, const QList<quint64> &seqNos);
QByteArray buildGroupAttentionMessageGetRequest(const QString &sessionId, quint64 seqNo, qint64 length);
QByteArray buildAttentionMessageManagementRequest(const QString &sessionId, const QList<quint64> &seqNos,
                                                   bool cancel);
QByteArray buildGroupUnconfirmedTopMessageGetRequest(const QString &sessionId, quint64 seqNo,
                                                      qint64 length);
QByteArray buildGroupTopMessageConfirmRequest(const QString &sessionId, const QList<quint64> &seqNos);

}  // namespace Xmpp
