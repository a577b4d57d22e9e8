// What survives a parse: unknown fields and enumeration numbers, packed
// repeated numbers, cut-short bytes and missing required fields, and the
// base64 text around it all.
#include "hexbytes.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Protobuf::ParseStatus;
using MessagePtr = std::unique_ptr<google::protobuf::Message>;

// Received bytes that hold something the message does not take, and the bytes
// it sends again: the known fields in order, then what it did not take.
struct Passthrough {
    const char* name;
    std::function<MessagePtr()> make;
    const char* received;
    const char* sentAgain;
    std::function<void(const google::protobuf::Message&)> check;
};

const Passthrough passthroughs[] = {
    {"undeclared varint, fixed and length fields", [] { return MessagePtr(std::make_unique<OpBaseResult>()); },
     "48 07 08 00 51 01 02 03 04 05 06 07 08 12 02 6F 6B 5A 03 61 62 63 65 01 02 03 04",
     "08 00 12 02 6F 6B 48 07 51 01 02 03 04 05 06 07 08 5A 03 61 62 63 65 01 02 03 04",
     [](const google::protobuf::Message& m) {
         const auto& result = static_cast<const OpBaseResult&>(m);
         EXPECT_EQ(result.description(), "ok");
     }},
    {"declared number with the wrong wire type", [] { return MessagePtr(std::make_unique<OpBaseResult>()); },
     "0A 01 41 08 03 12 00", "08 03 12 00 0A 01 41",
     [](const google::protobuf::Message& m) {
         EXPECT_EQ(static_cast<const OpBaseResult&>(m).return_code(), 3u);
     }},
    {"sex outside its enumeration", [] { return MessagePtr(std::make_unique<UserPublicSyncResponse>()); },
     "0A 02 75 31 10 01 20 05 58 00", "0A 02 75 31 10 01 58 00 20 05",
     [](const google::protobuf::Message& m) {
         const auto& user = static_cast<const UserPublicSyncResponse&>(m);
         EXPECT_FALSE(user.has_sex());
         EXPECT_EQ(user.sex(), Male);
         EXPECT_TRUE(user.has_app_plt());
         EXPECT_EQ(user.app_plt(), Android);
     }},
    {"envelope kind outside its enumeration", [] { return MessagePtr(std::make_unique<E2EMessage>()); },
     "08 07 12 01 68 1A 00", "12 01 68 1A 00 08 07",
     [](const google::protobuf::Message& m) {
         const auto& envelope = static_cast<const E2EMessage&>(m);
         EXPECT_FALSE(envelope.has_type());
         EXPECT_EQ(envelope.type(), E2E_GM);
     }},
    {"application platform outside its enumeration", [] { return MessagePtr(std::make_unique<ExternalApplication>()); },
     "08 01 12 01 61 20 05 2A 00 32 00 38 02", "08 01 12 01 61 2A 00 32 00 38 02 20 05",
     [](const google::protobuf::Message& m) {
         const auto& application = static_cast<const ExternalApplication&>(m);
         EXPECT_FALSE(application.has_externalapplicationplatform());
         EXPECT_EQ(application.externalapplicationplatform(), AllPlatform);
     }},
    {"packed numbers are read, then sent unpacked",
     [] { return MessagePtr(std::make_unique<ChatMessageDeletePresence>()); },
     "0A 01 73 12 03 05 AC 02 10 07", "0A 01 73 10 05 10 AC 02 10 07",
     [](const google::protobuf::Message& m) {
         const auto& notice = static_cast<const ChatMessageDeletePresence&>(m);
         ASSERT_EQ(notice.seqnos_size(), 3);
         EXPECT_EQ(notice.seqnos(1), 300u);
     }},
    {"a repeated singular field keeps the last value, sub-messages merge",
     [] { return MessagePtr(std::make_unique<AllSyncResponse>()); },
     "0A 02 08 01 0A 04 12 02 6F 6B 2A 02 08 05 2A 02 08 09",
     "0A 06 08 01 12 02 6F 6B 2A 02 08 09",
     [](const google::protobuf::Message& m) {
         const auto& reply = static_cast<const AllSyncResponse&>(m);
         EXPECT_EQ(reply.result().return_code(), 1u);
         EXPECT_EQ(reply.friendssyncresponse().versioncode(), 9u);
     }},
    {"text that is not UTF-8 goes through unchanged", [] { return MessagePtr(std::make_unique<OpBaseResult>()); },
     "08 00 12 03 FF FE 41", "08 00 12 03 FF FE 41",
     [](const google::protobuf::Message& m) {
         EXPECT_EQ(static_cast<const OpBaseResult&>(m).description(), "\xFF\xFE\x41");
     }},
};

