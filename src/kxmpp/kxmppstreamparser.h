#pragma once

#include "kxmpp/kxmppmarkupguard.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>

// Turns the bytes the server sends into the stream header and the stream's
// top-level elements, each handed on as soon as its end tag arrives, however
// the bytes are split. Unlike re-parsing the whole buffer per read, the cost
// is linear and nothing waits for unrelated later data.
//
// Refused as restricted XML (RFC 6120 section 11): document type
// declarations, processing instructions and entity references. Past the
// limits the stream ends by policy: an element still open after
// maxPendingBytes have arrived (a peer cannot make the buffer grow without
// bound); nesting deeper than maxDepth (readers of an element walk it
// recursively, and a message nested tens of thousands of levels deep would
// overflow the stack); more than maxAttributes attributes on one element or
// more than maxElementsPerStanza elements in one stanza (each is counted as
// its start tag arrives, so one message from another user cannot stall the
// client while it is built).
class KXmppStreamParser
{
public:
    struct Item
    {
        enum Kind {
            Header,     // the server's stream:stream start tag
            Element,    // one complete top-level element
            KeepAlive,  // a chunk of white space only
            StreamEnd,  // the server's closing stream tag
        };
        Kind kind;
        // Header: the root element with its attributes; Element: the element,
        // whose parent is a stand-in for the stream root. Null otherwise.
        QDomElement element;
        // Keeps the stand-in parent alive as long as the item.
        QDomElement root;
    };

    static constexpr qint64 defaultMaxPendingBytes = 4 * 1024 * 1024;
    // Levels below the stream root; real stanzas use fewer than twenty.
    static constexpr int maxDepth = 256;
    // Real stanzas carry fewer than a dozen attributes per element.
    static constexpr int maxAttributes = 64;
    // A roster of the whole organisation, items and groups, stays far below.
    static constexpr int maxElementsPerStanza = 100000;

    // Why the input was refused, as the stream error condition to send.
    enum Failure {
        NoFailure,
        NotWellFormed,
        RestrictedXml,
        PolicyViolation,
    };

    explicit KXmppStreamParser(qint64 maxPendingBytes = defaultMaxPendingBytes);

    // Forgets everything: the next bytes start a new stream (after STARTTLS
    // and after SASL success the server sends a fresh header).
    void reset();

    // Parses what the bytes complete. Returns false once the input is
    // malformed or too large; errorString() tells why, and every further
    // call fails until reset().
    bool feed(const QByteArray &bytes, QVector<Item> *items);

    bool hasFailed() const { return m_failure != NoFailure; }
    Failure failure() const { return m_failure; }
    // "not-well-formed", "restricted-xml" or "policy-violation"; empty while
    // nothing failed.
    QString failureCondition() const;
    QString errorString() const { return m_errorString; }
    // Bytes received since the last element completed.
    qint64 pendingBytes() const { return m_pendingBytes; }

private:
    bool fail(Failure failure, const QString &reason);
    QDomElement createElement();

    qint64 m_maxPendingBytes;
    KXmppMarkupGuard m_markupGuard{maxAttributes};
    QXmlStreamReader m_reader;
    QDomDocument m_document;
    QDomElement m_root;
    QVector<QDomElement> m_open;
    int m_depth = 0;
    int m_stanzaElements = 0;
    char m_lastSignificantByte = 0;
    qint64 m_pendingBytes = 0;
    Failure m_failure = NoFailure;
    QString m_errorString;
};
