#include "xmpp/model/receiptmessages.h"

#include "xmpp/model/addressing.h"
#include "xmpp/model/sessioncontext.h"

#include <QJsonArray>

namespace Xmpp {

namespace {
const QString kStatusService = QStringLiteral("mucmessagestatus");
}

SingleReceiptMessage::SingleReceiptMessage(const QString &kind, const QString &peer,
                                           const QString &messageId)
{
    const QString address = peer == Session::customerServiceName() ? serviceAddress(peer)
                                                                   : bareJidOf(peer);
    setType(Chat);
    setTo(address);
    setBody(messageId);
    setCtrlMsgType(kind);
    stampNow();
    setWith(address);
    setWithDevice(Session::sourceDeviceOf(messageId));
    m_peer = peer;
    m_messageIds = QStringList{messageId};
}

SingleReceiptMessage::SingleReceiptMessage(const QSharedPointer<ChatMessage> &received)
    : CtrlMessage(received)
{
    m_messageIds = QStringList{body()};
    if (fromOwnAccount())
        m_peer = jidUserPart(with());
    else if (isCustomerServiceJid(from()))
        m_peer = Session::customerServiceName();
    else
        m_peer = fromUser();
    acceptForPeer();
}

BurnReceiptMessage::BurnReceiptMessage(const QSharedPointer<ChatMessage> &received)
    : SingleReceiptMessage(received)
{
    // The peer read what the account sent it; another device of the account
    // read the peer's messages there, and its burns must reach this copy too.
    if (!fromOwnAccount())
        keepWrittenBy(Session::currentUsername());
}

GroupReceiptMessage::GroupReceiptMessage(const QSharedPointer<ChatMessage> &received,
                                         const char *listKey)
    : CtrlMessage(received)
{
    if (!fromService(kStatusService)) {
        refuse(QStringLiteral("group receipts come from the message-status service only"));
        return;
    }
    const QJsonObject object = jsonBody();
    const QJsonValue ids = object.value(QLatin1String(listKey));
    // A list kind without its array names no message, not one empty id.
    if (ids.isArray())
        m_messageIds = jsonStrings(ids);
    else if (!object.isEmpty() && qstrcmp(listKey, "messageid") == 0)
        m_messageIds = QStringList{ids.toVariant().toString()};
    m_peer = object.value(QLatin1String("mucroom")).toVariant().toString();
    acceptForPeer();
}

GroupReadReceiptMessage::GroupReadReceiptMessage(const QString &roomId, const QStringList &messageIds)
{
    setType(Chat);
    setTo(serviceAddress(kStatusService));
    setJsonBody({{QStringLiteral("mucroom"), roomId},
                 {QStringLiteral("messageidlist"), QJsonArray::fromStringList(messageIds)}});
    setCtrlMsgType(QStringLiteral("muc_read_receipts"));
    stampNow();
    m_peer = roomId;
    m_messageIds = messageIds;
}

}  // namespace Xmpp
