// A first sign-in's account sync: 3,000 friends with key bundles, 300 groups
// of 200 members, 5,000 strangers and 200 channels (several MB). The helper
// rows parse into a fresh message and report the outcome, as the readers do;
// the library rows are protobuf's generated parse and serialise alone.
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Fills one large reply once, keeps it in function-local statics as raw bytes, base64 text and a
// parsed message, and times both directions of the conversion over them. The parse rows start from
// the bytes or the text and build a new message in each pass; the serialise rows share one parsed
// message. Each row fetches its input before its loop, so building the fixture stays out of the
// timing. The rates count the raw serialised size in each row, so the base64 rows can be read
// against the others.
void fillBundle(E2EKeysPublicBundle* bundle, int seed)
{
    // Both named keys and the five one-time keys get the same 32 letters: seed 27 gives 27 % 26 =
    // 1, so 'B' throughout. The seed must not be negative, or the character leaves A to Z.
    const std::string key(32, char('A' + seed % 26));
    bundle->mutable_identitykey()->set_publickey(key);
    bundle->mutable_signedkey()->set_publickey(key);
    for (int i = 0; i < 5; ++i)
        bundle->add_onetimeprekeys()->set_publickey(key);
}

// Derives each field from n, so that the fixture is the same in each run of the program. The name
// is 100000 + n: n = 42 gives u100042, version 1042, floor 6 and team 2.
void fillUser(UserPublicSyncResponse* user, int n)
{
    const std::string id = "u" + std::to_string(100000 + n);
    user->set_username(id);
    user->set_versioncode(1000 + n);
    user->set_nickname("Staff member " + std::to_string(n));
    user->set_sex(n % 2 ? Female : Male);
    user->set_region("Head office, floor " + std::to_string(n % 12));
    user->set_photo_thumb_url("avatars/thumb/" + id + ".jpg");
    user->set_photo_original_url("avatars/full/" + id + ".jpg");
    user->set_app_plt(Windows);
    user->set_app_ver("3.4.1");
    user->set_show_phone_switch(true);
    user->set_velkid("staff" + std::to_string(n));
    user->set_departmentid(n % 150);
    user->set_group("Team " + std::to_string(n % 40));
    // A float holds whole numbers exactly up to 2^24, far above the 3000 that n reaches here.
    user->set_sortnumber(float(n));
    user->set_duty("Engineer");
    user->set_label("[\"on call\",\"site b\"]");
    fillBundle(user->mutable_publickeybundle(), n);
}

// Puts the whole reply together and returns it serialised. The counts in the loops set the size
// that the rates rest on, so changing one makes results incomparable with earlier ones.
QByteArray accountSyncBytes()
{
    AllSyncResponse reply;
    reply.mutable_result()->set_return_code(0);
    reply.mutable_result()->set_description("success");
    // The account itself is n = 0, u100000; the friends start at 1 so that it is not among them.
    fillUser(reply.mutable_userpublicsyncresponse(), 0);

    auto* friends = reply.mutable_friendssyncresponse();
    friends->set_versioncode(77);
    for (int n = 1; n <= 3000; ++n)
        fillUser(friends->add_addfriends(), n);

    auto* groups = reply.mutable_mucroomsyncresponse();
    groups->set_versioncode(78);
    for (int g = 0; g < 300; ++g) {
        auto* room = groups->add_addmucrooms();
        room->set_mucroommname("u100001_" + std::to_string(g));
        room->set_versioncode(g);
        room->set_subject("Project group " + std::to_string(g));
        room->set_owner("u100001");
        room->set_news("Weekly meeting on Thursday");
        room->set_avatarurl("groups/" + std::to_string(g) + ".png");
        for (int m = 0; m < 200; ++m) {
            auto* member = room->add_memberinfolist();
            // Neighbouring groups share most of their members, shifted by seven: group 0 holds
            // u100000 to u100199, group 1 u100007 to u100206. The last group ends at 299 * 7 + 199
            // = 2292, so the names are those of the account and of friends.
            member->set_username("u" + std::to_string(100000 + (g * 7 + m) % 8000));
            member->set_nickname("Member " + std::to_string(m));
        }
        // Has to match the bound of the member loop above.
        room->set_membercount(200);
    }
    for (int s = 0; s < 5000; ++s) {
        auto* stranger = groups->add_syncmucstrangers();
        // Strangers are numbered from 200000, clear of the friends, which end at u103000.
        stranger->set_username("u" + std::to_string(200000 + s));
        stranger->set_nickname("Colleague " + std::to_string(s));
        stranger->set_photo_thumb_url("avatars/thumb/" + std::to_string(s) + ".jpg");
        stranger->set_departmentid(s % 150);
        fillBundle(stranger->mutable_publickeybundle(), s);
    }

    auto* channels = reply.mutable_channelssyncresponse();
    channels->set_versioncode(79);
    for (int c = 0; c < 200; ++c) {
        auto* channel = channels->add_addchannels();
        channel->set_versioncode(c);
        channel->set_inner_id("channel" + std::to_string(c));
        channel->set_name("Announcements " + std::to_string(c));
        channel->set_organization("The organisation");
        channel->set_manager("u100002");
        // The literal does not fit 32 bits, so the sum is made in a 64-bit type and adding c
        // cannot overflow.
        channel->set_create_time(1700000000000 + c);
        channel->set_update_time(1700000000000 + c);
    }
    return Protobuf::serializeToBytes(reply);
}

