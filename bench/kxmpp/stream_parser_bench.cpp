// An organisation's roster, 50,000 contacts with names and groups (about
// 5 MB in one result), arriving in 4 KB writes through the stream parser and
// applied by the roster extension (the client around it is built and torn
// down untimed), beside one bare QXmlStreamReader pass over the same bytes.

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmpprostermanager.h"
#include "kxmpp/kxmppstreamparser.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

constexpr int contacts = 50000;

const QByteArray header =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' id='bench' from='localhost' version='1.0'>";

QByteArray rosterResult()
{
    QByteArray xml = "<iq type='result' id='roster1' to='u1001@localhost/res'><query xmlns='jabber:iq:roster'>";
    for (int i = 0; i < contacts; ++i) {
        xml += "<item jid='u" + QByteArray::number(200000 + i) + "@localhost' name='Colleague number "
            + QByteArray::number(i) + "' subscription='both'><group>Department " + QByteArray::number(i % 120)
            + "</group></item>";
    }
    return xml + "</query></iq>";
}

const QByteArray &roster()
{
    static const QByteArray bytes = rosterResult();
    return bytes;
}

void BM_RosterIn4KWritesParsedAndApplied(benchmark::State &state)
{
    const QByteArray &bytes = roster();
    constexpr int write = 4096;
    for (auto _ : state) {
        // The client around the roster is no part of reading it: the
        // baseline builds nothing but its reader either.
        state.PauseTiming();
        {
            KXmppClient client;
            client.setLogger(nullptr);
            client.configuration().setJid(QStringLiteral("u1001@localhost/res"));
            state.ResumeTiming();
            {
                KXmppStreamParser parser;
                parser.allowRosters([](const QString &from) { return from.isEmpty(); });
                QVector<KXmppStreamParser::Item> items;
                parser.feed(header, &items);
                for (int at = 0; at < bytes.size(); at += write)
                    parser.feed(bytes.mid(at, write), &items);
                client.rosterManager()->handleStanza(items.last().element, items.last().rosterItems.data());
            }
            state.PauseTiming();
            if (client.rosterManager()->getRosterBareJids().size() != contacts)
                state.SkipWithError("the roster did not arrive whole");
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_RosterIn4KWritesParsedAndApplied)->Unit(benchmark::kMillisecond);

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
