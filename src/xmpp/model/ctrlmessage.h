#pragma once

#include "xmpp/model/chatmessage.h"

#include <QJsonObject>
#include <QSharedPointer>
#include <QStringList>

namespace Xmpp {

// Base of the control stanzas: chat stanzas of the ctrl family that tell
// the other side something happened (receipts, calls, remote destruction).
//
// An incoming control stanza speaks only for its authenticated sender: a
// kind a service sends is accepted only from that service's address, a kind
// a user sends only when the peer it names is the sender. A refused stanza
// has isAccepted() false, empty members and one warning in the log; callers
// act on accepted stanzas only.
class CtrlMessage : public ChatMessage
{
public:
    // An outgoing control stanza.
    CtrlMessage();
    // Copies from, to, with, the kind, the id (also as stanza id), the body
    // and the timestamp of a received stanza.
    explicit CtrlMessage(const QSharedPointer<ChatMessage> &received);

    QString peer() const { return m_peer; }
    QString sender() const { return m_sender; }
    QStringList messageIds() const { return m_messageIds; }
    bool isAccepted() const { return m_accepted; }

protected:
    // "message.prop.time" (when asked) and "message.prop.timestamp" from now.
    void stampNow(bool withTime = true);
    // Compact JSON with sorted keys.
    void setJsonBody(const QJsonObject &object);
    QJsonObject jsonBody() const;

    // The user whose address at the server's domain sent the stanza; empty
    // for any other sender and while the domain is unknown.
    QString fromUser() const;
    // The sender is the signed-in account (another of its devices).
    bool fromOwnAccount() const;
    // The sender is service + "." + the server's domain, exactly.
    bool fromService(const QString &service) const;
    // Refuses the stanza: clears the members and logs why.
    void refuse(const QString &reason);
    // Refuses the stanza when no peer could be named from its sender;
    // otherwise drops the message ids stored for another conversation than
    // the peer, so a stanza acts only on its own conversation's messages.
    void acceptForPeer();
    // Drops the message ids stored as written by another than the author,
    // so a stanza acts only on the messages its sender may speak for.
    void keepWrittenBy(const QString &author);

    QString m_peer;
    QString m_sender;
    QStringList m_messageIds;

private:
    // Drops the message ids whose stored property is another than value;
    // otherwise says what such a message is, for the log.
    void keepIdsWhose(const QString &property, const QString &value, const QString &otherwise);

    bool m_accepted = true;
};

// The texts of a JSON array.
QStringList jsonStrings(const QJsonValue &array);

}  // namespace Xmpp
