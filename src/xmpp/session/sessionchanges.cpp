#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/codec/synccodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/historypaging.h"

#include "protobuf/velkchat.pb.h"

// Deleting a chat, deleting some of its messages and clearing its unread
// count are stored on the server, so that the account's other devices
// follow. The change on this device is the caller's; these requests only
// tell the server.

namespace Xmpp {

namespace {

constexpr int kRequestSeconds = 10;
constexpr int kDeleteSessionRetries = 6;
constexpr int kSessionChangeRetries = 60;

QString sessionIdFor(const QString &peer) { return sessionIdOf(XmppManager::currentUsername(), peer); }

// The shared start of the three result slots: the acknowledgement the
// server waits for, and the failure line. True when the answer arrived.
bool answered(XmppManager &manager, XmppResult result, const KXmppStanza *iq, const char *failureLine)
{
    const QString id = iq ? iq->id() : QString();
    if (result == XmppResultSuccess || result == XmppResultError)
        manager.sendServerReceiptAck(id);
    if (result != XmppResultSuccess) {
        LOG_WARNING(QString::fromLatin1(failureLine).arg(id).arg(int(result)));
        return false;
    }
    return true;
}

}  // namespace

bool XmppManager::deleteSession(const QString &peer)
{
    noteChatDeleted(peer);
    const QString sessionId = sessionIdFor(peer);
    auto *iq = new DeleteSessionIq(QString::fromLatin1(buildChatSessionDeleteRequest(sessionId)));
    return !sendRequest(iq, kRequestSeconds, kDeleteSessionRetries, &XmppManager::onDeleteSessionResult).isEmpty();
}

bool XmppManager::deleteSessionMessages(const QString &peer, const QList<int> &seqNos)
{
    // Messages that never reached the server have no number to name; the
    // request still goes out, with none.
    QList<quint64> numbered;
    for (const int seqNo : seqNos)
        if (seqNo > 0)
            numbered.append(quint64(seqNo));
    auto *iq = new DeleteSessionMsgsIq(
        QString::fromLatin1(buildChatMessageDeleteRequest(sessionIdFor(peer), numbered)), peer);
    return !sendRequest(iq, kRequestSeconds, kSessionChangeRetries, &XmppManager::onDeleteSessionMsgsResult).isEmpty();
}

bool XmppManager::cleanSessionUnread(const QString &peer)
{
    if (connectState() != Connected)
        return false;
    // Neither the customer-service chat nor the chat with oneself has an
    // unread count on the server.
    if (peer == customerServiceName() || peer == currentUsername())
        return true;
    auto *iq = new CleanSessionUnreadIq(QString::fromLatin1(buildChatSessionCleanUnreadRequest(sessionIdFor(peer))));
    return !sendRequest(iq, kRequestSeconds, kSessionChangeRetries, &XmppManager::onCleanSessionUnreadResult).isEmpty();
}

void XmppManager::onDeleteSessionResult(Xmpp::XmppResult result, KXmppStanza *iq)
{
    if (answered(*this, result, iq, "delete session %1 failed(%2)"))
        LOG_INFO(QStringLiteral("onDeleteSessionResult"));
}

void XmppManager::onDeleteSessionMsgsResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    if (!answered(*this, result, stanza, "delete session msgs %1 failed(%2)"))
        return;
    if (const auto *iq = dynamic_cast<const DeleteSessionMsgsIq *>(stanza)) {
        const auto read = readMessage<ChatMessageDeleteResponse>(iq->resultText().toLatin1());
        const ChatMessageDeleteResponse &response = read.message;
        // Deleted messages of the chat with oneself free cloud-notes space.
        if (read.isWhole() && response.has_result() && response.result().return_code() == 0
            && iq->peerName() == currentUsername())
            queryCloudNotesCapacity();
    }
    LOG_INFO(QStringLiteral("onDeleteSessionMsgsResult"));
}

void XmppManager::onCleanSessionUnreadResult(Xmpp::XmppResult result, KXmppStanza *iq)
{
    if (answered(*this, result, iq, "clean session unread %1 failed(%2)"))
        LOG_INFO(QStringLiteral("onCleanSessionUnreadResult"));
}

}  // namespace Xmpp
