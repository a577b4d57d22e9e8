#include "xmpp/session/messagesessionrelay.h"

#include "xmpp/session/xmppmanager.h"

#include <QMetaObject>
#include <QVariantList>

namespace Xmpp {

namespace {

QVariantList variants(const QStringList &texts)
{
    QVariantList list;
    list.reserve(texts.size());
    for (const QString &text : texts)
        list << text;
    return list;
}

}  // namespace

void MessageSessionRelay::requestMissingMessages(const QString &peer, qint64 lastSeq, qint64 count)
{
    m_manager->pullSessionMessages(peer, lastSeq, count);
}

bool MessageSessionRelay::sendServerReceiptAck(const QString &stanzaId)
{
    return m_manager->sendServerReceiptAck(stanzaId);
}

void MessageSessionRelay::sendRemoteDestroyReceipt(const QString &peer, const QStringList &messageIds,
                                                   const QString &stanzaId)
{
    m_manager->sendRemoteDestroyReceipt(peer, messageIds, stanzaId);
}

void MessageSessionRelay::sendPeerRemoteDestroyReceipt(const QString &peer, const QString &peerOrSender,
                                                       const QString &stanzaId)
{
    m_manager->sendRemoteDestroyReceipt(peer, peerOrSender, stanzaId);
}

void MessageSessionRelay::sendRecvReceipt(const QString &messageId, const QString &peer)
{
    XmppManager *manager = m_manager;
    QMetaObject::invokeMethod(manager, [manager, peer, messageId] { manager->sendRecvReceipt(peer, messageId); });
}

void MessageSessionRelay::updateMsgStatusFromServer(int status, Message *message)
{
    m_manager->updateMsgStatusFromServer(status, message);
}

void MessageSessionRelay::recvReceiptReceived(const QString &peer, const QString &id)
{
    emit m_manager->recvReceiptReceived(peer, id);
}

void MessageSessionRelay::readReceiptReceived(const QString &peer, const QString &id)
{
    emit m_manager->readReceiptReceived(peer, id);
}

void MessageSessionRelay::burnReceiptReceived(const QString &peer, const QStringList &ids)
{
    emit m_manager->burnReceiptReceived(peer, ids);
}

void MessageSessionRelay::groupSomeoneReadReceiptReceived(const QString &peer, const QString &id)
{
    emit m_manager->groupSomeoneReadReceiptReceived(peer, id);
}

void MessageSessionRelay::groupAllReadReceiptReceived(const QString &peer, const QString &id)
{
    emit m_manager->groupAllReadReceiptReceived(peer, id);
}

void MessageSessionRelay::groupSomeoneBurntReceiptReceived(const QString &peer, const QString &id)
{
    emit m_manager->groupSomeoneBurntReceiptReceived(peer, id);
}

void MessageSessionRelay::groupAllBurntReceiptReceived(const QString &peer, const QString &id)
{
    emit m_manager->groupAllBurntReceiptReceived(peer, id);
}

void MessageSessionRelay::remoteDestroyReceived(const QString &peer, const QStringList &ids)
{
    emit m_manager->remoteDestroyReceived(peer, ids);
}

void MessageSessionRelay::peerRemoteDestroyReceived(const QString &peer, const QString &who, qint64 destroyTime)
{
    emit m_manager->peerRemoteDestroyReceived(peer, who, qulonglong(destroyTime));
}

void MessageSessionRelay::incomingVoipCall(const QString &peer, const QString &callId, const QString &subject,
                                           const QString &caller, const QStringList &callees, bool video,
                                           bool conference)
{
    emit m_manager->incomingVoipCall(peer, callId, subject, caller, variants(callees), video, conference);
}

void MessageSessionRelay::incomingVoipKick(const QString &peer, const QString &callId, const QString &caller,
                                           const QStringList &callees)
{
    emit m_manager->incomingVoipKick(peer, callId, caller, variants(callees));
}

void MessageSessionRelay::incomingVoipAudioCtrl(const QString &peer, const QString &callId, const QString &caller,
                                                const QStringList &callees, bool outputOn)
{
    emit m_manager->incomingVoipAudioCtrl(peer, callId, caller, variants(callees), outputOn);
}

void MessageSessionRelay::incomingVoipVideoCtrl(const QString &peer, const QString &callId, const QString &caller,
                                                const QStringList &callees, bool outputOn)
{
    emit m_manager->incomingVoipVideoCtrl(peer, callId, caller, variants(callees), outputOn);
}

void MessageSessionRelay::translateAttention(const QString &user, const QString &body)
{
    emit m_manager->translateAttention(user, body);
}

void MessageSessionRelay::newMessageReceived(Message *message) { emit m_manager->newMessageReceived(message); }

void MessageSessionRelay::logsCollectionCmdReceived(const QString &collectId, const QString &startTime,
                                                    const QString &endTime)
{
    emit m_manager->logsCollectionCmdReceived(collectId, startTime, endTime);
}

void MessageSessionRelay::historyMsgPulled(Peer *peer) { emit m_manager->historyMsgPulled(peer); }

void MessageSessionRelay::receiveAttentionMsg(const QString &with) { emit m_manager->receiveAttentionMsg(with); }

void MessageSessionRelay::receiveAtMsg(const QString &with) { emit m_manager->receiveAtMsg(with); }

void MessageSessionRelay::receiveReplayMsg(const QString &with) { emit m_manager->receiveReplayMsg(with); }

}  // namespace Xmpp
