// One secure message read in an account with 50 secure chats, each of whose
// replay windows is full (2,000 messages read), with the key store's
// bookkeeping kept in a real account database: it writes its own chain's
// window. Beside it, one put of a value of that window's size, the least a
// message read that must outlive the process can cost.
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/e2e/keystoredatabase.h"
#include "xmpp/e2e/smkeysstore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kChats = 50;
const QByteArray kHeadKey(32, 'h');

QString chainOf(int chat)
{
    return QStringLiteral("u%1\x1fu1001\x1f%2").arg(2000 + chat).arg(chat);
}

QByteArray materialOf(int step)
{
    QByteArray material(16, '\0');
    for (int i = 0; i < 4; ++i)
        material[i] = char(step >> (8 * i));
    return material;
}

// An open account database in a folder of its own while it lives.
struct AccountDatabase {
    AccountDatabase()
    {
        Local::setWorkingDir(folder.path() + QLatin1Char('/'));
        open = Local::openDb(QStringLiteral("u1001@tarno.test"), kHeadKey);
    }
    ~AccountDatabase()
    {
        Local::closeDb();
        Local::setWorkingDir(QString());
    }
    QTemporaryDir folder;
    bool open = false;
};

void BM_MessageReadWithFullWindows(benchmark::State &state)
{
    state.SetLabel("against BM_BaselineOneWindowPut");
    AccountDatabase database;
    if (!database.open) {
        state.SkipWithError("the account database did not open");
        return;
    }
    SMKeysStore store;
    for (int chat = 0; chat < kChats; ++chat) {
        for (int step = 0; step < E2EReceiveWindow::kRatchetWindow; ++step)
            store.markReceived(chainOf(chat), step, materialOf(step));
    }
    attachKeyStoreToAccountDatabase(store);
    int step = E2EReceiveWindow::kRatchetWindow;
    for (auto _ : state) {
        if (!store.markReceived(chainOf(0), step, materialOf(step)))
            state.SkipWithError("a fresh message was refused");
        ++step;
    }
    detachKeyStoreFromAccountDatabase(store);
}
BENCHMARK(BM_MessageReadWithFullWindows)->Unit(benchmark::kMicrosecond);

void BM_BaselineOneWindowPut(benchmark::State &state)
{
    AccountDatabase database;
    if (!database.open) {
        state.SkipWithError("the account database did not open");
        return;
    }
    SMKeysStore store;
    for (int step = 0; step < E2EReceiveWindow::kRatchetWindow; ++step)
        store.markReceived(chainOf(0), step, materialOf(step));
    const QByteArray window = store.stateParts().windows.value(chainOf(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Local::infoDbPut(QStringLiteral("velk:e2e:keystore:window:bench"), window));
    state.counters["window_bytes"] = window.size();
}
BENCHMARK(BM_BaselineOneWindowPut)->Unit(benchmark::kMicrosecond);

}  // namespace
