// The member lists a group's server answers are checked against, at 1k, 10k
// and 50k members (the server picks both counts): who read a message kept to
// those still in the group, and whom an invitation of as many users is for;
// beside building a hash set of the group's members once, the least either
// check has to do.
#include "xmpp/session/groupmemberlists.h"

#include <QSet>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QStringList userIds(int count, int first)
{
    QStringList ids;
    ids.reserve(count);
    for (int i = first; i < first + count; ++i)
        ids.append(QStringLiteral("u%1").arg(100000 + i));
    return ids;
}

// The group's members and users half of whom it lists, in another order.
struct Lists {
    QStringList members;
    QStringList users;
    explicit Lists(int count) : members(userIds(count, 0)), users(userIds(count, count / 2))
    {
        std::reverse(users.begin(), users.end());
    }
};

void BM_ReadersKeptToGroupMembers(benchmark::State &state)
{
    state.SetLabel("against BM_BaselineHashSetOfTheGroupMembers");
    const Lists lists(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Xmpp::listedMembers(lists.users, lists.members).size());
    state.SetItemsProcessed(state.iterations() * lists.users.size());
}
BENCHMARK(BM_ReadersKeptToGroupMembers)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_InviteesNotYetInTheGroup(benchmark::State &state)
{
    state.SetLabel("against BM_BaselineHashSetOfTheGroupMembers");
    const Lists lists(int(state.range(0)));
    const QString self = lists.members.first();
    for (auto _ : state)
        benchmark::DoNotOptimize(Xmpp::invitees(lists.users, self, lists.members).size());
    state.SetItemsProcessed(state.iterations() * lists.users.size());
}
BENCHMARK(BM_InviteesNotYetInTheGroup)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_BaselineHashSetOfTheGroupMembers(benchmark::State &state)
{
    const Lists lists(int(state.range(0)));
    for (auto _ : state) {
        const QSet<QString> set(lists.members.cbegin(), lists.members.cend());
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(state.iterations() * lists.members.size());
}
BENCHMARK(BM_BaselineHashSetOfTheGroupMembers)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
