// A group's member list as a server record changes it, at 1k, 10k and 50k
// members (the server picks the count):
// - the full list handed again in another order (the check whether the
//   member set changed, made on every group record);
// - a change record that adds every member again, then one that adds 1k new
//   ones and removes 1k old ones;
// beside building a hash set of the same ids once, the least any comparison
// of the two lists has to do.
#include "../../support/group_members.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/group.h"

#include <QSet>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTurnover = 1000;

void BM_GroupMembersSetAgainReordered(benchmark::State &state)
{
    state.SetLabel("against BM_BaselineHashSetOfTheMembers");
    const int count = int(state.range(0));
    const QStringList members = benchMemberIds(count);
    const QStringList reordered = reversedMembers(members);
    Xmpp::Group group(QStringLiteral("u1_2"));
    holdMembers(group, members);
    // Only a group without an uploaded picture compares the member sets.
    group.setAvatar(QString());
    for (auto _ : state) {
        group.setMembers(reordered);
        group.setMembers(members);
    }
    state.SetItemsProcessed(state.iterations() * 2 * count);
}
BENCHMARK(BM_GroupMembersSetAgainReordered)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void addMembers(MucMemberUpdateInfo *change, const QStringList &ids)
{
    for (const QString &id : ids)
        change->add_addmucmembers()->set_username(id.toStdString());
}

void BM_GroupChangeRecordAddsAndRemovesMembers(benchmark::State &state)
{
    state.SetLabel("against BM_BaselineHashSetOfTheMembers");
    const int count = int(state.range(0));
    const QStringList members = benchMemberIds(count);
    MucRoomUpdateInfo again;
    again.set_owner(members.first().toStdString());
    addMembers(again.add_memberinfolist(), members);
    MucRoomUpdateInfo turnover;
    MucMemberUpdateInfo *change = turnover.add_memberinfolist();
    addMembers(change, benchMemberIds(kTurnover, count));
    for (const QString &id : benchMemberIds(kTurnover, 1))
        change->add_deletemucmembers(id.toStdString());
    for (auto _ : state) {
        state.PauseTiming();
        Xmpp::Group group(QStringLiteral("u1_2"));
        holdMembers(group, members);
        state.ResumeTiming();
        group.applyMucRoomUpdate(again);
        group.applyMucRoomUpdate(turnover);
        if (group.members().size() != count) {
            state.SkipWithError("the change records did not leave the same count of members");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * (count + 2 * kTurnover));
}
BENCHMARK(BM_GroupChangeRecordAddsAndRemovesMembers)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_BaselineHashSetOfTheMembers(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QStringList members = benchMemberIds(count);
    for (auto _ : state) {
        QSet<QString> set;
        set.reserve(count);
        for (const QString &id : members)
            set.insert(id);
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BaselineHashSetOfTheMembers)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
