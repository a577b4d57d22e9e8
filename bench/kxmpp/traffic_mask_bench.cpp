// The traffic log's masking of what the stream sends: a run's receipts, one
// write of a hundred stanzas, made secret-free by the stream and then cut to
// the log's brief lines by the logger, as both do for every write; beside a
// bare QXmlStreamReader pass over the same text (the floor any reader of it
// sits on).
#include "../support/bare_reader_pass.h"
#include "kxmpp/kxmpptrafficmask.h"


#include <benchmark/benchmark.h>

namespace {

constexpr int kReceipts = 100;
// The logger's cut of a long value.
constexpr int kValueLimit = 256;

const QString &receiptBatch()
{
    static const QString text = [] {
        QString batch;
        for (int i = 0; i < kReceipts; ++i)
            batch += QStringLiteral("<message id=\"5d0c1a2b-%1-4b1e-9a7d-0f3e5c6b7a81\" "
                                    "to=\"serverreceipts.tarnovelix.test\"><received "
                                    "xmlns=\"http://tarnovelix.test/protocol/xmpp/extend/server-receipts\" "
                                    "id=\"kxmpp%1\"/></message>")
                         .arg(i, 4, 10, QLatin1Char('0'));
        return batch;
    }();
    return text;
}

void BM_TrafficLogOfReceiptBatch(benchmark::State &state)
{
    const QString &text = receiptBatch();
    for (auto _ : state) {
        const QString secretFree = KXmppTrafficMask::maskedCopy(text, true);
        benchmark::DoNotOptimize(KXmppTrafficMask::maskedStanzas(secretFree, false, kValueLimit).size());
    }
    state.SetItemsProcessed(state.iterations() * kReceipts);
    state.SetLabel("against BM_BaselineReaderPassOverReceiptBatch");
}
BENCHMARK(BM_TrafficLogOfReceiptBatch);

void BM_BaselineReaderPassOverReceiptBatch(benchmark::State &state)
{
    const QString text = QStringLiteral("<stream>") + receiptBatch() + QStringLiteral("</stream>");
    for (auto _ : state)
        benchmark::DoNotOptimize(bareReaderPass(text));
    state.SetItemsProcessed(state.iterations() * kReceipts);
}
BENCHMARK(BM_BaselineReaderPassOverReceiptBatch);

}  // namespace

BENCHMARK_MAIN();
