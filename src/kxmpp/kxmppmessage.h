#pragma once

#include "kxmpp/kxmppstanza.h"

#include <QDateTime>

class KXmppMessagePrivate;

// The "message" stanza with the published extensions it understands: chat
// states, XHTML-IM, receipts, delays (current and legacy form), attention,
// conference invitations and chat markers.
//
// Derived message classes replace only parse: they call KXmppMessage::parse
// and read their payload from the extension list, where every child this
// class does not consume is kept in document order. For sending they put the
// payload into the extension list, which toXml writes last.
class KXmppMessage : public KXmppStanza
{
public:
    enum Type {
        Error = 0,
        Normal,
        Chat,
        GroupChat,
        Headline,
    };

    enum State {
        None = 0,
        Active,
        Inactive,
        Gone,
        Composing,
        Paused,
    };

    enum Marker {
        NoMarker = 0,
        Received,
        Displayed,
        Acknowledged,
    };

    enum StampType {
        LegacyDelayedDelivery = 0,  // "x" in "jabber:x:delay"
        DelayedDelivery,            // "delay" in "urn:xmpp:delay"
    };

    explicit KXmppMessage(const QString &from = QString(), const QString &to = QString(),
                          const QString &body = QString(), const QString &thread = QString());
    KXmppMessage(const KXmppMessage &other);
    KXmppMessage &operator=(const KXmppMessage &other);
    ~KXmppMessage() override;

    Type type() const;
    void setType(Type type);
    QDateTime stamp() const;
    void setStamp(const QDateTime &stamp);
    StampType stampType() const;
    void setStampType(StampType stampType);
    State state() const;
    void setState(State state);
    bool isAttentionRequested() const;
    void setAttentionRequested(bool requested);
    QString body() const;
    void setBody(const QString &body);
    QString subject() const;
    // Also marks the subject as present, so an empty one is written as
    // "<subject/>" (which clears a room's subject).
    void setSubject(const QString &subject);
    // The message carries a subject element, possibly empty.
    bool hasSubject() const;
    QString thread() const;
    void setThread(const QString &thread);
    // Inner markup of the XHTML body. Only well-formed markup is sent: the
    // writer re-emits it through the XML writer and drops it otherwise.
    QString html() const;
    void setHtml(const QString &html);
    QString receiptId() const;
    void setReceiptId(const QString &id);
    bool isReceiptRequested() const;
    void setReceiptRequested(bool requested);
    QString mucInvitationJid() const;
    void setMucInvitationJid(const QString &jid);
    QString mucInvitationPassword() const;
    void setMucInvitationPassword(const QString &password);
    QString mucInvitationReason() const;
    void setMucInvitationReason(const QString &reason);
    bool isMarkable() const;
    void setMarkable(bool markable);
    Marker marker() const;
    QString markedId() const;
    QString markedThread() const;
    void setMarker(Marker marker, const QString &markedId = QString(), const QString &markedThread = QString());

    void parse(const QDomElement &element) override;
    void toXml(QXmlStreamWriter *writer) const override;

private:
    QSharedDataPointer<KXmppMessagePrivate> d;
};
