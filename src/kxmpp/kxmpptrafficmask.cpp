#include "kxmpp/kxmpptrafficmask.h"

#include "kxmpp/kxmppstanzanamespaces.h"

#include <QVector>

#include <string_view>

namespace {

enum class Mode {
    Keep,       // everything is logged
    Payload,    // text and attribute values dropped unless payloads are kept
    SaslText,   // text always dropped, attributes kept
    Secret,     // text and attribute values always dropped
};

enum class Kind {
    Other,
    MessageRoot,
    IqRoot,
    PresenceRoot,
};

// Names, namespaces and values are pieces of the input, which outlives a
// run: a tag is read without a copy of any of them.
struct Frame
{
    QStringRef name;
    QStringRef ns;
    Mode mode;
    Kind kind;
    // Of a property: the text of its name, which comes before its value.
    QStringRef propertyName;
};

struct Attribute
{
    QStringRef name;
    QStringRef value;
    QChar quote;
};

QStringRef valueOf(const QVector<Attribute> &attributes, QLatin1String name)
{
    for (const Attribute &attribute : attributes) {
        if (attribute.name == name)
            return attribute.value;
    }
    return QStringRef();
}

// What the brief form needs of a message stanza whose start this chunk
// holds to write it as one short line once its end comes.
struct MessageSummary
{
    bool open = false;
    int start = 0;
    QStringRef id;
    QStringRef from;
    QStringRef to;
    QStringRef type;
    int children = 0;
    QStringRef childName;
    QStringRef childNs;
    QStringRef childId;
};

const QLatin1String knownMessageNamespaces[] = {
    QLatin1String(ns_chat_states),
    QLatin1String(ns_receipts),
    QLatin1String(ns_delay),
    QLatin1String(ns_legacy_delay),
    QLatin1String(ns_attention),
    QLatin1String(ns_chat_markers),
    QLatin1String(ns_extended_addressing),
    QLatin1String(ns_stanza),
};

const QLatin1String knownIqNamespaces[] = {
    QLatin1String(ns_bind),
    QLatin1String(ns_session),
    QLatin1String(ns_auth),
    QLatin1String(ns_stanza),
    QLatin1String("urn:xmpp:ping"),
    QLatin1String("urn:xmpp:time"),
    QLatin1String("jabber:iq:roster"),
    QLatin1String("jabber:iq:version"),
    QLatin1String("jabber:iq:last"),
    QLatin1String("http://jabber.org/protocol/disco#info"),
    QLatin1String("http://jabber.org/protocol/disco#items"),
    QLatin1String("http://jabber.org/protocol/muc#admin"),
    QLatin1String("http://jabber.org/protocol/muc#owner"),
};

// Custom IQ payloads whose answers hold private key bundles under names that
// say nothing of it: the account sync's and the group directory's (its pages
// and its search) list the user's groups with each group's private bundle.
const QLatin1String privateKeyPayloads[] = {
    QLatin1String("allinfosync"),
    QLatin1String("publicmuc"),
    QLatin1String("mucroombasic"),
};

// Properties whose value holds the account's secrets: its private settings
// carry the app lock's pattern.
const QLatin1String privateProperties[] = {
    QLatin1String("presence.privateprop.update.info"),
};

// Besides these, a presence's own children (show, status, priority) stay:
// they are in the stream's namespace. Others, such as the organisation's
// properties, carry pushed settings with the account's private ones.
const QLatin1String knownPresenceNamespaces[] = {
    QLatin1String(ns_client),
    QLatin1String(ns_muc),
    QLatin1String(ns_muc_user),
    QLatin1String(ns_vcard_update),
    QLatin1String(ns_caps),
    QLatin1String(ns_delay),
    QLatin1String(ns_legacy_delay),
    QLatin1String(ns_stanza),
};

const QLatin1String knownTopLevelNames[] = {
    QLatin1String("message"),
    QLatin1String("presence"),
    QLatin1String("iq"),
    QLatin1String("stream:stream"),
    QLatin1String("stream:features"),
    QLatin1String("stream:error"),
    QLatin1String("starttls"),
    QLatin1String("proceed"),
};

// The tables hold their entries' lengths: measuring each entry again for
// every name compared was a tenth of the masking.
template <size_t N>
bool contains(const QLatin1String (&table)[N], const QStringRef &text)
{
    for (const QLatin1String &entry : table) {
        if (text == entry)
            return true;
    }
    return false;
}

// The name in lower case as bytes (UTF-8 past ASCII); a short ASCII name,
// most of them, is lowered into the buffer without an allocation.
std::string_view lowered(const QStringRef &name, char (&buffer)[64], QByteArray *other)
{
    bool ascii = name.size() <= int(sizeof buffer);
    for (int i = 0; ascii && i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        ascii = c < 0x80;
        buffer[i] = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (ascii)
        return std::string_view(buffer, size_t(name.size()));
    *other = name.toString().toLower().toUtf8();
    return std::string_view(other->constData(), size_t(other->size()));
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool looksSecret(const QStringRef &name)
{
    char buffer[64];
    QByteArray other;
    const std::string_view lower = lowered(name, buffer, &other);
    // Key bundles carry private keys of the account and its groups; the
    // security key's data ("queryvskeydata") its passcode's digest and key.
    static constexpr std::string_view words[] = {"password", "passwd", "digest", "token",
                                                 "secret", "bundle", "keydata"};
    for (const std::string_view word : words) {
        if (lower.find(word) != std::string_view::npos)
            return true;
    }
    return lower == "key" || endsWith(lower, "key") || endsWith(lower, "_key") || endsWith(lower, "-key");
}

Mode childMode(const Frame *parent, const QStringRef &name, const QStringRef &ns)
{
    if (looksSecret(name))
        return Mode::Secret;
    if (ns == QLatin1String(ns_sasl))
        return Mode::SaslText;
    // An element the chunk opens at its top that is no stanza of its own
    // lies inside one that began in an earlier read: whose child it is, a
    // key answer's or a message's, the chunk does not show, so what it
    // carries goes as a secret's would.
    if (!parent)
        return contains(knownTopLevelNames, name) || ns == QLatin1String(ns_tls) ? Mode::Keep : Mode::Secret;
    if (parent->name == QLatin1String("property") && name == QLatin1String("value")
        && contains(privateProperties, parent->propertyName))
        return Mode::Secret;
    if (parent->mode != Mode::Keep)
        return parent->mode;
    if (name == QLatin1String("error"))
        return Mode::Keep;
    if (parent->kind == Kind::MessageRoot)
        return contains(knownMessageNamespaces, ns) ? Mode::Keep : Mode::Payload;
    if (parent->kind == Kind::IqRoot) {
        // By its local name: a prefix does not change what it carries.
        if (contains(privateKeyPayloads, name.mid(name.lastIndexOf(QLatin1Char(':')) + 1)))
            return Mode::Secret;
        return contains(knownIqNamespaces, ns) ? Mode::Keep : Mode::Payload;
    }
    if (parent->kind == Kind::PresenceRoot)
        return ns.isEmpty() || contains(knownPresenceNamespaces, ns) ? Mode::Keep : Mode::Payload;
    return Mode::Keep;
}

class Masker
{
public:
    // textLimit > 0 makes the log's brief form: long values cut, and of
    // what is dropped only the outermost element's name and namespace.
    Masker(const QString &xml, bool keepPayloads, int textLimit)
        : m_in(xml)
        , m_keepPayloads(keepPayloads)
        , m_textLimit(textLimit)
    {
        m_out.reserve(xml.size());
    }

    QString run()
    {
        while (m_pos < m_in.size()) {
            if (m_in.at(m_pos) == QLatin1Char('<'))
                markup();
            else
                text();
        }
        return m_out;
    }

    // The output in pieces, each ending where a top-level element or the
    // stream's header did (the last one wherever the input ended).
    QStringList pieces()
    {
        run();
        m_ends.append(m_out.size());
        QStringList pieces;
        int start = 0;
        for (int end : qAsConst(m_ends)) {
            const QStringRef piece = m_out.midRef(start, end - start).trimmed();
            if (!piece.isEmpty())
                pieces.append(piece.toString());
            start = end;
        }
        return pieces;
    }

private:
    bool dropsText(Mode mode) const
    {
        return mode == Mode::SaslText || mode == Mode::Secret || (mode == Mode::Payload && !m_keepPayloads);
    }

    bool dropsValues(Mode mode) const
    {
        return mode == Mode::Secret || (mode == Mode::Payload && !m_keepPayloads);
    }

    // Text outside any element of this chunk may belong to anything: only
    // white space (keep-alives, indentation) is kept.
    bool keepsText() const
    {
        return !m_stack.isEmpty() && !dropsText(m_stack.last().mode);
    }

    // A kept value, past the limit its first characters and its length.
    void appendBounded(const QStringRef &value)
    {
        if (m_textLimit <= 0 || value.size() <= m_textLimit) {
            m_out += value;
            return;
        }
        m_out += value.left(m_textLimit);
        m_out += QStringLiteral("...(%1 chars)").arg(value.size());
    }

    bool brief() const { return m_textLimit > 0; }

    // In the brief form nothing inside an element whose text is dropped is
    // written, nor its end tag.
    bool silenced() const { return brief() && !m_stack.isEmpty() && dropsText(m_stack.last().mode); }

    // A namespace, in the brief form a long one by its last part.
    void appendNamespace(const QStringRef &ns)
    {
        const int slash = ns.lastIndexOf(QLatin1Char('/'));
        if (!brief() || ns.size() <= 24 || slash < 0 || slash + 1 >= ns.size()) {
            m_out += ns;
            return;
        }
        m_out += QLatin1String("../");
        m_out += ns.mid(slash + 1);
    }

    void emitText(const QStringRef &chunk)
    {
        const int depth = m_stack.size();
        if (depth >= 2 && m_stack.at(depth - 1).name == QLatin1String("name")
            && m_stack.at(depth - 2).name == QLatin1String("property"))
            m_stack[depth - 2].propertyName = chunk.trimmed();
        if (keepsText())
            appendBounded(chunk);
        else if (chunk.trimmed().isEmpty() && !silenced())
            m_out += chunk;
    }

    void endPiece() { m_ends.append(m_out.size()); }

    void text()
    {
        int end = m_in.indexOf(QLatin1Char('<'), m_pos);
        if (end < 0)
            end = m_in.size();
        emitText(m_in.midRef(m_pos, end - m_pos));
        m_pos = end;
    }

    // Skips to just past the terminator; an unterminated construct ends the
    // input.
    int skipPast(const QString &terminator) const
    {
        const int at = m_in.indexOf(terminator, m_pos);
        return at < 0 ? m_in.size() : at + terminator.size();
    }

    void markup()
    {
        const QStringRef rest = m_in.midRef(m_pos);
        if (rest.startsWith(QLatin1String("<!--"))) {
            m_pos = skipPast(QStringLiteral("-->"));
        } else if (rest.startsWith(QLatin1String("<![CDATA["))) {
            const int start = m_pos + 9;
            const int close = m_in.indexOf(QLatin1String("]]>"), start);
            const int end = close < 0 ? m_in.size() : close;
            m_pos = close < 0 ? m_in.size() : close + 3;
            emitText(m_in.midRef(start, end - start));
        } else if (rest.startsWith(QLatin1String("<?"))) {
            const int start = m_pos;
            m_pos = skipPast(QStringLiteral("?>"));
            if (m_stack.isEmpty())
                m_out += m_in.midRef(start, m_pos - start);
        } else if (rest.startsWith(QLatin1String("<!"))) {
            m_pos = skipPast(QStringLiteral(">"));
        } else if (rest.startsWith(QLatin1String("</"))) {
            endTag();
        } else {
            startTag();
        }
    }

    QStringRef readName()
    {
        const int start = m_pos;
        while (m_pos < m_in.size()) {
            const QChar c = m_in.at(m_pos);
            if (c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('/') || c == QLatin1Char('=')
                || c == QLatin1Char('<'))
                break;
            ++m_pos;
        }
        return m_in.midRef(start, m_pos - start);
    }

    void skipSpace()
    {
        while (m_pos < m_in.size() && m_in.at(m_pos).isSpace())
            ++m_pos;
    }

    void endTag()
    {
        m_pos += 2;
        const QStringRef name = readName();
        m_pos = skipPast(QStringLiteral(">"));
        bool matched = false;
        bool written = true;
        for (int i = m_stack.size() - 1; i >= 0 && !matched; --i) {
            if (m_stack.at(i).name == name) {
                written = !(brief() && dropsText(m_stack.at(i).mode));
                if (i == 0 && m_stack.at(i).kind == Kind::MessageRoot && writeShortMessage())
                    written = false;
                m_stack.resize(i);
                matched = true;
            }
        }
        if (written) {
            m_out += QLatin1String("</");
            m_out += name;
            m_out += QLatin1Char('>');
        }
        // The end of a stanza this chunk did not see begin still ends it.
        if (m_stack.isEmpty() && (matched || contains(knownTopLevelNames, name)))
            endPiece();
    }

    // Reads attributes up to ">" or "/>"; false when the tag is cut off.
    bool readAttributes(QVector<Attribute> *attributes, bool *selfClosing)
    {
        while (true) {
            skipSpace();
            if (m_pos >= m_in.size())
                return false;
            const QChar c = m_in.at(m_pos);
            if (c == QLatin1Char('>')) {
                ++m_pos;
                return true;
            }
            if (c == QLatin1Char('/')) {
                ++m_pos;
                if (m_pos < m_in.size() && m_in.at(m_pos) == QLatin1Char('>')) {
                    ++m_pos;
                    *selfClosing = true;
                    return true;
                }
                continue;
            }
            if (c == QLatin1Char('<'))
                return false;
            Attribute attribute;
            attribute.name = readName();
            if (attribute.name.isEmpty())
                ++m_pos; // a stray "=" or other junk
            skipSpace();
            if (m_pos < m_in.size() && m_in.at(m_pos) == QLatin1Char('=')) {
                ++m_pos;
                skipSpace();
                if (m_pos >= m_in.size())
                    return false;
                const QChar quote = m_in.at(m_pos);
                if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
                    return false;
                const int close = m_in.indexOf(quote, m_pos + 1);
                if (close < 0)
                    return false;
                attribute.quote = quote;
                attribute.value = m_in.midRef(m_pos + 1, close - m_pos - 1);
                m_pos = close + 1;
            }
            if (!attribute.name.isEmpty())
                attributes->append(attribute);
        }
    }

    void startTag()
    {
        ++m_pos;
        const QStringRef name = readName();
        QVector<Attribute> &attributes = m_attributes;
        attributes.clear();
        bool selfClosing = false;
        const bool complete = readAttributes(&attributes, &selfClosing);

        const Frame *parent = m_stack.isEmpty() ? nullptr : &m_stack.last();
        QStringRef ns = parent ? parent->ns : QStringRef();
        for (const Attribute &attribute : qAsConst(attributes)) {
            if (attribute.name == QLatin1String("xmlns"))
                ns = attribute.value;
        }
        const Mode mode = childMode(parent, name, ns);
        Kind kind = Kind::Other;
        if (!parent && name == QLatin1String("message"))
            kind = Kind::MessageRoot;
        else if (!parent && name == QLatin1String("iq"))
            kind = Kind::IqRoot;
        else if (!parent && name == QLatin1String("presence"))
            kind = Kind::PresenceRoot;

        if (brief() && !parent)
            m_message = MessageSummary();
        if (brief() && kind == Kind::MessageRoot && complete && !selfClosing) {
            m_message.open = true;
            m_message.start = m_out.size();
            m_message.id = valueOf(attributes, QLatin1String("id"));
            m_message.from = valueOf(attributes, QLatin1String("from"));
            m_message.to = valueOf(attributes, QLatin1String("to"));
            m_message.type = valueOf(attributes, QLatin1String("type"));
        } else if (m_message.open && parent && m_stack.size() == 1 && ++m_message.children == 1) {
            m_message.childName = name;
            m_message.childNs = ns;
            m_message.childId = valueOf(attributes, QLatin1String("id"));
        }

        const bool insideDropped = silenced();
        // The outermost dropped element of the brief form: its name and
        // namespace, closed at once.
        const bool collapsed = brief() && dropsText(mode);
        if (!insideDropped)
            writeStartTag(name, attributes, mode, collapsed);
        if (!complete) {
            // A cut-off tag: nothing after it can be placed, so nothing more is kept.
            m_pos = m_in.size();
            return;
        }
        if (!insideDropped)
            m_out += selfClosing || collapsed ? QStringLiteral("/>") : QStringLiteral(">");
        // The stream header stays open for the whole session; its children
        // are the stanzas, which are judged as top-level elements.
        if (!selfClosing && name != QLatin1String("stream:stream"))
            m_stack.append(Frame{name, ns, mode, kind, QStringRef()});
        else if (m_stack.isEmpty())
            endPiece();
    }

    // The brief form's line of a message that only carries a receipt
    // ("received <id> from|to <address>") or that the server copies back to
    // the very resource that sent it ("copy of own <id>"): the receipts and
    // copies of a burst would otherwise be most of the log. Errors keep
    // their full form. True when the line replaced the stanza's.
    bool writeShortMessage()
    {
        const MessageSummary message = m_message;
        m_message = MessageSummary();
        if (!message.open || message.type == QLatin1String("error"))
            return false;
        if (message.children == 1 && message.childName == QLatin1String("received")
            && message.childNs.endsWith(QLatin1String("receipts")) && !message.childId.isEmpty()) {
            m_out.truncate(message.start);
            m_out += QLatin1String("received ");
            appendBounded(message.childId);
            m_out += message.from.isEmpty() ? QLatin1String(" to ") : QLatin1String(" from ");
            appendBounded(message.from.isEmpty() ? message.to : message.from);
        } else if (!message.from.isEmpty() && message.from == message.to && !message.id.isEmpty()) {
            m_out.truncate(message.start);
            m_out += QLatin1String("copy of own ");
            appendBounded(message.id);
        } else {
            return false;
        }
        return true;
    }

    void writeStartTag(const QStringRef &name, const QVector<Attribute> &attributes, Mode mode, bool collapsed)
    {
        m_out += QLatin1Char('<');
        m_out += name;
        for (const Attribute &attribute : attributes) {
            const bool isNamespace = attribute.name == QLatin1String("xmlns");
            const bool keepValue = isNamespace || (!dropsValues(mode) && !looksSecret(attribute.name));
            // The brief form leaves out what it would write empty, the
            // language and the stream's own namespace.
            if (brief() && (!keepValue || attribute.name == QLatin1String("xml:lang")
                            || (isNamespace && attribute.value == QLatin1String(ns_client))))
                continue;
            if (collapsed && !isNamespace)
                continue;
            m_out += QLatin1Char(' ');
            m_out += attribute.name;
            if (attribute.quote.isNull())
                continue;
            m_out += QLatin1Char('=');
            m_out += attribute.quote;
            if (isNamespace)
                appendNamespace(attribute.value);
            else if (keepValue)
                appendBounded(attribute.value);
            m_out += attribute.quote;
        }
    }

    const QString &m_in;
    const bool m_keepPayloads;
    const int m_textLimit;
    QString m_out;
    // Where the pieces of the output end.
    QVector<int> m_ends;
    int m_pos = 0;
    QVector<Frame> m_stack;
    // The attributes of the tag being read, kept for the next one's room.
    QVector<Attribute> m_attributes;
    MessageSummary m_message;
};

} // namespace

namespace KXmppTrafficMask {

QString maskedCopy(const QString &xml, bool keepPayloads)
{
    return Masker(xml, keepPayloads, 0).run();
}

QStringList maskedStanzas(const QString &xml, bool keepPayloads, int textLimit)
{
    return Masker(xml, keepPayloads, textLimit).pieces();
}

} // namespace KXmppTrafficMask
