/*
 * Checks the requests for upload tokens, directories, stored files and capacity. Whole messages
 * are compared either with literal hex or with protoc's encoding of a text form. The tables cover
 * the values a builder derives itself: a chat type taken from a number or from the shape of a
 * name, fixed durations and page lengths, and enumeration fields that drop out when the number is
 * unknown.
 */
#include "codec_cases.h"
#include "xmpp/codec/storagecodecs.h"

#include <gtest/gtest.h>

namespace {

using namespace Xmpp;

TEST(StorageCodecs, UploadTokenAndFileQueryMatchTheExchangeVectors)
{
    const QString policy = QStringLiteral("{\n    \"scope\": \"files\"\n}\n");
    // The duration is not an argument: the builder writes 43200 itself, seen below as 10 c0 d1 02
    // (64 + 81 * 128 + 2 * 16384). The policy must keep its spaces and line breaks, 25 bytes or
    // 0x19, and the size 1000 becomes e8 07.
    const QByteArray token = wireBytes(buildGetUploadTokeRequest(policy, QStringLiteral("u2"), 1, 1000));
    EXPECT_EQ(token.size(), 40);
    EXPECT_EQ(hexOf(token),
              "0a 19 7b 0a 20 20 20 20 22 73 63 6f 70 65 22 3a 20 22 66 69 6c 65 73 22 0a 7d 0a "
              "10 c0 d1 02 1a 02 75 32 20 01 28 e8 07");

    // First page of files: index 0 and the empty filter are on the wire.
    const QByteArray files = wireBytes(buildMessageManagementGetRequest(QStringLiteral("u1_u2"), 4, 0, 24, QString()));
    EXPECT_EQ(files.size(), 15);
    // The message type is the second argument but field 4 on the wire: 18 18 is the length 24,
    // then 20 04 is the type.
    EXPECT_EQ(hexOf(files), "0a 05 75 31 5f 75 32 10 00 18 18 20 04 2a 00");
}

TEST(StorageCodecs, CloudCategoriesAndStoreRequests)
{
    // The page length 24 and the duration 43200 come from the builders, not from the calls.
    // Sequence numbers stay in the caller's order, 300 before 7, and a parent directory or size of
    // 0 is still written.
    expectEncodedAsProtocDoes({
        {"create", buildPeltoDirectoryCreateRequest(QStringLiteral("Reçus"), 0), "PeltoDirectoryCreateRequest",
         R"(name: "Reçus" parentDirectoryId: 0)"},
        {"rename", buildPeltoDirectoryModifyRequest(12, QString()), "PeltoDirectoryModifyRequest",
         R"(directoryId: 12 name: "")"},
        {"delete", buildPeltoDirectoryDeleteRequest(12), "PeltoDirectoryDeleteRequest", "directoryId: 12"},
        {"page from 48, 24 long", buildPeltoMessageDirectoryQueryRequest(12, 48), "PeltoMessageDirectoryQueryRequest",
         "directoryId: 12 index: 48 len: 24"},
        {"file messages in order", buildPeltoMessageSetRequest(12, {300, 7}), "PeltoMessageSetRequest",
         "directoryId: 12 seqNos: 300 seqNos: 7"},
        {"token for size 0", buildGetUploadTokeRequest(QStringLiteral("p"), QStringLiteral("u1_3"), 0, 0),
         "GetUploadTokeRequest", R"(policy: "p" duration: 43200 receiver: "u1_3" type: GroupChat size: 0)"},
        {"capacity", buildGetSeaweedfsCapacityRequest(QStringLiteral("u1_u1")), "GetSeaweedfsCapacityRequest",
         R"(sessionId: "u1_u1")"},
        {"session files", buildMessageManagementGetRequest(QStringLiteral("u1_4"), 1, 24, 24, QStringLiteral("a.png")),
         "MessageManagementGetRequest", R"(sessionId: "u1_4" index: 24 len: 24 msgtype: Image filter: "a.png")"},
    });
}

// Only 3 and 4 produce a type field. 0, 1 and 2 leave it out just as the unknown 77 does, so the
// request then carries the session and size alone.
TEST(StorageCodecs, FileStoreTokenNamesTheChatTypeOnlyForChannelsAndBots)
{
    struct Row {
        int chatType;
        const char *text;
    };
    const Row rows[] = {
        {0, R"(sessionId: "s" size: 9)"},
        {1, R"(sessionId: "s" size: 9)"},
        {2, R"(sessionId: "s" size: 9)"},
        {3, R"(sessionId: "s" size: 9 type: ChannelChat)"},
        {4, R"(sessionId: "s" size: 9 type: BotChat)"},
        {77, R"(sessionId: "s" size: 9)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.chatType);
        expectEncodedAsProtocDoes({{"token", buildGetSeaweedfsUploadTokenRequest(QStringLiteral("s"), 9, row.chatType),
                                    "GetSeaweedfsUploadTokenRequest", row.text}});
    }
}

// A name counts as a single chat when it is a lowercase u followed by nothing but digits, or by
// nothing at all. One other character anywhere, such as the underscore in u12_3 or a trailing
// space, makes it a group chat.
TEST(StorageCodecs, FileListChatTypeFollowsTheWholeName)
{
    struct Row {
        const char *name;
        bool singleChat;
    };
    const Row rows[] = {
        {"u12", true}, {"u", true}, {"u12_3", false}, {"x12", false}, {"", false}, {"U12", false}, {"u12 ", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = QStringLiteral(R"(name: "%1" index: 0 len: 50 type: %2 sortType: SortByTimeDesc)")
                                 .arg(QLatin1String(row.name),
                                      QLatin1String(row.singleChat ? "SingleChat" : "GroupChat"));
        const QByteArray built = buildCapacityManagementGetRequest(QLatin1String(row.name), 0, 50, 1);
        EXPECT_EQ(wireHex(built), hexOf(protocEncode("CapacityManagementGetRequest", text)));
    }
}

// The schema's enumerations are closed: a number they do not know cannot be
// written, so the field stays out instead of the request failing.
TEST(StorageCodecs, UnknownEnumerationNumbersLeaveTheirFieldOut)
{
    // Type 9 would be field 4, tag 20; the bytes go straight from the empty receiver, 1a 00, to
    // the size, 28 01.
    EXPECT_EQ(wireHex(buildGetUploadTokeRequest(QString(), QString(), 9, 1)),
              "0a 00 10 c0 d1 02 1a 00 28 01");
    // Here 20 01 is the chat type derived from the name u1; the sort type -1 is what stays out.
    EXPECT_EQ(wireHex(buildCapacityManagementGetRequest(QStringLiteral("u1"), 0, 1, -1)),
              "0a 02 75 31 10 00 18 01 20 01");
    EXPECT_EQ(wireHex(buildMessageManagementGetRequest(QString(), 1000, 0, 1, QString())),
              "0a 00 10 00 18 01 2a 00");
}

}  // namespace
