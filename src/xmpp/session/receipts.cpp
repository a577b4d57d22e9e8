#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "core/text_checks.h"
#include "xmpp/model/receiptmessages.h"
#include "xmpp/model/remotedestroymessages.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/usersettings.h"

#include <QUuid>

namespace Xmpp {

namespace {

bool receiptsOn() { return userSetting(currentUserJid()).sendRecvReadReceipts; }

// Burnt, played or opened messages are confirmed when that happens.
bool confirmedLater(const Message &message)
{
    return message.burnType() == Message::BurnShould || message.type() == Message::Audio
           || message.type() == Message::Video || message.type() == Message::File;
}

QString idList(const QStringList &ids) { return QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']'); }

}  // namespace

QString XmppManager::sendControl(CtrlMessage *message, const ResultHandlerPtr &holder, const QString &failureLine,
                                 bool warning)
{
    // The id is the caller's answer, so it is made here rather than by the
    // message manager.
    if (message->msgId().isEmpty())
        message->setMsgId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString id = message->msgId();
    if (m_messageManager.sendChatMessage(message, 10, 6, holder))
        return id;
    if (warning)
        LOG_WARNING(failureLine);
    else
        LOG_ERROR(failureLine);
    return QString();
}

QString XmppManager::sendRecvReceipt(const QString &peer, const QString &messageId, const ResultHandlerPtr &holder)
{
    if (!receiptsOn())
        return QString();
    if (!XmppMessageStorage::instance()->message(messageId)) {
        LOG_WARNING(QStringLiteral("send recv receipt for unknown message %1").arg(messageId));
        return QString();
    }
    return sendControl(new RecvReceiptMessage(peer, messageId), holder,
                       QStringLiteral("send recv receipt message for message %1 failed.").arg(messageId));
}

QString XmppManager::sendReadReceipt(const QString &messageId, const ResultHandlerPtr &holder)
{
    Message *m = XmppMessageStorage::instance()->message(messageId);
    if (!m) {
        LOG_WARNING(QStringLiteral("send read receipt for unknown message %1").arg(messageId));
        return QString();
    }
    if (m->chatType() == Message::SingleChat)
        return sendUserReadReceipt(m->with(), messageId, holder);
    if (m->chatType() == Message::GroupChat)
        return sendGroupReadReceipt(m->with(), {messageId}, true, holder);
    return QString();
}

void XmppManager::sendReadReceipt(const QString &peer, const QStringList &messageIds, const ResultHandlerPtr &holder)
{
    for (const QString &id : messageIds) {
        Message *m = XmppMessageStorage::instance()->message(id);
        if (!m)
            LOG_WARNING(QStringLiteral("send read receipt for unknown message %1").arg(id));
        else if (confirmedLater(*m)) {
            if (holder)
                holder->controlResult(0, peer, id);
        } else
            sendUserReadReceipt(peer, id, holder);
    }
}

QString XmppManager::sendUserReadReceipt(const QString &peer, const QString &messageId, const ResultHandlerPtr &holder)
{
    if (peer == currentUsername() || !receiptsOn())
        return QString();
    Message *m = XmppMessageStorage::instance()->message(messageId);
    if (!m) {
        LOG_WARNING(QStringLiteral("send read receipt for unknown message %1").arg(messageId));
        return QString();
    }
    const QString id =
        sendControl(new ReadReceiptMessage(peer, messageId), holder,
                    QStringLiteral("send read receipt message for peer message %1 failed.").arg(messageId));
    if (!id.isEmpty())
        LOG_INFO(QStringLiteral("send user read receipt for message %1, burn type: %2, message type:%3")
                     .arg(messageId)
                     .arg(int(m->burnType()))
                     .arg(int(m->type())));
    return id;
}

