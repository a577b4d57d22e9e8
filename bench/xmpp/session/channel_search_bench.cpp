// A channel search answer of 1,000 channels through the manager's result
// slot, each channel merged into the leveldb-backed peer store, beside the
// bare parse of the same bytes and one raw leveldb WriteBatch of the entries
// the merge stored.

#include "../../support/raw_batch_baseline.h"
#include "bench_account.h"

#include "protobuf/serialization.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Builds one answer of a thousand channels as base64 protobuf text, wraps it in an iq element and
// times the manager's slot that takes the parsed iq. The bytes are made once and shared with the
// parse baseline, which decodes the base64 before its loop and so times protobuf alone. The merge
// and the raw batch run share one temporary folder, and the merge is registered first, so by
// default it has closed its databases there before the batch run starts.
constexpr int kCount = 1000;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QByteArray &answerBytes()
{
    static const QByteArray bytes = [] {
        ChannelQueryResponse response;
        response.mutable_result()->set_return_code(0);
        response.mutable_result()->set_description("");
        for (int i = 0; i < kCount; ++i) {
            ChannelInfo *channel = response.add_channels();
            channel->set_versioncode(1);
            // The ids run from news0 to news999, all different, so no channel of the answer is
            // merged over another.
            channel->set_inner_id("news" + std::to_string(i));
            channel->set_name("Company news number " + std::to_string(i));
            channel->set_title_img_key("channels/title/" + std::to_string(i));
            channel->set_description("What happens in department " + std::to_string(i % 40));
            channel->set_organization("Tarnovelix");
            channel->set_manager("u1002");
            channel->set_create_time(1700000000000);
            channel->set_update_time(1700000000000 + quint64(i));
        }
        return Protobuf::serializeToByteArray(response);
    }();
    return bytes;
}

QDomElement answerElement(QDomDocument &document)
{
    QDomElement element = document.createElement(QStringLiteral("iq"));
    element.setAttribute(QStringLiteral("type"), QStringLiteral("result"));
    element.setAttribute(QStringLiteral("id"), QStringLiteral("b1"));
    // Namespace and element name come from the request class itself, so the payload stays in step
    // with what its parse looks for.
    QDomElement payload =
        document.createElementNS(Xmpp::SearchChannelByKey::path(), Xmpp::SearchChannelByKey::element());
    QDomElement result = document.createElement(QStringLiteral("result"));
    // Base64 text is plain ASCII, so reading it as Latin-1 changes no character.
    result.appendChild(document.createTextNode(QString::fromLatin1(answerBytes())));
    payload.appendChild(result);
    element.appendChild(payload);
    document.appendChild(element);
    return element;
}

void BM_ChannelSearchMergedIntoThePeerStore(benchmark::State &state)
{
    if (!Xmpp::XmppManager::instance())
        Xmpp::XmppManager::init();
    if (!openBenchAccount(state, folder().path()))
        return;
    QDomDocument document;
    const QDomElement answer = answerElement(document);
    for (auto _ : state) {
        // Emptying the store and parsing the iq stay out of the timing, so each pass measures the
        // slot alone, starting from a cleared store. The databases stay open from pass to pass.
        state.PauseTiming();
        Xmpp::XmppPeerStorage::instance()->clear();
        Xmpp::SearchChannelByKey iq(QStringLiteral("news"));
        iq.parse(answer);
        state.ResumeTiming();
        // The slot is called by name and gets a pointer to an iq on this stack, so it must finish
        // before the call returns. The default connection type ensures that when the manager lives
        // in this thread; a queued call would find the iq gone.
        QMetaObject::invokeMethod(Xmpp::XmppManager::instance(), "onSearchChannel",
                                  Q_ARG(Xmpp::XmppResult, Xmpp::XmppResultSuccess), Q_ARG(KXmppStanza *, &iq));
    }
    closeBenchAccount();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ChannelSearchMergedIntoThePeerStore)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BaselineChannelSearchParsed(benchmark::State &state)
{
    const std::string bytes = QByteArray::fromBase64(answerBytes()).toStdString();
    for (auto _ : state) {
        ChannelQueryResponse response;
        benchmark::DoNotOptimize(response.ParseFromString(bytes));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BaselineChannelSearchParsed)->Unit(benchmark::kMillisecond);

void BM_BaselineSameChannelEntriesInOneWriteBatch(benchmark::State &state)
{
    runRawBatchBaseline(state, folder().path(), kCount);
}
BENCHMARK(BM_BaselineSameChannelEntriesInOneWriteBatch)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
