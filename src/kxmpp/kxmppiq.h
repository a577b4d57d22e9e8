#pragma once

#include "kxmpp/kxmppstanza.h"

class KXmppIqPrivate;

// The "iq" stanza and the base of every IQ class. Payload classes override
// only parseElementFromChild and toXmlElementFromChild.
class KXmppIq : public KXmppStanza
{
public:
    enum Type {
        Error = 0,
        Get,
        Set,
        Result,
    };

    // Every IQ is born with a fresh generated id.
    explicit KXmppIq(Type type = Get);
    KXmppIq(const KXmppIq &other);
    KXmppIq &operator=(const KXmppIq &other);
    ~KXmppIq() override;

    Type type() const;
    void setType(Type type);

    static QString typeToString(Type type);

    // Reads the common part and the type (an unknown type text keeps the
    // current type), then hands the whole "iq" to parseElementFromChild.
    void parse(const QDomElement &element) override;
    // Writes "iq" with id, to, from, type, then the payload, then the error.
    // The language tag and the extended addresses are not written.
    void toXml(QXmlStreamWriter *writer) const override;

protected:
    // Receives the whole "iq" element. The base keeps every child element,
    // "error" included, as the extension list.
    virtual void parseElementFromChild(const QDomElement &element);
    // Runs right after the "iq" attributes: an override may still add
    // attributes to "iq" before writing its child elements.
    virtual void toXmlElementFromChild(QXmlStreamWriter *writer) const;

private:
    QSharedDataPointer<KXmppIqPrivate> d;
};
