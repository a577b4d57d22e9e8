#pragma once

#include "xmpp/model/ctrlmessage.h"

namespace Xmpp {

// A receipt about one message of a one-to-one chat. Incoming: the peer is
// the sender, or, when another device of the signed-in account sent it, the
// conversation it names.
class SingleReceiptMessage : public CtrlMessage
{
protected:
    // Outgoing to peer about the message id; the peer device comes from the
    // stored message.
    SingleReceiptMessage(const QString &kind, const QString &peer, const QString &messageId);
    explicit SingleReceiptMessage(const QSharedPointer<ChatMessage> &received);
};

class RecvReceiptMessage : public SingleReceiptMessage
{
public:
    RecvReceiptMessage(const QString &peer, const QString &messageId)
        : SingleReceiptMessage(QStringLiteral("recv_receipts"), peer, messageId) {}
    explicit RecvReceiptMessage(const QSharedPointer<ChatMessage> &received)
        : SingleReceiptMessage(received) {}
};

class ReadReceiptMessage : public SingleReceiptMessage
{
public:
    ReadReceiptMessage(const QString &peer, const QString &messageId)
        : SingleReceiptMessage(QStringLiteral("read_receipts"), peer, messageId) {}
    explicit ReadReceiptMessage(const QSharedPointer<ChatMessage> &received)
        : SingleReceiptMessage(received) {}
};

class BurnReceiptMessage : public SingleReceiptMessage
{
public:
    // Names only the messages its sender may have read and burnt.
    explicit BurnReceiptMessage(const QSharedPointer<ChatMessage> &received);
};

// Receipts about group messages. They are relayed by the message-status
// service; from anyone else they are refused.
class GroupReceiptMessage : public CtrlMessage
{
protected:
    GroupReceiptMessage() = default;
    // listKey: "messageidlist" (an array) or "messageid" (one id).
    GroupReceiptMessage(const QSharedPointer<ChatMessage> &received, const char *listKey);
};

class GroupReadReceiptMessage : public GroupReceiptMessage
{
public:
    // Outgoing to the message-status service.
    GroupReadReceiptMessage(const QString &roomId, const QStringList &messageIds);
    explicit GroupReadReceiptMessage(const QSharedPointer<ChatMessage> &received)
        : GroupReceiptMessage(received, "messageidlist") {}
};

class GroupBurnReceiptMessage : public GroupReceiptMessage
{
public:
    explicit GroupBurnReceiptMessage(const QSharedPointer<ChatMessage> &received)
        : GroupReceiptMessage(received, "messageidlist") {}
};

class GroupSomeoneReadReceiptMessage : public GroupReceiptMessage
{
public:
    explicit GroupSomeoneReadReceiptMessage(const QSharedPointer<ChatMessage> &received)
        : GroupReceiptMessage(received, "messageid") {}
};

class GroupAllReadReceiptMessage : public GroupReceiptMessage
{
public:
    explicit GroupAllReadReceiptMessage(const QSharedPointer<ChatMessage> &received)
        : GroupReceiptMessage(received, "messageid") {}
};

class GroupSomeoneBurnReceiptMessage : public GroupReceiptMessage
{
public:
    explicit GroupSomeoneBurnReceiptMessage(const QSharedPointer<ChatMessage> &received)
        : GroupReceiptMessage(received, "messageid") {}
};

class GroupAllBurnReceiptMessage : public GroupReceiptMessage
{
public:
    explicit GroupAllBurnReceiptMessage(const QSharedPointer<ChatMessage> &received)
        : GroupReceiptMessage(received, "messageid") {}
};

}  // namespace Xmpp
