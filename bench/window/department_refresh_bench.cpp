// The department refresh once the tree is in: every loaded item of 50 group
// chats of 200 received messages each widened for its sender's labelled
// name, beside QFontMetrics measuring the same 10,000 names in the same run.
#include "history/history.h"
#include "history/history_item.h"
#include "style/style_constants.h"
#include "../support/bench_session.h"
#include "../support/history_styles.h"
#include "window/department_refresh.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QFontMetrics>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kChats = 50;
constexpr int kItems = 200;
// Senders take turns, so each member has 200 / 20 = 10 messages in every chat.
constexpr int kMembers = 20;

QString memberOf(int i) {
    return QStringLiteral("u%1").arg(2000 + i);
}

// The constructor's order matters: the session opens first, then users, groups, messages and items
// are made without department labels, and only then are the labels set. The items are thus created
// with the shorter names, and the refresh has something to widen.
struct Chats {
    Chats() {
        // If the store cannot be opened, everything below is skipped and open stays false, which
        // both benchmarks check before they measure.
        open = openBenchSessionAccount(dir.path(), &session);
        if (!open) {
            return;
        }
        startHistoryStyles();
        Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
        QStringList members{QStringLiteral("u1001")};
        for (int m = 0; m < kMembers; ++m) {
            addBenchUser(memberOf(m), QStringLiteral("Member %1 Example").arg(m));
            members << memberOf(m);
        }
        for (int c = 0; c < kChats; ++c) {
            const QString id = QStringLiteral("u1001_%1").arg(100 + c);
            Xmpp::Group group(id);
            group.setNickname(QStringLiteral("Group %1").arg(c));
            group.setOwner(QStringLiteral("u1001"));
            group.setMembers(members);
            peers->addGroup(group, false);
            History* history = Histories::findOrInsert(id, 0);
            for (int i = 0; i < kItems; ++i) {
                // The id combines chat and message index, so it is unique across all chats, and
                // the times rise by 1000 from one message to the next.
                Xmpp::Message* m = newBenchText(QStringLiteral("dept-%1-%2").arg(c).arg(i), id, memberOf(i % kMembers),
                                                false, Xmpp::Message::GroupChat, QStringLiteral("ok"),
                                                1767254400000 + i * 1000);
                Xmpp::XmppMessageStorage::instance()->addMessage(id, m);
                history->createItem(nullptr, m);
            }
        }
        // The tree came in: every member now carries a department label.
        for (int m = 0; m < kMembers; ++m) {
            // Twenty members share five labels, four to each: members 0, 5, 10 and 15 all get
            // "Platform engineering 0".
            peers->user(memberOf(m))->setDepartmentGroup(QStringLiteral("Platform engineering %1").arg(m % 5));
        }
        for (int c = 0; c < kChats; ++c) {
            for (int i = 0; i < kItems; ++i) {
                // Collected after the labels are set, so the baseline measures the labelled names.
                // There is one entry per message, repeats included, to match the number of items
                // the refresh goes through.
                names << peers->memberDisplayName(QStringLiteral("u1001_%1").arg(100 + c), memberOf(i % kMembers));
            }
        }
    }

    QTemporaryDir dir;
    BenchSession session{false};
    bool open = false;
    QStringList names;
};

// Held by a pointer that is never deleted, so the session's destructor does not run during program
// exit.
Chats& chats() {
    static Chats* value = new Chats;
    return *value;
}

void BM_DepartmentRefresh(benchmark::State& state) {
    // The first call builds all the chats; it comes before the loop, so that work is not timed.
    if (!chats().open) {
        state.SkipWithError("the store did not open");
        return;
    }
    for (auto _ : state) {
        // The labels do not change between iterations, so from the second one on the items meet
        // the same names again.
        widenSenderNames();
    }
    state.SetItemsProcessed(state.iterations() * kChats * kItems);
}
BENCHMARK(BM_DepartmentRefresh)->Unit(benchmark::kMillisecond);

void BM_DepartmentRefreshBaseline(benchmark::State& state) {
    if (!chats().open) {
        state.SkipWithError("the store did not open");
        return;
    }
    // The font is read only after chats() has returned, because its constructor is what starts the
    // history styles.
    const QFontMetrics metrics(historyMsgNameFont->font);
    for (auto _ : state) {
        int widest = 0;
        for (const QString& name : chats().names) {
            // Every name is measured anew, with no caching of repeats here, and the maximum gives
            // the loop a result that depends on all of them.
            widest = qMax(widest, metrics.horizontalAdvance(name));
        }
        benchmark::DoNotOptimize(widest);
    }
    // The same item count as in BM_DepartmentRefresh, so the two rates can be compared per
    // message.
    state.SetItemsProcessed(state.iterations() * kChats * kItems);
}
BENCHMARK(BM_DepartmentRefreshBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
