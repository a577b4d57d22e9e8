/*
 * Checks the bytes of the E2E head and envelope, the key-bundle queries, the invitation and the
 * external-applications request. Short messages are compared with literal hex and the longer ones
 * with protoc's encoding of a text form. Only the head is also read back, through the raw reader,
 * because its builder returns wire bytes and not base64.
 */
#include "codec_cases.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/codec/e2ecodecs.h"
#include "xmpp/codec/messagereader.h"

#include <gtest/gtest.h>

namespace {

using namespace Xmpp;

TEST(E2ECodecs, HeadWidensItsCountersWithoutSignAndIsRaw)
{
    // The explicit length 2 keeps the leading zero byte; made from the literal alone, the array
    // would end there and be empty.
    const QByteArray head = buildE2EMessageHead(4294967295u, 7, QByteArray("\x00\x01", 2), QByteArray(), "mac");
    // Raw bytes, not base64: field 1 then the 32-bit maximum as a five-byte varint.
    EXPECT_EQ(hexOf(head), "08 ff ff ff ff 0f 10 07 1a 02 00 01 22 00 2a 03 6d 61 63");
    const auto read = readRawMessage<E2EMessageHead>(head);
    EXPECT_EQ(read.status, Protobuf::ParseStatus::Complete);
    EXPECT_EQ(read.message.otkindex(), 4294967295);
    EXPECT_TRUE(read.message.has_message_signature());
}

TEST(E2ECodecs, EnvelopeInvitationWorkspaceAndBundleQueries)
{
    // The envelope always carries its type, also as 0.
    EXPECT_EQ(wireHex(buildE2EMessage(QByteArray(), QByteArray())), "08 00 12 00 1a 00");
    EXPECT_EQ(wireHex(buildExternalApplicationsRequest()), "08 03");
    // The length 3 carries the zero byte inside the head, written \000 in the text form. VideoMcu
    // is expected though no argument names it, and an empty member or push list adds no field.
    expectEncodedAsProtocDoes({
        {"envelope", buildE2EMessage(QByteArray("\xff\x00h", 3), "body"), "E2EMessage",
         R"(type: E2E_GM head: "\377\000h" messageContent: "body")"},
        {"friend bundle", buildFriendE2EKeyBundleQueryRequest(QStringLiteral("u4")), "FriendE2EKeyBundleQueryRequest",
         R"(username: "u4")"},
        {"group bundle", buildMucroomE2EKeyBundleQueryRequest(QStringLiteral("u4_1")), "MucroomE2EKeyBundleQueryRequest",
         R"(mucroom: "u4_1")"},
        {"invitation without pushes",
         buildMcuInviteRequest(QStringLiteral("c1"), QStringLiteral("Daily"), {QStringLiteral("u2"), QStringLiteral("u3")}, {}),
         "McuInviteRequest", R"(callId: "c1" subject: "Daily" memberlist: "u2" memberlist: "u3" type: VideoMcu)"},
        {"invitation with pushes", buildMcuInviteRequest(QString(), QString(), {}, {QStringLiteral("u9")}),
         "McuInviteRequest", R"(callId: "" subject: "" pushlist: "u9" type: VideoMcu)"},
    });
}

}  // namespace
