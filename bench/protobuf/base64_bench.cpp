// Decoding a catch-up page's answer, about 1.3 MB of base64, by the decoder
// every server answer goes through, beside Qt's strict decoder of the same
// text with the trimming and the cut-short check the answers had before.
#include "protobuf/base64.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

const QByteArray& pageText()
{
    static const QByteArray text = [] {
        std::mt19937 random(1300);
        QByteArray bytes(1000 * 1000, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random());
        return bytes.toBase64();
    }();
    return text;
}

void BM_DecodeBase64_QtStrict(benchmark::State& state)
{
    const QByteArray& text = pageText();
    for (auto _ : state) {
        const QByteArray trimmed = text.trimmed();
        auto decoded = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
        const bool ok = trimmed.size() % 4 != 1 && decoded;
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(decoded.decoded.constData());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_DecodeBase64_Table(benchmark::State& state)
{
    const QByteArray& text = pageText();
    for (auto _ : state) {
        auto decoded = Protobuf::decodeBase64(text);
        benchmark::DoNotOptimize(decoded->constData());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

}  // namespace

BENCHMARK(BM_DecodeBase64_QtStrict)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeBase64_Table)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
