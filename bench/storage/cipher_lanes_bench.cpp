// Enciphering the stored forms of a catch-up's batch: 3,200 values of the
// sizes a received message's entries have (texts, numbers and flags), in
// the fastest lanes the machine has, beside the four table lanes alone.
#include "crypto/sm4.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <vector>

namespace {

constexpr int kValues = 3200;
// Streamed sizes of the entries of a received message, in turn.
constexpr int kPlainSizes[] = {84, 9, 5, 50};

struct Batch {
    std::vector<QByteArray> plains;
    std::vector<QByteArray> outs;
    std::vector<Sm4KeyedCipher::Value> values;

    Batch() {
        for (int i = 0; i < kValues; ++i) {
            plains.emplace_back(kPlainSizes[i % 4], char('a' + i % 26));
            outs.emplace_back(Sm4KeyedCipher::encryptedSize(plains.back().size()), '\0');
        }
        for (int i = 0; i < kValues; ++i) {
            values.push_back({plains[size_t(i)].constData(), plains[size_t(i)].size(), outs[size_t(i)].data()});
        }
    }
};

void encipher(benchmark::State& state, Sm4KeyedCipher::Lanes lanes) {
    const Sm4KeyedCipher cipher(QByteArray(32, '\x5a'));
    Batch batch;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher.encryptAll(batch.values.data(), kValues, lanes));
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_StoredFormsEnciphered(benchmark::State& state) {
    encipher(state, Sm4KeyedCipher::Lanes::Fastest);
    state.SetLabel("against BM_BaselineTableLanes");
}
BENCHMARK(BM_StoredFormsEnciphered)->Unit(benchmark::kMicrosecond);

void BM_BaselineTableLanes(benchmark::State& state) {
    encipher(state, Sm4KeyedCipher::Lanes::Tables);
}
BENCHMARK(BM_BaselineTableLanes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
