#pragma once

#include "xmpp/messaging/messagingseams.h"

namespace Xmpp {

class XmppManager;

// What the message manager and its pulled-history threads ask of the
// session, carried out by the session manager: requests become its own
// requests, events its signals. Calls from other threads that send reach
// the manager's thread first.
class MessageSessionRelay : public MessageSession
{
public:
    explicit MessageSessionRelay(XmppManager *manager) : m_manager(manager) {}

    void requestMissingMessages(const QString &peer, qint64 lastSeq, qint64 count) override;
    bool sendServerReceiptAck(const QString &stanzaId) override;
    void sendRemoteDestroyReceipt(const QString &peer, const QStringList &messageIds,
                                  const QString &stanzaId) override;
    void sendPeerRemoteDestroyReceipt(const QString &peer, const QString &peerOrSender,
                                      const QString &stanzaId) override;
    void sendRecvReceipt(const QString &messageId, const QString &peer) override;
    void updateMsgStatusFromServer(int status, Message *message) override;

    void recvReceiptReceived(const QString &peer, const QString &id) override;
    void readReceiptReceived(const QString &peer, const QString &id) override;
    void burnReceiptReceived(const QString &peer, const QStringList &ids) override;
    void groupSomeoneReadReceiptReceived(const QString &peer, const QString &id) override;
    void groupAllReadReceiptReceived(const QString &peer, const QString &id) override;
    void groupSomeoneBurntReceiptReceived(const QString &peer, const QString &id) override;
    void groupAllBurntReceiptReceived(const QString &peer, const QString &id) override;
    void remoteDestroyReceived(const QString &peer, const QStringList &ids) override;
    void peerRemoteDestroyReceived(const QString &peer, const QString &who, qint64 destroyTime) override;
    void incomingVoipCall(const QString &peer, const QString &callId, const QString &subject, const QString &caller,
                          const QStringList &callees, bool video, bool conference) override;
    void incomingVoipKick(const QString &peer, const QString &callId, const QString &caller,
                          const QStringList &callees) override;
    void incomingVoipAudioCtrl(const QString &peer, const QString &callId, const QString &caller,
                               const QStringList &callees, bool outputOn) override;
    void incomingVoipVideoCtrl(const QString &peer, const QString &callId, const QString &caller,
                               const QStringList &callees, bool outputOn) override;
    void translateAttention(const QString &user, const QString &body) override;
    void newMessageReceived(Message *message) override;
    void logsCollectionCmdReceived(const QString &collectId, const QString &startTime,
                                   const QString &endTime) override;
    void historyMsgPulled(Peer *peer) override;
    void receiveAttentionMsg(const QString &with) override;
    void receiveAtMsg(const QString &with) override;
    void receiveReplayMsg(const QString &with) override;

private:
    XmppManager *m_manager;
};

}  // namespace Xmpp
