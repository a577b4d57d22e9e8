// Requests whose bytes the server expects exactly, built through the generated
// setters and checked byte for byte, then read back.
#include "hexbytes.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>

namespace {

using MessagePtr = std::unique_ptr<google::protobuf::Message>;

struct WireVector {
    const char* name;
    std::function<MessagePtr()> build;
    const char* hex;
};

MessagePtr historyPage(int64_t length)
{
    auto request = std::make_unique<ChatSessionMessageGetRequest>();
    request->set_sessionid("u100_u20034");  // 11 characters
    request->set_messageseqno(120);
    request->set_len(length);
    return request;
}

MessagePtr uploadToken()
{
    auto request = std::make_unique<GetUploadTokeRequest>();
    request->set_policy("{\n    \"scope\": \"files\"\n}\n");
    request->set_duration(43200);
    request->set_receiver("u2");
    request->set_type(SingleChat);
    request->set_size(1000);
    return request;
}

MessagePtr changedSessions(bool withRecord)
{
    auto request = std::make_unique<ChangedMessageSyncRequest>();
    if (withRecord) {
        auto* session = request->add_changedsessionlist();
        session->set_sessionid("u1_u2");
        session->set_firstmessageseqno(1);
        session->set_lastmessageseqno(57);
        session->set_unreadcount(3);
    }
    request->set_enablechannel(true);
    request->set_enablebot(true);
    return request;
}

MessagePtr attention(bool cancel)
{
    auto request = std::make_unique<AttentionMessageManagementRequest>();
    request->set_sessionid("u1_u2");
    request->add_seqnos(300);
    request->set_cancel(cancel);
    return request;
}

const WireVector wireVectors[] = {
    {"history page, negative length takes ten bytes", [] { return historyPage(-20); },
     "0A 0B 75 31 30 30 5F 75 32 30 30 33 34 10 78 18 EC FF FF FF FF FF FF FF FF 01"},
    {"history page of length -1", [] { return historyPage(-1); },
     "0A 0B 75 31 30 30 5F 75 32 30 30 33 34 10 78 18 FF FF FF FF FF FF FF FF FF 01"},
    {"clean unread of one session",
     [] {
         auto request = std::make_unique<ChatSessionCleanUnreadRequest>();
         request->set_sessionid("u1_u2");
         return MessagePtr(std::move(request));
     },
     "0A 05 75 31 5F 75 32"},
    {"session delete is byte for byte a clean-unread request",
     [] {
         auto request = std::make_unique<ChatSessionDeleteRequest>();
         request->set_sessionid("u1_u2");
         return MessagePtr(std::move(request));
     },
     "0A 05 75 31 5F 75 32"},
    {"attention set on one message", [] { return attention(false); }, "0A 05 75 31 5F 75 32 10 AC 02 18 00"},
    {"attention cleared on one message", [] { return attention(true); }, "0A 05 75 31 5F 75 32 10 AC 02 18 01"},
    {"repeated numbers go unpacked",
     [] {
         auto notice = std::make_unique<ChatMessageDeletePresence>();
         notice->set_sessionid("u1_u2");
         notice->add_seqnos(5);
         notice->add_seqnos(300);
         return MessagePtr(std::move(notice));
     },
     "0A 05 75 31 5F 75 32 10 05 10 AC 02"},
    {"first public-user page keeps zero and empty fields",
     [] {
         auto request = std::make_unique<PublicUserGetRequest>();
         request->set_index(0);
         request->set_len(30);
         request->set_filter("");
         request->set_checkpublicswitch(true);
         return MessagePtr(std::move(request));
     },
     "08 00 10 1E 1A 00 20 01"},
    {"upload token for a single chat", uploadToken,
     "0A 19 7B 0A 20 20 20 20 22 73 63 6F 70 65 22 3A 20 22 66 69 6C 65 73 22 0A 7D 0A"
     " 10 C0 D1 02 1A 02 75 32 20 01 28 E8 07"},
    {"file list of a session",
     [] {
         auto request = std::make_unique<MessageManagementGetRequest>();
         request->set_sessionid("u1_u2");
         request->set_index(0);
         request->set_len(24);
         request->set_msgtype(File);
         request->set_filter("");
         return MessagePtr(std::move(request));
     },
     "0A 05 75 31 5F 75 32 10 00 18 18 20 04 2A 00"},
    {"changed sessions, none held", [] { return changedSessions(false); }, "10 01 18 01"},
    {"changed sessions, one record", [] { return changedSessions(true); },
     "0A 0D 0A 05 75 31 5F 75 32 10 01 18 39 20 03 10 01 18 01"},
    {"workspace applications for the desktop",
     [] {
         auto request = std::make_unique<ExternalApplicationsRequest>();
         request->set_app_plt(Windows);
         return MessagePtr(std::move(request));
     },
     "08 03"},
    {"encrypted envelope always names its kind",
     [] {
         auto envelope = std::make_unique<E2EMessage>();
         envelope->set_type(E2E_GM);
         envelope->set_head("h");
         envelope->set_messagecontent("c");
         return MessagePtr(std::move(envelope));
     },
     "08 00 12 01 68 1A 01 63"},
    {"full account sync from scratch",
     [] {
         auto request = std::make_unique<AllSyncRequest>();
         request->mutable_my_public_sync()->set_versioncode(0);
         request->mutable_my_private_sync()->set_versioncode(0);
         request->mutable_velk_sekro_sync()->set_versioncode(0);
         request->mutable_friends_sync_request()->set_versioncode(0);
         request->mutable_mucrooms_sync_request()->set_versioncode(0);
         request->mutable_channels_sync()->set_versioncode(0);
         request->mutable_global_params_sync()->set_versioncode(0);
         return MessagePtr(std::move(request));
     },
     "0A 02 08 00 12 02 08 00 1A 02 08 00 22 02 08 00 2A 02 08 00 3A 02 08 00 42 02 08 00"},
    {"a request with a required field unset still goes out",
     [] {
         auto request = std::make_unique<ChannelArticleHistoryQueryRequest>();
         request->set_channel_inner_id("c1");
         request->set_len(60);
         return MessagePtr(std::move(request));
     },
     "0A 02 63 31 18 3C"},
    {"a message with nothing set is empty", [] { return MessagePtr(std::make_unique<Articles>()); }, ""},
};

class WireVectorTest : public testing::TestWithParam<WireVector> {};

TEST_P(WireVectorTest, SerialisesExactlyAndReadsBack)
{
    const WireVector& vector = GetParam();
    const QByteArray expected = hexBytes(vector.hex);
    const MessagePtr message = vector.build();

    EXPECT_EQ(Protobuf::serializeToBytes(*message).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(Protobuf::serializeToByteArray(*message), expected.toBase64());

    MessagePtr parsed(message->New());
    const auto status = Protobuf::parseFromBase64(expected.toBase64(), parsed.get());
    EXPECT_TRUE(Protobuf::isWholeMessage(status));
    EXPECT_EQ(status == Protobuf::ParseStatus::Complete, message->IsInitialized());
    EXPECT_EQ(parsed->SerializePartialAsString(), message->SerializePartialAsString());
}

INSTANTIATE_TEST_SUITE_P(Requests, WireVectorTest, testing::ValuesIn(wireVectors),
                         [](const testing::TestParamInfo<WireVector>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
