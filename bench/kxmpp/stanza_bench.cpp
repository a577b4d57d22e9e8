// Reading a realistic mix of stanzas as the stream does (the stream parser
// fed 4 KB writes, each element read into its stanza class), and reading and
// re-writing them, beside the DOM reading alone and a bare QXmlStreamReader
// pass over the same bytes (the measure the stream parser is held to: it has a
// tokenizer of its own).
#include "../support/bare_reader_pass.h"
#include "kxmpp/kxmppbindiq.h"
#include "kxmpp/kxmppiq.h"
#include "kxmpp/kxmppmessage.h"
#include "kxmpp/kxmpppresence.h"
#include "kxmpp/kxmppstreamparser.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Every benchmark here draws on one generator, which makes a numbered stanza in four rotating
// kinds. The stanzas are laid out in two ways, and each layout is cached in function statics so
// that it is built once for a given total. The first is a list of UTF-16 documents of up to this
// many stanzas, used by the DOM benchmarks and one bare reader pass. The second is a single UTF-8
// stream cut into 4 KB writes, used by the stream parser benchmarks, with the uncut bytes going to
// the other bare pass. Stanzas per second can be compared across both layouts, but bytes per
// second cannot, because the first counts two bytes for each character.
constexpr int stanzasPerChunk = 500;

// The remainder of i by four picks the kind, and arg() puts i in at every %1 of the template. So i
// = 4 gives a chat message with id m4, a body naming number 4 and a seq of 4, while i = 7 gives a
// bind result with id kxmpp7.
QString stanza(int i)
{
    switch (i % 4) {
    case 0:
        return QStringLiteral(
                   "<message xmlns='jabber:client' id='m%1' to='alice@im.example.com' from='bob@im.example.com/pc' "
                   "type='chat'><body>Message number %1 with a little text in it</body>"
                   "<request xmlns='urn:xmpp:receipts'/><markable xmlns='urn:xmpp:chat-markers:0'/>"
                   "<delay xmlns='urn:xmpp:delay' stamp='2024-05-06T07:08:09.123Z'/>"
                   "<props xmlns='urn:corp:msg'><p k='kind'>text</p><p k='seq'>%1</p></props></message>")
            .arg(i);
    case 1:
        return QStringLiteral(
                   "<message xmlns='jabber:client' id='r%1' to='alice@im.example.com' type='chat'>"
                   "<received xmlns='urn:xmpp:receipts' id='m%1'/>"
                   "<composing xmlns='http://jabber.org/protocol/chatstates'/></message>")
            .arg(i);
    case 2:
        return QStringLiteral(
                   "<presence xmlns='jabber:client' from='room@muc.im.example.com/n%1'><show>away</show>"
                   "<status>in a meeting</status><priority>5</priority>"
                   "<c xmlns='http://jabber.org/protocol/caps' hash='sha-1' node='https://tarnovelix' "
                   "ver='QgayPKawpkPSDYmwT/WM94uAlu0='/><x xmlns='http://jabber.org/protocol/muc#user'>"
                   "<item affiliation='member' role='participant' jid='n%1@im.example.com/pc'/>"
                   "<status code='110'/></x><x xmlns='vcard-temp:x:update'><photo>01b2c3d4e5f6</photo></x>"
                   "</presence>")
            .arg(i);
    default:
        return QStringLiteral(
                   "<iq xmlns='jabber:client' type='result' id='kxmpp%1'><bind "
                   "xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>alice@im.example.com/pc%1</jid></bind></iq>")
            .arg(i);
    }
}

// The stanzas in chunks, each one document, as a stream hands them over.
const QList<QString> &chunks(int total)
{
    // The result is a reference to this static, so a call with another total rebuilds the list
    // under anyone who still holds the earlier reference. Starting builtFor at -1 makes even a
    // first call with a total of 0 go through the build.
    static QList<QString> built;
    static int builtFor = -1;
    if (builtFor != total) {
        built.clear();
        QString chunk;
        for (int i = 0; i < total; ++i) {
            chunk += stanza(i);
            // A chunk is closed when it is full or when the stanzas run out. A total of 1200 gives
            // chunks of 500, 500 and 200, and a total of 0 gives an empty list.
            if ((i + 1) % stanzasPerChunk == 0 || i + 1 == total) {
                built.append(QStringLiteral("<stream xmlns='jabber:client'>") + chunk + QStringLiteral("</stream>"));
                chunk.clear();
            }
        }
        builtFor = total;
    }
    return built;
}

// The tag name settles messages and presences. The bind check has to come before the plain iq,
// which takes whatever is left, or the bind results in the mix would be read as KXmppIq. The
// caller owns the stanza.
std::unique_ptr<KXmppStanza> read(const QDomElement &element)
{
    std::unique_ptr<KXmppStanza> stanza;
    const QString tag = element.tagName();
    if (tag == QLatin1String("message"))
        stanza = std::make_unique<KXmppMessage>();
    else if (tag == QLatin1String("presence"))
        stanza = std::make_unique<KXmppPresence>();
    else if (KXmppBindIq::isBindIq(element))
        stanza = std::make_unique<KXmppBindIq>();
    else
        stanza = std::make_unique<KXmppIq>();
    stanza->parse(element);
    return stanza;
}

