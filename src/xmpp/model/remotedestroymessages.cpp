#include "xmpp/model/remotedestroymessages.h"

#include "xmpp/model/addressing.h"
#include "xmpp/model/sessioncontext.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

namespace Xmpp {

namespace {

const QString kGroupService = QStringLiteral("gremotedestroy");
const QString kIdListKey = QStringLiteral("destroy_msgs_id_list_key");

QString destructionAddress(const QString &peer)
{
    return joinUserAndDomain(peer, QStringLiteral("remotedestroy.") + serverDomain());
}

QString roomJid(const QString &roomId)
{
    return joinUserAndDomain(roomId, QStringLiteral("conference.") + serverDomain());
}

QString newStanzaId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The stanza form every outgoing destruction request and receipt shares.
void address(CtrlMessage &stanza, const QString &to, const QString &kind)
{
    stanza.setType(KXmppMessage::Chat);
    stanza.setTo(to);
    stanza.setCtrlMsgType(kind);
}

}  // namespace

RemoteDestroyMessage::RemoteDestroyMessage(const QString &peer, const QString &messageId)
{
    address(*this, destructionAddress(peer), QStringLiteral("remote_destroy"));
    stampNow();
    setBody(messageId);
    setMsgId(messageId);
    setId(newStanzaId());
    setWith(bareJidOf(peer));
    m_peer = peer;
    m_messageIds = QStringList{messageId};
}

RemoteDestroyMessage::RemoteDestroyMessage(const QSharedPointer<ChatMessage> &received)
    : CtrlMessage(received)
{
    m_messageIds = QStringList{body()};
    m_peer = fromOwnAccount() ? jidUserPart(with()) : fromUser();
    acceptForPeer();
    // One destroys only what one wrote; another device of the account, its
    // own messages.
    keepWrittenBy(fromUser());
}

JidRemoteDestroyMessage::JidRemoteDestroyMessage(const QString &peer)
{
    address(*this, destructionAddress(peer), QStringLiteral("jid_remote_destroy"));
    stampNow();
    setBody(bareJidOf(Session::currentUsername()));
    setWith(bareJidOf(peer));
    m_peer = peer;
}

JidRemoteDestroyMessage::JidRemoteDestroyMessage(const QSharedPointer<ChatMessage> &received)
    : CtrlMessage(received)
{
    m_peer = jidUserPart(body());
    m_destroyTime = timestamp();
    if (fromUser().isEmpty() || bareJid(body()) != bareJidOf(fromUser())) {
        refuse(QStringLiteral("the body names another peer than the sender"));
        m_destroyTime.clear();
    }
}

BulkRemoteDestroyMessage::BulkRemoteDestroyMessage(const QString &peer, const QStringList &messageIds)
{
    address(*this, destructionAddress(peer), QStringLiteral("bulk_remote_destroy"));
    stampNow();
    setJsonBody({{kIdListKey, QJsonArray::fromStringList(messageIds)}});
    setWith(bareJidOf(peer));
    m_peer = peer;
    m_messageIds = messageIds;
}

BulkRemoteDestroyMessage::BulkRemoteDestroyMessage(const QSharedPointer<ChatMessage> &received)
    : CtrlMessage(received)
{
    m_messageIds = jsonStrings(jsonBody().value(kIdListKey));
    m_peer = fromUser();
    acceptForPeer();
    keepWrittenBy(fromUser());
}

GroupRemoteDestroyMessage::GroupRemoteDestroyMessage(const QString &roomId,
                                                     const QStringList &messageIds)
{
    address(*this, serviceAddress(kGroupService), QStringLiteral("bulk_remote_destroy"));
    stampNow();
    setJsonBody({{QStringLiteral("mucroom"), roomId},
                 {QStringLiteral("messageidlist"), QJsonArray::fromStringList(messageIds)}});
    setWith(roomJid(roomId));
    m_peer = roomId;
    m_messageIds = messageIds;
}

RoomRemoteDestroyMessage::RoomRemoteDestroyMessage(const QString &roomId)
{
    address(*this, serviceAddress(kGroupService), QStringLiteral("room_remote_destroy"));
    stampNow();
    setJsonBody({{QStringLiteral("mucroom"), roomId}});
    setWith(roomJid(roomId));
    m_peer = roomId;
}

RoomRemoteDestroyMessage::RoomRemoteDestroyMessage(const QSharedPointer<ChatMessage> &received)
    : CtrlMessage(received)
{
    m_peer = jsonBody().value(QLatin1String("mucroom")).toVariant().toString();
    m_sender = jidLastPart(from());
    // An occupant speaks through the room's address too, so the room alone
    // vouches for nobody: only the service, or a member whose role allows
    // it, destroys a room's history.
    const bool fromRoomMember = !serverDomain().isEmpty() && bareJid(from()) == roomJid(m_peer) &&
                                from().contains(QLatin1Char('/')) &&
                                Session::mayDestroyRoomHistory(m_peer, m_sender);
    if (m_peer.isEmpty() || (!fromService(kGroupService) && !fromRoomMember))
        refuse(QStringLiteral("room destruction neither from the service nor from a member allowed to"));
}

DestroyReceiptMessage::DestroyReceiptMessage(const QString &peer, const QString &messageId,
                                             const QString &received)
{
    address(*this, destructionAddress(peer), QStringLiteral("remote_destroy_receipts"));
    stampNow();
    setBody(messageId);
    setMsgId(messageId);
    setId(newStanzaId());
    setReceived(received);
    setWith(bareJidOf(peer));
    m_peer = peer;
    m_messageIds = QStringList{messageId};
}

DestroyReceiptMessage::DestroyReceiptMessage(const QSharedPointer<ChatMessage> &received)
    : CtrlMessage(received)
{
    m_messageIds = QStringList{body()};
    m_peer = fromUser();
    acceptForPeer();
}

BulkDestroyReceiptsMessage::BulkDestroyReceiptsMessage(const QString &peer,
                                                       const QStringList &messageIds,
                                                       const QString &received)
{
    address(*this, destructionAddress(peer), QStringLiteral("bulk_remote_destroy_receipts"));
    stampNow();
    setJsonBody({{kIdListKey, QJsonArray::fromStringList(messageIds)}});
    setReceived(received);
    setWith(bareJidOf(peer));
    m_peer = peer;
    m_messageIds = messageIds;
}

BulkDestroyReceiptsMessage::BulkDestroyReceiptsMessage(const QSharedPointer<ChatMessage> &received)
{
    setFrom(received->from());
    if (!received->body().isEmpty()) {
        setBody(received->body());
        m_messageIds = jsonStrings(jsonBody().value(kIdListKey));
    }
    m_peer = fromUser();
    acceptForPeer();
}

GroupDestroyReceiptMessage::GroupDestroyReceiptMessage(const QString &roomId,
                                                       const QString &messageId,
                                                       const QString &received)
{
    address(*this, serviceAddress(kGroupService), QStringLiteral("muc_remote_destroy_receipts"));
    stampNow();
    setJsonBody({{QStringLiteral("mucroom"), roomId}, {QStringLiteral("messageid"), messageId}});
    setMsgId(messageId);
    setId(newStanzaId());
    setReceived(received);
    m_peer = roomId;
    m_messageIds = QStringList{messageId};
}

RoomDestroyReceiptMessage::RoomDestroyReceiptMessage(const QString &roomId, const QString &sender,
                                                     const QString &received)
{
    address(*this, serviceAddress(kGroupService), QStringLiteral("room_remote_destroy_receipts"));
    stampNow();
    setJsonBody({{QStringLiteral("mucroom"), roomId}, {QStringLiteral("sender"), sender}});
    setReceived(received);
    m_peer = roomId;
    m_sender = sender;
}

JidDestroyReceiptsMessage::JidDestroyReceiptsMessage(const QSharedPointer<ChatMessage> &received)
{
    setFrom(received->from());
    setMsgId(received->msgId());
    setCtrlMsgType(received->ctrlMsgType());
    m_peer = jidUserPart(received->body());
    m_destroyTime = received->timestamp();
    if (fromUser().isEmpty() || bareJid(received->body()) != bareJidOf(fromUser())) {
        refuse(QStringLiteral("the body names another peer than the sender"));
        m_destroyTime.clear();
    }
}

CipherTextDestroyMessage::CipherTextDestroyMessage(const QSharedPointer<ChatMessage> &notice)
{
    setType(Normal);
    setFrom(bareJidOf(Session::currentUsername()));
    setTo(notice->from());
    setBody(notice->msgId());
    setPropType(kTypeCtrl);
    setCtrlMsgType(QStringLiteral("ciphertext_destroy_receipts"));
    setTimestamp(QString::number(QDateTime::currentMSecsSinceEpoch()));
}

}  // namespace Xmpp
