// A group record of 1k, 10k and 50k members (the server picks the count)
// filed over the stored group through the peer store: the same members in
// another order, then a tenth of them gone; beside building a hash set of
// the same ids once, the least any comparison of the two lists has to do.
#include "../../support/bench_session.h"
#include "../../support/benchmark_end.h"
#include "../../support/group_members.h"
#include "xmpp/model/group.h"

#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kGroup = QStringLiteral("u1001_2");

// The folder and session for the benchmark's whole run.
struct Setup {
    QTemporaryDir dir;
    BenchSession session;
    bool ready = openBenchSessionAccount(dir.path(), &session);
};

// u1001's databases opened afresh, with an empty peer store.
bool open()
{
    const Setup &setup = madeForTheRun<Setup>(&Local::closeDb);
    Local::closeDb();
    Xmpp::XmppPeerStorage::instance()->clear();
    return setup.ready && reopenBenchSessionAccount();
}

// The account among the members, as in its own groups.
QStringList memberIds(int count)
{
    QStringList ids = benchMemberIds(count - 1, 1);
    ids.prepend(QStringLiteral("u1001"));
    return ids;
}

void BM_GroupRecordFiledOverStoredGroup(benchmark::State &state)
{
    state.SetLabel("against BM_BaselineHashSetOfTheRecordMembers");
    const int count = int(state.range(0));
    const QStringList members = memberIds(count);
    const QStringList reordered = reversedMembers(members);
    const QStringList fewer = members.mid(0, count - count / 10);
    if (!open()) {
        state.SkipWithError("the account databases did not open");
        return;
    }
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    Xmpp::Group full(kGroup);
    Xmpp::Group again(kGroup);
    Xmpp::Group shrunk(kGroup);
    holdMembers(full, members);
    holdMembers(again, reordered);
    holdMembers(shrunk, fewer);
    peers->addGroup(full, false);
    for (auto _ : state) {
        peers->addGroup(again, false);
        peers->addGroup(shrunk, false);
        peers->addGroup(full, false);
    }
    if (peers->group(kGroup)->members() != members)
        state.SkipWithError("the stored group does not hold the last record's members");
    state.SetItemsProcessed(state.iterations() * (3 * count - count / 10));
}
BENCHMARK(BM_GroupRecordFiledOverStoredGroup)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_BaselineHashSetOfTheRecordMembers(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QStringList members = memberIds(count);
    for (auto _ : state) {
        for (int pass = 0; pass < 3; ++pass) {
            QSet<QString> set;
            set.reserve(count);
            for (const QString &id : members)
                set.insert(id);
            benchmark::DoNotOptimize(set.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * 3 * count);
}
BENCHMARK(BM_BaselineHashSetOfTheRecordMembers)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
