// Directory answers read by the session: a 1,000-group page (kept off the
// disk) beside the bare parse of the same bytes, and a 1,000-user search
// answer (every user stored) beside one raw leveldb WriteBatch of the same
// entries.

#include "../../support/raw_batch_baseline.h"
#include "bench_account.h"

#include "protobuf/serialization.h"
#include "xmpp/iq/searchiqs.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/directoryresults.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <leveldb/db.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCount = 1000;

// One folder for the whole run, shared by the user search and its raw baseline, and removed when
// the program ends. The search has to run first: it leaves the entries the baseline works from.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

void fillStranger(StrangerInfo *user, int i)
{
    // Starting from 100000 keeps the names equally long: u9100000 for 0, u9100999 for 999.
    user->set_username("u9" + std::to_string(100000 + i));
    user->set_nickname("Directory user number " + std::to_string(i));
    user->set_photo_thumb_url("https://pictures.test/thumb/" + std::to_string(i));
    user->set_departmentid(7);
}

// Built on the first call and kept, so both group benchmarks parse identical bytes. They are raw
// protobuf, not base64, and go straight to ParseFromString.
const std::string &groupPageBytes()
{
    static const std::string bytes = [] {
        PublicMucGetResponse response;
        response.mutable_result()->set_return_code(0);
    response.mutable_result()->set_description("");
        response.set_totalcount(kCount);
        for (int i = 0; i < kCount; ++i) {
            MucroomBasicSearchInfo *found = response.add_publicmuclist();
            MucRoomInfo *room = found->mutable_mucroom();
            room->set_mucroommname("u8001_" + std::to_string(i));
            room->set_versioncode(3);
            room->set_subject("Public group number " + std::to_string(i));
            room->set_owner("u8001");
            room->set_membercount(40);
            // Even numbers are groups the user is in, odd ones are not: 500 of each.
            found->set_ismember(i % 2 == 0);
            // Always index 0, so the 1,000 groups share one owner record, u9100000, and reading
            // the page brings in one user, not a thousand.
            fillStranger(found->mutable_owner(), 0);
        }
        return response.SerializeAsString();
    }();
    return bytes;
}

void BM_GroupPageReadIntoPublicGroups(benchmark::State &state)
{
    // The groups stay off the disk, their owner is stored: in a folder of
    // its own, so the search's baseline below sees only the search's entries.
    QTemporaryDir pageFolder;
    // Leaves before the loop when the account did not open; closeBenchAccount is reached only
    // after a successful open. The folder is declared first, so it is removed after the account is
    // closed.
    if (!openBenchAccount(state, pageFolder.path()))
        return;
    for (auto _ : state) {
        // The same parse as in the baseline, so the difference between the two is what
        // directoryGroups and freeing its groups cost.
        PublicMucGetResponse response;
        response.ParseFromString(groupPageBytes());
        const QVector<Xmpp::Peer *> groups = Xmpp::directoryGroups(response, false, QStringLiteral("u1001"));
        benchmark::DoNotOptimize(groups.size());
        // The groups belong to the caller. Freeing them here is part of the measured time; without
        // it each round would leak 1,000 of them.
        qDeleteAll(groups);
    }
    closeBenchAccount();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_GroupPageReadIntoPublicGroups)->Unit(benchmark::kMillisecond);

void BM_BaselineGroupPageParsed(benchmark::State &state)
{
    for (auto _ : state) {
        PublicMucGetResponse response;
        benchmark::DoNotOptimize(response.ParseFromString(groupPageBytes()));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BaselineGroupPageParsed)->Unit(benchmark::kMillisecond);

QDomElement userSearchAnswer(QDomDocument &document)
{
    UserBasicGetResponse response;
    response.mutable_result()->set_return_code(0);
    response.mutable_result()->set_description("");
    for (int i = 0; i < kCount; ++i) {
        UserBasicSearchInfo *found = response.add_users();
        // The index differs here, unlike the owner in the group page, so the answer holds 1,000
        // separate users to store.
        fillStranger(found->mutable_user(), i);
        found->set_isfriend(false);
    }
    QDomElement iq = document.createElement(QStringLiteral("iq"));
    iq.setAttribute(QStringLiteral("type"), QStringLiteral("result"));
    QDomElement payload = document.createElement(QStringLiteral("userbasic"));
    QDomElement result = document.createElement(QStringLiteral("result"));
    result.appendChild(document.createTextNode(QString::fromLatin1(Protobuf::serializeToByteArray(response))));
    payload.appendChild(result);
    iq.appendChild(payload);
    return iq;
}

void BM_UserSearchAnswerStored(benchmark::State &state)
{
    if (!openBenchAccount(state, folder().path()))
        return;
    QDomDocument document;
    // Built once outside the loop: making the answer is not timed, reading its text is.
    const QDomElement answer = userSearchAnswer(document);
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied before each round with the clock stopped, so that every round stores its users
        // anew and does not find those of the round before.
        Xmpp::XmppPeerStorage::instance()->clear();
        state.ResumeTiming();
        Xmpp::UsersSearchIq search(QStringLiteral("Directory"));
        // The users are stored during this call; peers() below only gives the result a use, so
        // that the work is not optimised away.
        search.parse(answer);
        benchmark::DoNotOptimize(search.peers().size());
    }
    // Nothing is cleared after the last round, so its users remain for the baseline. The account
    // is closed first because leveldb lets a database be open only once at a time.
    closeBenchAccount();
    state.SetItemsProcessed(state.iterations() * kCount);
}
// A fixed three rounds, as for the baseline below. Otherwise the library would pick the number
// from the timed part alone, leaving out the time spent clearing.
BENCHMARK(BM_UserSearchAnswerStored)->Unit(benchmark::kMillisecond)->Iterations(3);

// Relies on BM_UserSearchAnswerStored having run before it in the same folder, which the order of
// registration gives; a filter that picks this one alone leaves the folder without the search's
// entries.
void BM_BaselineSameUserEntriesInOneWriteBatch(benchmark::State &state)
{
    runRawBatchBaseline(state, folder().path(), kCount);
}
BENCHMARK(BM_BaselineSameUserEntriesInOneWriteBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
