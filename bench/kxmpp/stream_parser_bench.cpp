// A 2 MB roster result arriving in 4 KB writes, through the stream parser
// and the roster IQ reader, beside one bare QXmlStreamReader pass over the
// same bytes.

#include "kxmpp/kxmpprosteriq.h"
#include "kxmpp/kxmppstreamparser.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

const QByteArray header =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' id='bench' from='localhost' version='1.0'>";

QByteArray rosterResult()
{
    QByteArray xml = "<iq type='result' id='roster1' to='u1001@localhost/res'><query xmlns='jabber:iq:roster'>";
    for (int i = 0; xml.size() < 2 * 1024 * 1024; ++i) {
        xml += "<item jid='u" + QByteArray::number(100000 + i) + "@localhost' name='Contact number "
            + QByteArray::number(i) + "' subscription='both'><group>Team " + QByteArray::number(i % 40)
            + "</group></item>";
    }
    return xml + "</query></iq>";
}

const QByteArray &roster()
{
    static const QByteArray bytes = rosterResult();
    return bytes;
}

void BM_StreamIn4KWrites(benchmark::State &state)
{
    const QByteArray &bytes = roster();
    constexpr int write = 4096;
    for (auto _ : state) {
        KXmppStreamParser parser;
        QVector<KXmppStreamParser::Item> items;
        parser.feed(header, &items);
        for (int at = 0; at < bytes.size(); at += write)
            parser.feed(bytes.mid(at, write), &items);
        KXmppRosterIq iq;
        iq.parse(items.last().element);
        benchmark::DoNotOptimize(iq.items().size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_StreamIn4KWrites)->Unit(benchmark::kMillisecond);

void BM_OneQXmlStreamReaderPass(benchmark::State &state)
{
    const QByteArray bytes = header + roster();
    for (auto _ : state) {
        QXmlStreamReader reader(bytes);
        int elements = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_OneQXmlStreamReaderPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
