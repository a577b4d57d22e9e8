#pragma once

#include "kxmpp/kxmppelement.h"
#include "kxmpp/kxmppextendedaddress.h"

#include <QSharedDataPointer>
#include <QString>

class QDomElement;
class QXmlStreamWriter;
class KXmppChildElements;
class KXmppStanzaPrivate;

// Common base of every top-level element the stream reads or writes: the
// addressing attributes, id, language, stanza error, XEP-0033 addresses and
// the child elements a subclass did not understand (kept in document order).
// Copy-on-write value; copies are independent once one of them changes.
class KXmppStanza
{
public:
    // A stanza error (RFC 6120 section 8.3). Nothing is written while neither
    // a type nor a condition is set.
    class Error
    {
    public:
        enum Type {
            NoType = -1,
            Cancel = 0,
            Continue,
            Modify,
            Auth,
            Wait,
        };

        enum Condition {
            NoCondition = -1,
            BadRequest = 0,
            Conflict,
            FeatureNotImplemented,
            Forbidden,
            Gone,
            InternalServerError,
            ItemNotFound,
            JidMalformed,
            NotAcceptable,
            NotAllowed,
            NotAuthorized,
            PaymentRequired,
            RecipientUnavailable,
            Redirect,
            RegistrationRequired,
            RemoteServerNotFound,
            RemoteServerTimeout,
            ResourceConstraint,
            ServiceUnavailable,
            SubscriptionRequired,
            UndefinedCondition,
            UnexpectedRequest,
        };

        Error() = default;
        Error(Type type, Condition condition, const QString &text = QString());

        int code() const { return m_code; }
        void setCode(int code) { m_code = code; }
        Type type() const { return m_type; }
        void setType(Type type) { m_type = type; }
        Condition condition() const { return m_condition; }
        void setCondition(Condition condition) { m_condition = condition; }
        QString text() const { return m_text; }
        void setText(const QString &text) { m_text = text; }

        // Wire texts; an unset or unknown value maps to the empty text and
        // back to NoType / NoCondition (exact, case-sensitive).
        static QString typeToString(Type type);
        static Type typeFromString(const QString &text);
        static QString conditionToString(Condition condition);
        static Condition conditionFromString(const QString &text);

        void parse(const QDomElement &errorElement);
        void toXml(QXmlStreamWriter *writer) const;

    private:
        int m_code = 0;
        Type m_type = NoType;
        Condition m_condition = NoCondition;
        QString m_text;
    };

    explicit KXmppStanza(const QString &from = QString(), const QString &to = QString());
    KXmppStanza(const KXmppStanza &other);
    KXmppStanza &operator=(const KXmppStanza &other);
    virtual ~KXmppStanza();

    // Reads from, to, id, lang, the first "error" and the XEP-0033 addresses.
    // Subclasses call it first, then read their own part.
    virtual void parse(const QDomElement &element);
    virtual void toXml(QXmlStreamWriter *writer) const = 0;

    QString to() const;
    void setTo(const QString &to);
    QString from() const;
    void setFrom(const QString &from);
    QString id() const;
    void setId(const QString &id);
    QString lang() const;
    void setLang(const QString &lang);
    Error error() const;
    void setError(const Error &error);
    KXmppElementList extensions() const;
    void setExtensions(const KXmppElementList &extensions);
    KXmppExtendedAddressList extendedAddresses() const;
    void setExtendedAddresses(const KXmppExtendedAddressList &addresses);

    // The addresses block, then the extension elements: the tail of a message
    // or presence.
    void extensionsToXml(QXmlStreamWriter *writer) const;
    // The extension elements alone. A kept "error" child is left out while
    // the error field is written, so a stanza read and written again carries
    // one error, not two.
    void extensionElementsToXml(QXmlStreamWriter *writer) const;

    // Sets id to "kxmpp" followed by the next value of one process-wide
    // counter (GUI thread only; the counter is never reset).
    void generateAndSetNextId();

protected:
    // What parse() reads, from the element's children taken once for the
    // subclass's own part too.
    void parseCommon(const QDomElement &element, const KXmppChildElements &children);

private:
    QSharedDataPointer<KXmppStanzaPrivate> d;
};