void BM_StanzasParseAndWrite(benchmark::State &state)
{
    const QList<QString> &input = chunks(int(state.range(0)));
    qint64 bytes = 0;
    // QString holds UTF-16, hence two bytes for each unit. The sum covers the input with its
    // stream wrappers; the text written out is not counted.
    for (const QString &chunk : input)
        bytes += chunk.size() * 2;
    for (auto _ : state) {
        QString out;
        QXmlStreamWriter writer(&out);
        for (const QString &chunk : input) {
            QDomDocument document;
            // The true turns on namespace processing, without which the elements would carry no
            // namespace for a stanza class to look at.
            document.setContent(chunk, true);
            const QDomElement root = document.documentElement();
            for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                read(e)->toXml(&writer);
        }
        benchmark::DoNotOptimize(out.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The DOM reading alone, which the stream's reader does before any stanza
// class runs.
void BM_DomDocumentOnly(benchmark::State &state)
{
    const QList<QString> &input = chunks(int(state.range(0)));
    for (auto _ : state) {
        int roots = 0;
        for (const QString &chunk : input) {
            QDomDocument document;
            document.setContent(chunk, true);
            // Counting the roots puts each document to use. With 100,000 stanzas the count reaches
            // 200 per iteration, one for each chunk.
            roots += document.documentElement().isNull() ? 0 : 1;
        }
        benchmark::DoNotOptimize(roots);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same stanzas as one stream, in the writes a socket hands over.
const QByteArray &streamBytes(int total)
{
    static QByteArray built;
    static int builtFor = -1;
    if (builtFor != total) {
        // The root stays open, as on a live connection, so a reader gets to the end of these bytes
        // without seeing the stream closed.
        QString text = QStringLiteral("<stream:stream xmlns='jabber:client' "
                                      "xmlns:stream='http://etherx.jabber.org/streams' id='b' version='1.0'>");
        for (int i = 0; i < total; ++i)
            text += stanza(i);
        built = text.toUtf8();
        builtFor = total;
    }
    return built;
}

// The stream in 4 KB writes, each its own array as a socket read hands it
// over (the reader takes such an array without copying it).
const QVector<QByteArray> &streamWrites(int total)
{
    static QVector<QByteArray> built;
    static int builtFor = -1;
    if (builtFor != total) {
        constexpr int write = 4096;
        const QByteArray &bytes = streamBytes(total);
        built.clear();
        // mid() stops at the end of the bytes, so the last write may be shorter: 10,000 bytes
        // would become 4096, 4096 and 1808.
        for (int at = 0; at < bytes.size(); at += write)
            built.append(bytes.mid(at, write));
        builtFor = total;
    }
    return built;
}

// The stream parser over the writes, each element it completes handed to
// the reader.
template <typename Reader>
void readTheStream(benchmark::State &state, Reader readElement)
{
    // Fetched ahead of the loop, so building the text and cutting it is not timed.
    const QVector<QByteArray> &writes = streamWrites(int(state.range(0)));
    for (auto _ : state) {
        // Each iteration reads the stream from its opening tag, so it needs a parser that has seen
        // nothing yet.
        KXmppStreamParser parser;
        QVector<KXmppStreamParser::Item> items;
        qint64 read = 0;
        for (const QByteArray &write : writes) {
            parser.feed(write, &items);
            // qAsConst keeps the loop from detaching the shared vector. Items of any other kind
            // than Element are passed over.
            for (const KXmppStreamParser::Item &item : qAsConst(items))
                if (item.kind == KXmppStreamParser::Item::Element)
                    read += readElement(item.element);
            // Emptied after each write, so the next one starts with none of these elements left in
            // the list.
            items.clear();
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * streamBytes(int(state.range(0))).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StreamReadIntoStanzas(benchmark::State &state)
{
    // Asking for the size of the id gives the sum something to take from each stanza before the
    // temporary is freed.
    readTheStream(state, [](const QDomElement &element) { return ::read(element)->id().size(); });
}

// The stream parser's elements alone: what the stanza classes add to it is
// the difference to the entry above.
void BM_StreamReadIntoElements(benchmark::State &state)
{
    readTheStream(state, [](const QDomElement &element) { return element.isNull() ? 0 : 1; });
}

// The floor for the two stream benchmarks. It gets the whole stream as one array, not in 4 KB
// writes.
void BM_BareXmlStreamReaderOverTheStream(benchmark::State &state)
{
    const QByteArray &bytes = streamBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bareReaderPass(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor for the two DOM benchmarks, over the same chunks and with the same two bytes per
// character in its throughput.
void BM_BareXmlStreamReader(benchmark::State &state)
{
    const QList<QString> &input = chunks(int(state.range(0)));
    qint64 bytes = 0;
    for (const QString &chunk : input)
        bytes += chunk.size() * 2;
    for (auto _ : state) {
        qint64 tokens = 0;
        for (const QString &chunk : input)
            tokens += bareReaderPass(chunk);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// The total of 100,000 makes 25,000 stanzas of each kind. All the entries share it, so the cached
// inputs are built once; an entry with another total would make them be built again.
BENCHMARK(BM_StreamReadIntoStanzas)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamReadIntoElements)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareXmlStreamReaderOverTheStream)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StanzasParseAndWrite)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomDocumentOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareXmlStreamReader)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
