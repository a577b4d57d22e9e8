#pragma once

#include "xmpp/model/ctrlmessage.h"

namespace Xmpp {

// Requests to destroy messages on the other side and their receipts. Each
// request and receipt of a one-to-one chat goes to the peer's destruction
// address (peer@remotedestroy.<domain>), each group one to the group
// destruction service (gremotedestroy.<domain>).

class RemoteDestroyMessage : public CtrlMessage
{
public:
    // The stanza id is a fresh UUID; "message.prop.id" keeps the message id.
    RemoteDestroyMessage(const QString &peer, const QString &messageId);
    explicit RemoteDestroyMessage(const QSharedPointer<ChatMessage> &received);
};

// Every message of the one-to-one chat with the requester.
class JidRemoteDestroyMessage : public CtrlMessage
{
public:
    explicit JidRemoteDestroyMessage(const QString &peer);
    // Accepted only when the body names the sender.
    explicit JidRemoteDestroyMessage(const QSharedPointer<ChatMessage> &received);
    QString destroyTime() const { return m_destroyTime; }

private:
    QString m_destroyTime;
};

class BulkRemoteDestroyMessage : public CtrlMessage
{
public:
    BulkRemoteDestroyMessage(const QString &peer, const QStringList &messageIds);
    explicit BulkRemoteDestroyMessage(const QSharedPointer<ChatMessage> &received);
};

class GroupRemoteDestroyMessage : public CtrlMessage
{
public:
    GroupRemoteDestroyMessage(const QString &roomId, const QStringList &messageIds);
};

// A room's whole history. Accepted only from the group destruction service
// or from the room it names.
class RoomRemoteDestroyMessage : public CtrlMessage
{
public:
    explicit RoomRemoteDestroyMessage(const QString &roomId);
    explicit RoomRemoteDestroyMessage(const QSharedPointer<ChatMessage> &received);
};

class DestroyReceiptMessage : public CtrlMessage
{
public:
    // received: the stanza id of the request answered.
    DestroyReceiptMessage(const QString &peer, const QString &messageId, const QString &received);
    // The peer is the account that sent it, and the message one of its chat.
    explicit DestroyReceiptMessage(const QSharedPointer<ChatMessage> &received);
};

class BulkDestroyReceiptsMessage : public CtrlMessage
{
public:
    BulkDestroyReceiptsMessage(const QString &peer, const QStringList &messageIds,
                               const QString &received);
    explicit BulkDestroyReceiptsMessage(const QSharedPointer<ChatMessage> &received);
};

class GroupDestroyReceiptMessage : public CtrlMessage
{
public:
    GroupDestroyReceiptMessage(const QString &roomId, const QString &messageId,
                               const QString &received);
};

class RoomDestroyReceiptMessage : public CtrlMessage
{
public:
    RoomDestroyReceiptMessage(const QString &roomId, const QString &sender, const QString &received);
};

// The sender's "destroyed everything" receipt; accepted only when the body
// names the sender.
class JidDestroyReceiptsMessage : public CtrlMessage
{
public:
    explicit JidDestroyReceiptsMessage(const QSharedPointer<ChatMessage> &received);
    QString destroyTime() const { return m_destroyTime; }

private:
    QString m_destroyTime;
};

// The answer to a cipher-text destruction notice, sent straight back to the
// notice's sender.
class CipherTextDestroyMessage : public ChatMessage
{
public:
    explicit CipherTextDestroyMessage(const QSharedPointer<ChatMessage> &notice);
};

}  // namespace Xmpp
