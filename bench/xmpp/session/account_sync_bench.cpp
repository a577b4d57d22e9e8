// An account-sync reply of 5,000 friends and 1,000 groups applied to the
// peer store on the account's leveldb databases, beside decoding the same
// reply alone.

#include "bench_account.h"

#include "protobuf/serialization.h"
#include "xmpp/session/accountsync.h"
#include "xmpp/session/ignored_sync_events.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kUsers = 5000;
constexpr int kGroups = 1000;
constexpr int kMembersPerGroup = 20;

std::string userId(int i) { return "u" + std::to_string(100000 + i); }
// The signed-in user: owner and first member of every group.
const std::string kSelf = "u90001";

const QByteArray &replyText()
{
    static const QByteArray text = [] {
        AllSyncResponse reply;
        reply.mutable_result()->set_return_code(0);
        reply.mutable_result()->set_description("");
        FriendsSyncResponse *friends = reply.mutable_friendssyncresponse();
        friends->set_versioncode(7);
        for (int i = 0; i < kUsers; ++i) {
            UserPublicSyncResponse *user = friends->add_addfriends();
            user->set_username(userId(i));
            user->set_versioncode(3);
            user->set_nickname("Colleague number " + std::to_string(i));
            user->set_photo_thumb_url("avatars/thumb/" + std::to_string(i));
            user->set_photo_original_url("avatars/full/" + std::to_string(i));
            user->set_departmentid(uint64_t(i % 40));
            user->set_duty("Engineer");
        }
        MucRoomSyncResponse *groups = reply.mutable_mucroomsyncresponse();
        groups->set_versioncode(9);
        for (int g = 0; g < kGroups; ++g) {
            MucRoomInfo *room = groups->add_addmucrooms();
            room->set_mucroommname(kSelf + "_" + std::to_string(g));
            room->set_versioncode(2);
            room->set_subject("Team " + std::to_string(g));
            room->set_owner(kSelf);
            for (int m = 0; m < kMembersPerGroup; ++m) {
                MucMemberInfo *member = room->add_memberinfolist();
                member->set_username(m == 0 ? kSelf : userId((g * kMembersPerGroup + m) % kUsers));
                member->set_nickname("Colleague");
            }
            room->set_membercount(kMembersPerGroup);
        }
        return Protobuf::serializeToByteArray(reply);
    }();
    return text;
}

void BM_AllSyncAppliedToTheStoredPeers(benchmark::State &state)
{
    // The groups join the signed-in user's list, as at a first sign-in.
    if (!Xmpp::XmppManager::instance())
        Xmpp::XmppManager::init();
    Xmpp::setSignedInUser(QString::fromStdString(kSelf));
    IgnoredSyncEvents events;
    std::unique_ptr<QTemporaryDir> folder;
    for (auto _ : state) {
        // Versions at 0 are a first sign-in: nothing of the account is
        // stored yet, so every run starts from empty databases.
        state.PauseTiming();
        closeBenchAccount();
        folder = std::make_unique<QTemporaryDir>();
        if (!openBenchAccount(state, folder->path()))
            return;
        state.ResumeTiming();
        // A first sign-in asks every kind at version 0.
        Xmpp::SyncVersions held{};
        benchmark::DoNotOptimize(Xmpp::applyAllSyncReply(replyText(), Xmpp::SyncVersions{}, held, events));
    }
    closeBenchAccount();
    state.SetItemsProcessed(state.iterations() * (kUsers + kGroups));
}
BENCHMARK(BM_AllSyncAppliedToTheStoredPeers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BaselineAllSyncDecoded(benchmark::State &state)
{
    for (auto _ : state) {
        AllSyncResponse reply;
        benchmark::DoNotOptimize(Protobuf::parseFromBase64(replyText(), &reply));
        benchmark::DoNotOptimize(reply.friendssyncresponse().addfriends_size());
    }
    state.SetItemsProcessed(state.iterations() * (kUsers + kGroups));
}
BENCHMARK(BM_BaselineAllSyncDecoded)->Unit(benchmark::kMillisecond);

}  // namespace