class PassthroughTest : public testing::TestWithParam<Passthrough> {};

TEST_P(PassthroughTest, ParsesAndSendsTheRestAfterTheKnownFields)
{
    const Passthrough& c = GetParam();
    MessagePtr message = c.make();
    EXPECT_EQ(Protobuf::parseFromBytes(hexBytes(c.received), message.get()), ParseStatus::Complete);
    c.check(*message);
    EXPECT_EQ(Protobuf::serializeToBytes(*message).toHex(' '), hexBytes(c.sentAgain).toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Received, PassthroughTest, testing::ValuesIn(passthroughs),
                         [](const testing::TestParamInfo<Passthrough>& info) { return std::to_string(info.index); });

TEST(Parsing, UnknownStatusLeavesTheElementIncomplete)
{
    IMMessageStatus status;
    EXPECT_EQ(Protobuf::parseFromBytes(hexBytes("0A 01 61 10 04 18 0A"), &status), ParseStatus::MissingRequiredFields);
    EXPECT_FALSE(status.has_status());
    EXPECT_EQ(Protobuf::serializeToBytes(status), hexBytes("0A 01 61 10 04 18 0A"));
}

TEST(Parsing, EmptyBytesAreAnEmptyMessage)
{
    OpBaseResult withRequired;
    withRequired.set_return_code(4);
    EXPECT_FALSE(withRequired.ParseFromArray("", 0));
    EXPECT_TRUE(withRequired.ParsePartialFromArray("", 0));
    EXPECT_EQ(Protobuf::parseFromBytes(QByteArray(), &withRequired), ParseStatus::MissingRequiredFields);
    EXPECT_FALSE(withRequired.has_return_code());
    EXPECT_FALSE(withRequired.has_description());

    AllSyncRequest withoutRequired;
    EXPECT_EQ(Protobuf::parseFromBase64("", &withoutRequired), ParseStatus::Complete);
}

// Every prefix of a three-field request: a cut between fields is a whole
// message lacking required fields, a cut inside one is malformed, and the
// fields wholly before the cut are kept either way.
TEST(Parsing, EveryCutOfARequestKeepsWhatCameBefore)
{
    const QByteArray bytes = hexBytes("0A 0B 75 31 30 30 5F 75 32 30 30 33 34 10 78 18 EC FF FF FF FF FF FF FF FF 01");
    for (int length = 0; length <= bytes.size(); ++length) {
        SCOPED_TRACE(length);
        const QByteArray cut = bytes.left(length);
        const bool atBoundary = length == 0 || length == 13 || length == 15 || length == 26;
        ChatSessionMessageGetRequest request;
        const ParseStatus status = Protobuf::parseFromBytes(cut, &request);
        EXPECT_EQ(status, length == 26 ? ParseStatus::Complete
                          : atBoundary ? ParseStatus::MissingRequiredFields
                                       : ParseStatus::MalformedBytes);
        ChatSessionMessageGetRequest byLibrary;
        EXPECT_EQ(byLibrary.ParsePartialFromArray(cut.constData(), cut.size()), atBoundary);
        // The field the cut falls in is not taken.
        EXPECT_EQ(request.has_sessionid(), length >= 13);
        if (length >= 13)
            EXPECT_EQ(request.sessionid(), "u100_u20034");
        EXPECT_EQ(request.has_messageseqno(), length >= 15);
        if (length >= 15)
            EXPECT_EQ(request.messageseqno(), 120u);
        EXPECT_EQ(request.has_len(), length == 26);
    }
}

TEST(Parsing, ASubMessageCutShortHoldsWhatWasRead)
{
    // result, then a friends part whose version arrives before a friend cut short
    const QByteArray bytes = hexBytes("0A 02 08 00 2A 0A 08 09 12 06 0A 04 75 31");
    AllSyncResponse reply;
    EXPECT_EQ(Protobuf::parseFromBytes(bytes, &reply), ParseStatus::MalformedBytes);
    EXPECT_TRUE(reply.has_result());
    ASSERT_TRUE(reply.has_friendssyncresponse());
    EXPECT_EQ(reply.friendssyncresponse().versioncode(), 9u);
}

// The parser reads a field's declared length or a number's last byte from
// past the end of what arrived, so a cut notice would name a message that
// was never named (300 read as 44) or an id padded with NULs. What is kept
// of bytes that break off is only what came whole.
TEST(Parsing, ACutNeverTakesBytesThatDidNotArrive)
{
    // sessionId "u1_u2", then seqNos 300 and 70000
    const QByteArray notice = hexBytes("0A 05 75 31 5F 75 32 10 AC 02 10 F0 A2 04");
    for (int length = 0; length < notice.size(); ++length) {
        SCOPED_TRACE(length);
        ChatMessageDeletePresence read;
        Protobuf::parseFromBytes(notice.left(length), &read);
        EXPECT_EQ(read.has_sessionid(), length >= 7);
        if (read.has_sessionid())
            EXPECT_EQ(read.sessionid(), "u1_u2");
        std::vector<quint64> whole;
        if (length >= 10)
            whole.push_back(300);
        EXPECT_EQ(std::vector<quint64>(read.seqnos().begin(), read.seqnos().end()), whole);
    }

    // A bundle whose one-time key breaks off ten bytes short: that key is
    // not taken, the keys before it are.
    QByteArray bundle = hexBytes("0A 04 0A 02 69 64 12 04 0A 02 73 6B 1A 04 0A 02 6B 31 1A 22 0A 20");
    bundle += QByteArray(22, 'k');
    E2EKeysPublicBundle keys;
    EXPECT_EQ(Protobuf::parseFromBytes(bundle, &keys), ParseStatus::MalformedBytes);
    EXPECT_EQ(keys.identitykey().publickey(), "id");
    ASSERT_EQ(keys.onetimeprekeys_size(), 2);
    EXPECT_EQ(keys.onetimeprekeys(0).publickey(), "k1");
    EXPECT_FALSE(keys.onetimeprekeys(1).has_publickey());
}

// A length inside a part that runs past the part: the parser takes the
// bytes that follow the part as the rest of the field. Only what lies
// whole inside the part is kept, and nothing after the fault.
TEST(Parsing, ALengthPastItsPartTakesNothingFromBeyondThePart)
{
    // result; a friends part of 8 bytes: version 9 and a friend of 4 bytes
    // whose name says 6; then the customer-service part
    const QByteArray bytes = hexBytes("0A 02 08 00 2A 08 08 09 12 04 0A 06 75 31 22 04 0A 02 75 39");
    AllSyncResponse reply;
    EXPECT_EQ(Protobuf::parseFromBytes(bytes, &reply), ParseStatus::MalformedBytes);
    EXPECT_TRUE(reply.has_result());
    EXPECT_EQ(reply.friendssyncresponse().versioncode(), 9u);
    ASSERT_EQ(reply.friendssyncresponse().addfriends_size(), 1);
    EXPECT_FALSE(reply.friendssyncresponse().addfriends(0).has_username());
    EXPECT_FALSE(reply.has_velksekrosyncresponse());
}

TEST(Parsing, GarbageIsMalformedNotACrash)
{
    const char* const inputs[] = {"FF", "0F", "08", "0A 80", "0A FF FF FF FF 0F", "0B", "0B 08", "08 FF FF FF FF FF FF FF FF FF FF 01"};
    for (const char* hex : inputs) {
        SCOPED_TRACE(hex);
        AllSyncResponse reply;
        EXPECT_EQ(Protobuf::parseFromBytes(hexBytes(hex), &reply), ParseStatus::MalformedBytes);
    }
}

TEST(Base64, StandardAlphabetWithPaddingAndNoLineBreaks)
{
    E2EIDKeyPublic key;
    key.set_publickey("\xFB\xFF\xBF");
    EXPECT_EQ(Protobuf::serializeToByteArray(key), QByteArray("CgP7/78="));

    key.set_publickey(std::string(301, 'k'));
    const QByteArray text = Protobuf::serializeToByteArray(key);
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_TRUE(text.endsWith('='));
}

TEST(Base64, ReadsPaddedTextWithSurroundingWhitespaceAndRefusesTheRest)
{
    E2EIDKeyPublic key;
    EXPECT_EQ(Protobuf::parseFromBase64(" CgP7/78=\n", &key), ParseStatus::Complete);
    EXPECT_EQ(key.publickey(), "\xFB\xFF\xBF");

    const char* const bad[] = {"CgP7*78=", "Cg P7/78=", "CgP7-_8=", "C", "CgP7/"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        key.set_publickey("kept?");
        EXPECT_EQ(Protobuf::parseFromBase64(text, &key), ParseStatus::MalformedBase64);
        EXPECT_FALSE(key.has_publickey());
    }
}

}  // namespace
