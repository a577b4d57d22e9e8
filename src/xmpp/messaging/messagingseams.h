#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Xmpp {

class Group;
class Message;
class Peer;

// What the message manager, its threads and the control dispatch ask of the
// signed-in session. The session manager implements it; its event calls
// become the session's signals. Calls marked "any thread" may come from a
// pulled-history thread; the session delivers its signals to the GUI thread.
class MessageSession
{
public:
    virtual ~MessageSession() = default;

    // Asks for the peer's messages after lastSeq; the answer returns as a
    // kind-1 history page.
    virtual void requestMissingMessages(const QString &peer, qint64 lastSeq, qint64 count) = 0;
    // Acknowledges a control stanza to the server; false when not written.
    virtual bool sendServerReceiptAck(const QString &stanzaId) = 0;
    virtual void sendRemoteDestroyReceipt(const QString &peer, const QStringList &messageIds,
                                          const QString &stanzaId) = 0;
    // The one-peer form: peerOrSender is null for a whole chat, the sender
    // for a room.
    virtual void sendPeerRemoteDestroyReceipt(const QString &peer, const QString &peerOrSender,
                                              const QString &stanzaId) = 0;
    // Any thread.
    virtual void sendRecvReceipt(const QString &messageId, const QString &peer) = 0;
    // Any thread.
    virtual void updateMsgStatusFromServer(int status, Message *message) = 0;

    // Events of received control, system and history messages.
    virtual void recvReceiptReceived(const QString &peer, const QString &id) = 0;
    virtual void readReceiptReceived(const QString &peer, const QString &id) = 0;
    virtual void burnReceiptReceived(const QString &peer, const QStringList &ids) = 0;
    virtual void groupSomeoneReadReceiptReceived(const QString &peer, const QString &id) = 0;
    virtual void groupAllReadReceiptReceived(const QString &peer, const QString &id) = 0;
    virtual void groupSomeoneBurntReceiptReceived(const QString &peer, const QString &id) = 0;
    virtual void groupAllBurntReceiptReceived(const QString &peer, const QString &id) = 0;
    virtual void remoteDestroyReceived(const QString &peer, const QStringList &ids) = 0;
    virtual void peerRemoteDestroyReceived(const QString &peer, const QString &who, qint64 destroyTime) = 0;
    virtual void incomingVoipCall(const QString &peer, const QString &callId, const QString &subject,
                                  const QString &caller, const QStringList &callees, bool video,
                                  bool conference) = 0;
    virtual void incomingVoipKick(const QString &peer, const QString &callId, const QString &caller,
                                  const QStringList &callees) = 0;
    virtual void incomingVoipAudioCtrl(const QString &peer, const QString &callId, const QString &caller,
                                       const QStringList &callees, bool outputOn) = 0;
    virtual void incomingVoipVideoCtrl(const QString &peer, const QString &callId, const QString &caller,
                                       const QStringList &callees, bool outputOn) = 0;
    virtual void translateAttention(const QString &user, const QString &body) = 0;
    virtual void newMessageReceived(Message *message) = 0;
    virtual void logsCollectionCmdReceived(const QString &collectId, const QString &startTime,
                                           const QString &endTime) = 0;
    // Any thread.
    virtual void historyMsgPulled(Peer *peer) = 0;
    virtual void receiveAttentionMsg(const QString &with) = 0;
    virtual void receiveAtMsg(const QString &with) = 0;
    virtual void receiveReplayMsg(const QString &with) = 0;
};

// The message store as the manager and its threads use it; every call may
// come from any thread (the store guards its maps).
class MessageStore
{
public:
    virtual ~MessageStore() = default;
    // The stored message of the id, loaded when not cached; null when none.
    virtual Message *message(const QString &uniqueId) = 0;
    // The first message with a sequence number from the id on towards older
    // messages (the id's own included); null when none.
    virtual Message *nearestSequenced(const QString &uniqueId, bool backward) = 0;
    // The server's delivery status for a message built later from the id.
    virtual void recordServerStatus(const QString &id, int status) = 0;
    virtual void insertIntoCache(Message *message) = 0;
    virtual void insertIntoPeerList(Message *message) = 0;
    virtual void markAttention(const QString &id) = 0;
    // The id was entered (deleted) less than a minute ago.
    virtual bool isRecentlyRequested(const QString &id) = 0;
    // Creates, stores and files a notice; null when one of the id exists.
    virtual Message *createTipsMessage(const QString &id, const QString &peer, int tipsKind,
                                       const QString &sender, const QString &timestamp, const QString &seqNo) = 0;
};

// The peer store as the manager and its threads use it; any thread.
class PeerStore
{
public:
    virtual ~PeerStore() = default;
    // The peer of a name, created on a miss; null when it cannot be.
    virtual Peer *peer(const QString &name) = 0;
    // The peer of a name of any form; null when it resolves to none.
    virtual Peer *peerByName(const QString &name) = 0;
    virtual Group *group(const QString &id) = 0;
    virtual QStringList groupIds() = 0;
};

// Not owned; null to remove. Until a store is installed its steps are
// skipped: no message or peer is found and nothing is filed.
void setMessageStore(MessageStore *store);
void setPeerStore(PeerStore *store);
MessageStore *messageStore();
PeerStore *peerStore();

}  // namespace Xmpp
