// A secure file of 1 MB that is a compression bomb (it inflates to 1 GiB)
// refused at the receiver, beside an ordinary 1 MB file read the same ways.
// A bomb that states its size is refused before inflating; the worst one
// states the cap and is inflated that far, in memory or streamed to disk.
// It may cost no more than twice the cap in memory: peak_rss_growth_mib
// shows what the process's peak grew by from before the first benchmark.
#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/file_bomb.h"
#include "xmpp/e2e/smkeysstore.h"

#include <benchmark/benchmark.h>

#include <QTemporaryFile>

#include <sys/resource.h>

namespace {

double peakRssMib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Alice sends a file to Bob: the sealed bytes and Bob's state for them.
struct SentFile {
    SMKeysStore alice;
    SMKeysStore bob;
    E2ERatchetState atBob;
    QByteArray sealed;
    qint64 statedSize = 0;

    enum Kind { Ordinary, BombStatingItsSize, BombStatingTheCap };

    explicit SentFile(Kind kind)
    {
        const PrivateKeyBundle aliceKeys = generatePrivateKeyBundle(1);
        const PrivateKeyBundle bobKeys = generatePrivateKeyBundle(1);
        alice.setPrivateKeyBundle("alice", aliceKeys);
        bob.setPrivateKeyBundle("bob", bobKeys);
        alice.setPublicKeyBundle("bob", bobKeys.identity.publicKey,
                                 signedPreKeyWireForm(bobKeys.identity, bobKeys.signedPreKey.publicKey),
                                 bobKeys.publicBundle().oneTimeKeys);
        bob.setPublicKeyBundle("alice", aliceKeys.identity.publicKey,
                               signedPreKeyWireForm(aliceKeys.identity, aliceKeys.signedPreKey.publicKey),
                               aliceKeys.publicBundle().oneTimeKeys);
        E2ERatchetState state;
        e2eNewMessageState(alice, "alice", "bob", &state);
        if (kind != Ordinary) {
            const qint64 inflated = qint64(1) << 30;
            statedSize = kind == BombStatingItsSize ? inflated : e2eFileInflationCap();
            sealed = sealedFile(alice, state, compressionBomb(inflated));
        } else {
            QByteArray file(1 << 20, Qt::Uninitialized);
            for (int i = 0; i < file.size(); ++i)
                file[i] = char("the quick brown fox "[i % 20] + (i / 4096) % 3);
            statedSize = file.size();
            sealed = e2eFileEncrypt(alice, state, file);
        }
        atBob = state;
        atBob.isSent = false;
        atBob.self = "bob";
        atBob.other = "alice";
    }
};

void run(benchmark::State &state, SentFile::Kind kind, bool toDisk)
{
    static const double before = peakRssMib();
    const bool bomb = kind != SentFile::Ordinary;
    SentFile sent(kind);
    if (sent.sealed.isEmpty()) {
        state.SkipWithError("the file was not sealed");
        return;
    }
    for (auto _ : state) {
        bool read = false;
        if (toDisk) {
            QTemporaryFile target;
            read = target.open() && e2eFileDecryptTo(sent.bob, sent.atBob, sent.sealed, sent.statedSize, &target);
        } else {
            read = !e2eFileDecrypt(sent.bob, sent.atBob, sent.sealed, sent.statedSize).isNull();
        }
        if (read == bomb)
            state.SkipWithError(bomb ? "the bomb was read" : "the file did not read");
    }
    state.counters["sealed_mib"] = double(sent.sealed.size()) / (1 << 20);
    state.counters["peak_rss_growth_mib"] = peakRssMib() - before;
    state.counters["cap_mib"] = double(e2eFileInflationCap()) / (1 << 20);
}

void BM_BombStatingItsSize(benchmark::State &state) { run(state, SentFile::BombStatingItsSize, false); }
void BM_BombStatingTheCapToDisk(benchmark::State &state) { run(state, SentFile::BombStatingTheCap, true); }
void BM_BombStatingTheCapInMemory(benchmark::State &state) { run(state, SentFile::BombStatingTheCap, false); }
void BM_OrdinaryFileInMemory(benchmark::State &state) { run(state, SentFile::Ordinary, false); }
void BM_OrdinaryFileToDisk(benchmark::State &state) { run(state, SentFile::Ordinary, true); }

// The peak only grows: the one that holds the least comes first.
BENCHMARK(BM_BombStatingItsSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BombStatingTheCapToDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BombStatingTheCapInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdinaryFileInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdinaryFileToDisk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