QString XmppManager::sendGroupReadReceipt(const QString &group, const QStringList &messageIds, bool all,
                                          const ResultHandlerPtr &holder)
{
    if (!receiptsOn())
        return QString();
    QStringList confirmed = all ? messageIds : QStringList();
    if (!all) {
        for (const QString &id : messageIds) {
            Message *m = XmppMessageStorage::instance()->message(id);
            if (!m) {
                LOG_WARNING(QStringLiteral("send group read receipt for unknown message %1").arg(id));
            } else if (confirmedLater(*m)) {
                if (holder)
                    holder->controlResult(0, group, id);
            } else {
                confirmed.append(id);
                LOG_INFO(QStringLiteral("send group read receipt for message %1, burn type: %2, message type:%3")
                             .arg(id)
                             .arg(int(m->burnType()))
                             .arg(int(m->type())));
            }
        }
    }
    return sendControl(new GroupReadReceiptMessage(group, confirmed), holder,
                       QStringLiteral("send group recv receipt message for messages %1 failed.").arg(idList(confirmed)));
}

bool XmppManager::sendRemoteDestroy(const QString &peer, const QStringList &messageIds)
{
    const ResultHandlerPtr none;
    // Nothing can be sent to a peer of another form, and saying it was
    // would leave the caller thinking the other side deleted something.
    if (App::isUserIdString(peer)) {
        if (messageIds.isEmpty())
            return !sendControl(new JidRemoteDestroyMessage(peer), none,
                                QStringLiteral("failed send jid remote destroy command")).isEmpty();
        if (messageIds.size() == 1)
            return !sendControl(new RemoteDestroyMessage(peer, messageIds.first()), none,
                                QStringLiteral("failed send remote destroy command to message uids %1")
                                    .arg(idList(messageIds))).isEmpty();
        return !sendControl(new BulkRemoteDestroyMessage(peer, messageIds), none,
                            QStringLiteral("failed send bulk remote destroy command to message uids %1")
                                .arg(idList(messageIds))).isEmpty();
    }
    if (App::isUserIdPairString(peer)) {
        if (messageIds.isEmpty())
            return !sendControl(new RoomRemoteDestroyMessage(peer), none,
                                QStringLiteral("failed send room remote destroy command")).isEmpty();
        return !sendControl(new GroupRemoteDestroyMessage(peer, messageIds), none,
                            QStringLiteral("failed send group remote destroy command messages uids %1")
                                .arg(idList(messageIds))).isEmpty();
    }
    LOG_WARNING(QStringLiteral("remote destroy for %1 not sent: neither a user nor a group").arg(peer));
    return false;
}

bool XmppManager::sendRemoteDestroyReceipt(const QString &peer, const QStringList &messageIds,
                                           const QString &commandId)
{
    const ResultHandlerPtr none;
    if (App::isUserIdString(peer)) {
        if (messageIds.size() == 1)
            return !sendControl(new DestroyReceiptMessage(peer, messageIds.first(), commandId), none,
                                QStringLiteral("failed send remote destroy receipt command to message uids %1")
                                    .arg(idList(messageIds)), true).isEmpty();
        return !sendControl(new BulkDestroyReceiptsMessage(peer, messageIds, commandId), none,
                            QStringLiteral("failed send bulk remote destroy receipts command to message uids %1")
                                .arg(idList(messageIds)), true).isEmpty();
    }
    if (App::isUserIdPairString(peer)) {
        // One receipt per message: the group receipt names one id.
        bool sent = !messageIds.isEmpty();
        for (const QString &id : messageIds)
            sent = !sendControl(new GroupDestroyReceiptMessage(peer, id, commandId), none,
                                QStringLiteral("failed send group remote destroy receipt command to messages uids %1")
                                    .arg(idList({id})), true).isEmpty()
                   && sent;
        return sent;
    }
    LOG_WARNING(QStringLiteral("remote destroy receipt for %1 not sent: neither a user nor a group").arg(peer));
    return false;
}

bool XmppManager::sendRemoteDestroyReceipt(const QString &peer, const QString &sender, const QString &commandId)
{
    const ResultHandlerPtr none;
    if (App::isUserIdString(peer))
        return !sendControl(new BulkDestroyReceiptsMessage(peer, QStringList(), commandId), none,
                            QStringLiteral("failed send jid remote destroy receipts command"), true).isEmpty();
    if (App::isUserIdPairString(peer))
        return !sendControl(new RoomDestroyReceiptMessage(peer, sender, commandId), none,
                            QStringLiteral("failed send room remote destroy receipt command to group"), true).isEmpty();
    LOG_WARNING(QStringLiteral("remote destroy receipt for %1 not sent: neither a user nor a group").arg(peer));
    return false;
}

}  // namespace Xmpp