const QByteArray& fixture()
{
    // Built by the first caller and kept until the program ends, so the references handed out stay
    // valid for all rows.
    static const QByteArray bytes = accountSyncBytes();
    return bytes;
}

const QByteArray& fixtureText()
{
    // Base64 writes four characters for three bytes, so this text is about a third longer than the
    // fixture.
    static const QByteArray text = fixture().toBase64();
    return text;
}

const AllSyncResponse& parsedFixture()
{
    // The serialise rows thus work on a message the parser built, not on the one filled field by
    // field.
    static const AllSyncResponse reply = [] {
        AllSyncResponse parsed;
        parsed.ParseFromArray(fixture().constData(), fixture().size());
        return parsed;
    }();
    return reply;
}

void BM_ParseHelper(benchmark::State& state)
{
    const QByteArray& bytes = fixture();
    for (auto _ : state) {
        // A new message for each pass: its allocations and its destruction are part of the time,
        // here and in the other parse rows alike.
        AllSyncResponse reply;
        benchmark::DoNotOptimize(Protobuf::parseFromBytes(bytes, &reply));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ParseLibrary(benchmark::State& state)
{
    const QByteArray& bytes = fixture();
    for (auto _ : state) {
        AllSyncResponse reply;
        benchmark::DoNotOptimize(reply.ParseFromArray(bytes.constData(), bytes.size()));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ParseHelperFromBase64(benchmark::State& state)
{
    const QByteArray& text = fixtureText();
    for (auto _ : state) {
        AllSyncResponse reply;
        benchmark::DoNotOptimize(Protobuf::parseFromBase64(text, &reply));
    }
    // Counts the decoded bytes, not the longer text that is read.
    state.SetBytesProcessed(state.iterations() * fixture().size());
}

void BM_SerializeHelper(benchmark::State& state)
{
    const AllSyncResponse& reply = parsedFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(Protobuf::serializeToBytes(reply));
    state.SetBytesProcessed(state.iterations() * fixture().size());
}

void BM_SerializeLibrary(benchmark::State& state)
{
    const AllSyncResponse& reply = parsedFixture();
    // Kept across the passes: the string holds on to its capacity, so after the first pass the
    // library row hardly allocates, while the helper row makes a new result each time.
    std::string bytes;
    for (auto _ : state) {
        reply.SerializeToString(&bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * fixture().size());
}

void BM_SerializeHelperToBase64(benchmark::State& state)
{
    const AllSyncResponse& reply = parsedFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(Protobuf::serializeToByteArray(reply));
    state.SetBytesProcessed(state.iterations() * fixture().size());
}

// The unit only changes how times are printed; the library still picks the number of passes.
BENCHMARK(BM_ParseHelper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseHelperFromBase64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeHelper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeHelperToBase64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
