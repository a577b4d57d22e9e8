// The changed-session sync of a large account (5,000 sessions) and a history
// answer of about 1 MB of base64 text. Each codec row sits beside its
// baseline: protobuf's SerializeToString or ParseFromString with QByteArray's
// base64 around it, as a caller would write it by hand.
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/codec/synccodecs.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

QList<Xmpp::ChangedSessionEntry> changedSessions()
{
    QList<Xmpp::ChangedSessionEntry> sessions;
    for (int n = 0; n < 5000; ++n)
        sessions.append({QStringLiteral("u100001_u%1").arg(200000 + n), 1000 + n, 5000 + 3 * n, n % 40});
    return sessions;
}

// The same request as a message, for the rows that serialise it alone.
ChangedMessageSyncRequest changedSessionRequest()
{
    ChangedMessageSyncRequest request;
    Protobuf::parseFromBase64(Xmpp::buildChangedMessageSyncRequest(changedSessions()), &request);
    return request;
}

// About 1 MB once in base64: a page of 1,500 messages with 400-byte contents.
QByteArray historyAnswerText()
{
    ChatSessionMessageGetResponse answer;
    answer.mutable_result()->set_return_code(0);
    answer.mutable_result()->set_description("success");
    for (int n = 0; n < 1500; ++n) {
        IMMessage *message = answer.add_msgs();
        message->set_id("msg-" + std::to_string(900000 + n));
        message->set_seqno(10000 + n);
        message->set_timestamp(1735689600000 + n);
        message->set_content(std::string(400, char('a' + n % 26)));
        message->set_contenttype(Text);
        message->set_status(Sended);
        message->set_security(false);
    }
    return Protobuf::serializeToByteArray(answer);
}

const ChangedMessageSyncRequest &request()
{
    static const ChangedMessageSyncRequest built = changedSessionRequest();
    return built;
}

const QByteArray &answerText()
{
    static const QByteArray text = historyAnswerText();
    return text;
}

void BM_SerializeToByteArray(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Protobuf::serializeToByteArray(request()));
    state.SetBytesProcessed(state.iterations() * int64_t(request().ByteSizeLong()));
}

void BM_SerializeToStringAndBase64(benchmark::State &state)
{
    std::string bytes;
    for (auto _ : state) {
        request().SerializeToString(&bytes);
        benchmark::DoNotOptimize(QByteArray::fromRawData(bytes.data(), int(bytes.size())).toBase64());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(request().ByteSizeLong()));
}

// The builder from the session's own values, filling included.
void BM_BuildChangedMessageSyncRequest(benchmark::State &state)
{
    const QList<Xmpp::ChangedSessionEntry> sessions = changedSessions();
    for (auto _ : state)
        benchmark::DoNotOptimize(Xmpp::buildChangedMessageSyncRequest(sessions));
}

void BM_ReadMessageFromBase64(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Xmpp::readMessage<ChatSessionMessageGetResponse>(answerText()));
    state.SetBytesProcessed(state.iterations() * answerText().size());
}

void BM_ParseFromBase64(benchmark::State &state)
{
    for (auto _ : state) {
        ChatSessionMessageGetResponse answer;
        benchmark::DoNotOptimize(Protobuf::parseFromBase64(answerText(), &answer));
    }
    state.SetBytesProcessed(state.iterations() * answerText().size());
}

void BM_Base64AndParseFromString(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray bytes = QByteArray::fromBase64(answerText());
        ChatSessionMessageGetResponse answer;
        benchmark::DoNotOptimize(answer.ParseFromString(bytes.toStdString()));
    }
    state.SetBytesProcessed(state.iterations() * answerText().size());
}

BENCHMARK(BM_SerializeToByteArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerializeToStringAndBase64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildChangedMessageSyncRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadMessageFromBase64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseFromBase64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base64AndParseFromString)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
