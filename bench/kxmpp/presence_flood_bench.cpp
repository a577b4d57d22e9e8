// What a flood of 100,000 presences leaves in memory: from as many distinct
// senders outside the roster, beside the same flood from five contacts (two
// resources each, so what is kept stays small). The counter is the growth
// of the peak resident size over the flood, which the kernel lets a process
// reset (/proc/self/clear_refs), so each run is measured on its own.

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmpprostermanager.h"

#include <QDomDocument>
#include <QFile>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int floodSize = 100000;

// A field of /proc/self/status in KiB, or -1.
qint64 statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

QDomElement contactsResult()
{
    QByteArray xml = "<iq xmlns='jabber:client' type='result' id='r'><query xmlns='jabber:iq:roster'>";
    for (int i = 0; i < 5; ++i)
        xml += "<item jid='u" + QByteArray::number(2000 + i) + "@localhost' subscription='both'/>";
    static QDomDocument document;
    document.setContent(xml + "</query></iq>", true);
    return document.documentElement();
}

// One flood into a fresh client; the peak growth in KiB, or -1.
qint64 flood(const std::function<QString(int)> &sender)
{
    KXmppClient client;
    client.setLogger(nullptr);
    client.configuration().setJid(QStringLiteral("u1001@localhost/res"));
    client.rosterManager()->handleStanza(contactsResult());
    if (!resetPeak())
        return -1;
    const qint64 before = statusKib("VmRSS");
    for (int i = 0; i < floodSize; ++i) {
        KXmppPresence presence;
        presence.setFrom(sender(i));
        presence.setStatusText(QStringLiteral("In a meeting until three"));
        presence.setCapabilityHash(QStringLiteral("sha-1"));
        presence.setCapabilityNode(QStringLiteral("urn:tarnovelix:messenger"));
        presence.setCapabilityVer(QByteArray::fromBase64("kgBDoA5nlPPMkV0TneGCrcO6+Gg="));
        emit client.presenceReceived(presence);
    }
    benchmark::DoNotOptimize(client.rosterManager()->getResources(QStringLiteral("u2000@localhost")));
    return statusKib("VmHWM") - before;
}

void runFlood(benchmark::State &state, const std::function<QString(int)> &sender)
{
    // A first flood, not counted, lets the allocator reach its working size.
    if (flood(sender) < 0) {
        state.SkipWithError("the peak resident size cannot be reset here");
        return;
    }
    qint64 worstGrowth = 0;
    for (auto _ : state)
        worstGrowth = qMax(worstGrowth, flood(sender));
    state.counters["peak_rss_growth_kib"] = double(worstGrowth);
    state.SetItemsProcessed(state.iterations() * floodSize);
}

void BM_PresencesFromDistinctNonContacts(benchmark::State &state)
{
    runFlood(state, [](int i) { return QStringLiteral("u%1@localhost/desktop").arg(300000 + i); });
}
BENCHMARK(BM_PresencesFromDistinctNonContacts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PresencesFromFiveContacts(benchmark::State &state)
{
    runFlood(state, [](int i) {
        return QStringLiteral("u%1@localhost/%2").arg(2000 + i % 5).arg(i % 2 ? "desktop" : "mobile");
    });
}
BENCHMARK(BM_PresencesFromFiveContacts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
