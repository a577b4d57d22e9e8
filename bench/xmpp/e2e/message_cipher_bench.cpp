// 10k messages of 200 bytes through the ratchet (encrypt, then decrypt on
// the receiver), one-to-one and in a group, beside a bare SM4-CBC pass over
// the same bytes.
#include "crypto/sm4.h"
#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/smkeysstore.h"

#include <benchmark/benchmark.h>

#include <QVector>

namespace {

constexpr int kMessages = 10000;
constexpr int kMessageSize = 200;

void install(SMKeysStore &own, const QString &name, const PrivateKeyBundle &keys, SMKeysStore &peer)
{
    own.setPrivateKeyBundle(name, keys);
    peer.setPublicKeyBundle(name, keys.identity.publicKey,
                            signedPreKeyWireForm(keys.identity, keys.signedPreKey.publicKey),
                            keys.publicBundle().oneTimeKeys);
}

void BM_RatchetMessages(benchmark::State &state)
{
    SMKeysStore alice;
    SMKeysStore bob;
    install(alice, "alice", generatePrivateKeyBundle(1), bob);
    install(bob, "bob", generatePrivateKeyBundle(1), alice);
    const QString text(kMessageSize, QLatin1Char('m'));
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            E2EMessageHeadRecord head;
            const QByteArray content = e2eMessageEncryption(alice, "alice", "bob", text, head, {QString(), "metadata"});
            const QString plain =
                e2eMessageReceivedDecryption(bob, head, "bob", "alice", content, {QString(), "metadata"});
            if (plain.size() != kMessageSize)
                state.SkipWithError("a message did not decrypt");
            benchmark::DoNotOptimize(plain);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * kMessages * kMessageSize);
}
BENCHMARK(BM_RatchetMessages)->Unit(benchmark::kMillisecond);

// A group message is signed by its member and verified by the reader.
void BM_GroupMessages(benchmark::State &state)
{
    const PrivateKeyBundle group = generatePrivateKeyBundle(1);
    SMKeysStore alice;
    SMKeysStore bob;
    install(alice, "alice", generatePrivateKeyBundle(1), bob);
    install(bob, "bob", generatePrivateKeyBundle(1), alice);
    alice.setPrivateKeyBundle("group", group);
    bob.setPrivateKeyBundle("group", group);
    const E2EMessageContext byAlice{QStringLiteral("alice"), "metadata"};
    const QString text(kMessageSize, QLatin1Char('m'));
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            E2EMessageHeadRecord head;
            const QByteArray content = e2eMessageEncryption(alice, "group", "group", text, head, byAlice);
            const QString plain = e2eMessageReceivedDecryption(bob, head, "group", "group", content, byAlice);
            if (plain.size() != kMessageSize)
                state.SkipWithError("a message did not decrypt");
            benchmark::DoNotOptimize(plain);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * kMessages * kMessageSize);
}
BENCHMARK(BM_GroupMessages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareSm4Baseline(benchmark::State &state)
{
    const QByteArray key(16, 'k');
    const QByteArray iv(16, 'i');
    const QByteArray text(kMessageSize, 'm');
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            QByteArray cipher;
            QByteArray plain;
            sm4CbcEncrypt(key, iv, text, cipher);
            sm4CbcDecrypt(key, iv, cipher, plain);
            benchmark::DoNotOptimize(plain);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * kMessages * kMessageSize);
}
BENCHMARK(BM_BareSm4Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
