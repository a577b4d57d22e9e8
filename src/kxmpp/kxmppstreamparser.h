#pragma once

#include "kxmpp/kxmppdombuilder.h"
#include "kxmpp/kxmppstreamedroster.h"
#include "kxmpp/kxmppxmltokenizer.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QVector>

#include <functional>
#include <string_view>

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
//
// The roster is the one element that grows with the organisation: once
// allowRosters() names who may send it, an iq from such a sender whose
// query is in jabber:iq:roster is bounded by its items (maxRosterItems),
// by maxRosterElements and by maxRosterBytes instead of the caps above;
// past them it fails as OversizedRoster. Its items are read as values
// (Item::rosterItems) instead of elements.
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
        // For a roster from a roster sender: its items, read as values and
        // left out of the element's query.
        QSharedPointer<const KXmppStreamedRoster::Items> rosterItems;
    };

    static constexpr qint64 defaultMaxPendingBytes = 4 * 1024 * 1024;
    // Levels below the stream root; real stanzas use fewer than twenty.
    static constexpr int maxDepth = 256;
    // Real stanzas carry fewer than a dozen attributes per element.
    static constexpr int maxAttributes = 64;
    static constexpr int maxElementsPerStanza = 100000;
    // The largest organisation's roster with groups and names stays below
    // these.
    static constexpr int maxRosterItems = 100000;
    static constexpr int maxRosterElements = 1000000;
    static constexpr qint64 maxRosterBytes = 64 * 1024 * 1024;

    // Why the input was refused, as the stream error condition to send.
    enum Failure {
        NoFailure,
        NotWellFormed,
        RestrictedXml,
        PolicyViolation,
        // Past the roster's caps: the server sends the same roster on every
        // sign-in, so trying again ends the same way.
        OversizedRoster,
    };

    explicit KXmppStreamParser(qint64 maxPendingBytes = defaultMaxPendingBytes);

    // Forgets everything, allowRosters() included: the next bytes start a
    // new stream (after STARTTLS and after SASL success the server sends a
    // fresh header).
    void reset();

    // Rosters from senders whose "from" the check accepts (empty included)
    // are bounded by the roster caps; without a check none are.
    void allowRosters(const std::function<bool(const QString &from)> &isRosterSender);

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
    bool failOnTokenizer();
    // Counts the element whose start tag was just read against its
    // stanza's caps; false once past them.
    bool countElement(const KXmppXmlTokenizer::Tag &tag);

    qint64 m_maxPendingBytes;
    KXmppXmlTokenizer m_tokenizer{maxAttributes};
    KXmppDomBuilder m_builder;
    QDomElement m_root;
    QVector<QDomElement> m_open;
    int m_depth = 0;
    int m_stanzaElements = 0;
    std::function<bool(const QString &)> m_isRosterSender;
    // The current stanza is an iq from a roster sender, and its query is a
    // roster.
    bool m_rosterSenderStanza = false;
    // The stanza is a roster: its caps are the roster's to its end.
    bool m_inRoster = false;
    // Inside the roster's query, whose items are read as values.
    bool m_readingRoster = false;
    int m_rosterItems = 0;
    KXmppStreamedRoster m_streamedRoster;
    char m_lastSignificantByte = 0;
    qint64 m_pendingBytes = 0;
    Failure m_failure = NoFailure;
    QString m_errorString;
};
