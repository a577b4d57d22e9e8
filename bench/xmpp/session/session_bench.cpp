// A list answer of 200 votes in a group of 500 members, each vote answered
// by every member, read through the session manager's result slot (parse,
// copy, emit to a direct receiver), beside protobuf's bare parse of the same
// base64 text.
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/xmppmanager.h"

#include <QDomDocument>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Both benchmarks read the text built here, so their byte rates refer to the same input. The
// counts agree with each other: five options with 100 votes each make the total of 500, and the
// 500 members' answers are spread the same way.
QByteArray voteListAnswer()
{
    MucVoteInfoListResponse answer;
    answer.mutable_result()->set_return_code(0);
    answer.mutable_result()->set_description("");
    for (int v = 0; v < 200; ++v) {
        MucVoteInfo *vote = answer.add_muc_vote_list();
        vote->set_mucroomname("u100001_7");
        // The cast comes before the shift because a plain int cannot be shifted by 32. The ids run
        // from 4294967296 to 4294967495, so none fits in 32 bits.
        vote->set_muc_vote_id((quint64(1) << 32) + v);
        vote->set_originator("u100001");
        vote->set_subject("Which day suits the quarterly review, number " + std::to_string(v) + "?");
        for (const char *option : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"})
            vote->add_option_list(option);
        vote->set_max_user_option_count(2);
        vote->set_status(Running);
        vote->set_visible_personnel(ALL);
        MucVoteResult *result = vote->mutable_result();
        result->set_total_count(500);
        for (int o = 0; o < 5; ++o)
            result->add_option_count(100);
        for (int m = 0; m < 500; ++m) {
            UserMucVoteResult *answerOfMember = result->add_user_vote_result_list();
            answerOfMember->set_voter("u" + std::to_string(200000 + m));
            // Members 0, 5, 10 and so on choose option 0, which gives each of the five options
            // exactly 100 voters.
            answerOfMember->add_option_index(uint32_t(m % 5));
        }
    }
    return Protobuf::serializeToByteArray(answer);
}

// The manager is created on first use and then reused, since the library may call a benchmark
// function several times while it settles on an iteration count.
Xmpp::XmppManager *sessionManager()
{
    if (!Xmpp::XmppManager::instance())
        Xmpp::XmppManager::init();
    return Xmpp::XmppManager::instance();
}

void BM_VoteListThroughResultSlot(benchmark::State &state)
{
    Xmpp::XmppManager *manager = sessionManager();
    const QByteArray text = voteListAnswer();
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("iq"));
    element.setAttribute(QStringLiteral("type"), QStringLiteral("result"));
    element.setAttribute(QStringLiteral("id"), QStringLiteral("b1"));
    Xmpp::QueryGroupVoteList iq(QStringLiteral("u100001_7"));
    QDomElement payload = document.createElementNS(iq.elementNamespace(), iq.elementName());
    QDomElement result = document.createElement(QStringLiteral("result"));
    result.appendChild(document.createTextNode(QString::fromLatin1(text)));
    payload.appendChild(result);
    element.appendChild(payload);
    // Parsed once, ahead of the loop, so the timing covers what the slot does with the stanza and
    // not the reading of the XML. The same iq then serves every iteration.
    iq.parse(element);
    int seen = 0;
    // As the connection's context object, this ends the connection when the function returns. The
    // manager lives on, and a later run would otherwise still call a lambda whose counter is gone.
    QObject receiver;
    // A direct connection runs the lambda inside the emit, so the count is up to date when the
    // invocation returns and no event loop is needed. A null list adds nothing.
    QObject::connect(manager, &Xmpp::XmppManager::queryGroupVoteListResult, &receiver,
                     [&](bool, const QString &, QList<MucVoteInfo *> *list, const QString &) {
                         seen += list ? list->size() : 0;
                     },
                     Qt::DirectConnection);
    for (auto _ : state) {
        QMetaObject::invokeMethod(manager, "onQueryGroupVoteListResult", Qt::DirectConnection,
                                  Q_ARG(Xmpp::XmppResult, Xmpp::XmppResultSuccess),
                                  Q_ARG(KXmppStanza *, &iq));
    }
    // The slot is called by name and the call's return value is not looked at, so this total is
    // what shows that it ran. Ten iterations must give 2000 votes.
    if (seen != 200 * int(state.iterations()))
        state.SkipWithError("the slot did not hand out the 200 votes");
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_VoteListThroughResultSlot)->Unit(benchmark::kMillisecond);

void BM_VoteListBareParse(benchmark::State &state)
{
    const QByteArray text = voteListAnswer();
    for (auto _ : state) {
        // Made anew in each pass, so building and freeing the whole message tree is part of the
        // baseline's time.
        MucVoteInfoListResponse response;
        Protobuf::parseFromBase64(text, &response);
        benchmark::DoNotOptimize(response.muc_vote_list_size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_VoteListBareParse)->Unit(benchmark::kMillisecond);

}  // namespace
