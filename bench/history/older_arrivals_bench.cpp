// A thousand received messages older than the thousand a chat's history
// already shows, arriving oldest first as a sign-in's second pull brings
// them, each placed by the history as it is announced; beside the same
// thousand placed into an empty history, where each goes at the bottom.
#include "history/history.h"
#include "../support/bench_session.h"
#include "../support/history_styles.h"
#include "xmpp/store/messagestore.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kStretch = 1000;
const QString kChat = QStringLiteral("u1002");

// Bruno's messages numbered from 1, one a second, in the store's cache as
// the filing leaves them.
struct Chat {
    Chat() {
        open = openBenchSessionAccount(dir.path(), &session);
        if (!open) {
            return;
        }
        startHistoryStyles();
        addBenchContact(kChat, QStringLiteral("Bruno"));
        const qint64 start = QDateTime(QDate(2026, 12, 1), QTime(8, 0)).toMSecsSinceEpoch();
        for (int n = 1; n <= 2 * kStretch; ++n) {
            Xmpp::Message* m = newBenchText(QStringLiteral("older-arrival-%1").arg(n), kChat, kChat, false,
                                            Xmpp::Message::SingleChat, QStringLiteral("message %1 of the stretch").arg(n),
                                            start + qint64(n) * 1000);
            m->persist = false;
            m->setSeqNo(quint64(n));
            m->setReadState(Xmpp::Message::Read);
            Xmpp::XmppMessageStorage::instance()->insert(m->uniqueId(), m);
            (n <= kStretch ? older : newer).push_back(m);
        }
    }

    QTemporaryDir dir;
    BenchSession session{false};
    bool open = false;
    std::vector<Xmpp::Message*> older;
    std::vector<Xmpp::Message*> newer;
};

Chat& chat() {
    static Chat value;
    return value;
}

void place(const std::vector<Xmpp::Message*>& messages) {
    for (Xmpp::Message* m : messages) {
        benchmark::DoNotOptimize(Histories::addNewMessage(m, MessageAddMode::Incoming));
    }
}

// Times the older stretch placed into a history that first shows the newer
// thousand, or nothing.
void placeOlder(benchmark::State& state, bool newerShown) {
    if (!chat().open) {
        state.SkipWithError("the account did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Histories::clear();
        if (newerShown) {
            place(chat().newer);
        }
        state.ResumeTiming();
        place(chat().older);
    }
    state.SetItemsProcessed(state.iterations() * kStretch);
}

void BM_OlderStretchBelowAThousandShown(benchmark::State& state) { placeOlder(state, true); }
BENCHMARK(BM_OlderStretchBelowAThousandShown)->Unit(benchmark::kMillisecond);

void BM_BaselineSameStretchIntoAnEmptyHistory(benchmark::State& state) { placeOlder(state, false); }
BENCHMARK(BM_BaselineSameStretchIntoAnEmptyHistory)->Unit(benchmark::kMillisecond);

}  // namespace
