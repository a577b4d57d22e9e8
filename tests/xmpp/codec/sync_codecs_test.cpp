/*
 * Checks the requests that bring a client up to date: versions per kind of data, changed sessions,
 * history pages and actions on messages in a session. Literal hex pins the exchange vectors and
 * protoc's encoding covers the wider tables. Two points run through the cases: a version can be
 * left out, which differs from sending 0, and lists and numbers go out as the caller gave them.
 */
#include "codec_cases.h"
#include "xmpp/codec/synccodecs.h"

#include <gtest/gtest.h>

namespace {

using namespace Xmpp;

TEST(SyncCodecs, VersionsLeftOutAreAbsentAndEveryOtherVersionIsSent)
{
    // With no version to send the request has no fields, so its base64 text is empty too.
    EXPECT_TRUE(buildAllSyncRequest(leftOutSyncVersions()).isEmpty());

    // Starting from the left-out set matters: a kind not assigned below must add no field, whereas
    // a zero-filled array would send version 0 for it.
    SyncVersions versions = leftOutSyncVersions();
    versions[size_t(SyncKind::OwnPublicInfo)] = 0;  // 0 is a version like any other
    versions[size_t(SyncKind::Channels)] = 17;
    // The largest signed 64-bit number, 9223372036854775807 in the text form below, shows that
    // versions are not narrowed on the way.
    versions[size_t(SyncKind::GlobalParams)] = 0x7FFFFFFFFFFFFFFF;
    const SyncVersions all = {1, 2, 3, 4, 5, 6, 7};
    expectEncodedAsProtocDoes({
        {"three kinds", buildAllSyncRequest(versions), "AllSyncRequest",
         "my_public_sync { versioncode: 0 } channels_sync { versioncode: 17 }"
         " global_params_sync { versioncode: 9223372036854775807 }"},
        {"every kind, in field order", buildAllSyncRequest(all), "AllSyncRequest",
         "my_public_sync { versioncode: 1 } my_private_sync { versioncode: 2 }"
         " velk_sekro_sync { versioncode: 3 } friends_sync_request { versioncode: 4 }"
         " mucrooms_sync_request { versioncode: 5 } channels_sync { versioncode: 6 }"
         " global_params_sync { versioncode: 7 }"},
    });
}

TEST(SyncCodecs, OneKindFormWritesThatKindAloneAndRefusesUnknownKinds)
{
    // Kind 2 is field 3: 1A 02 08 <version>.
    EXPECT_EQ(wireHex(buildAllSyncRequest(2, 5)), "1a 02 08 05");
    // Kind 6 is field 8, since the tag 42 is 8 * 8 + 2. Kind 2 happens to be field 3, but field
    // numbers cannot be computed as kind plus one.
    EXPECT_EQ(wireHex(buildAllSyncRequest(6, 0)), "42 02 08 00");
    // A known kind with the left-out version gives the same empty text as an unknown kind, so a
    // caller cannot tell the two apart by the result.
    EXPECT_TRUE(buildAllSyncRequest(3, kSyncVersionLeftOut).isEmpty());
    // Seven kinds exist, numbered 0 to 6, so 7 is the first number past the end and -1 the last
    // before the start.
    for (int kind : {9, 7, -1})
        EXPECT_TRUE(buildAllSyncRequest(kind, 5).isEmpty()) << kind;
}

TEST(SyncCodecs, ChangedSessionsMatchTheExchangeVectors)
{
    // Even without sessions the request is not empty: the builder sets enableChannel and
    // enableBot, fields 2 and 3, to true by itself.
    EXPECT_EQ(wireHex(buildChangedMessageSyncRequest({})), "10 01 18 01");
    // The session entry is 13 bytes, 0x0d: seven for the id, then two each for first number 1,
    // last number 57 (0x39) and unread count 3.
    EXPECT_EQ(wireHex(buildChangedMessageSyncRequest({{QStringLiteral("u1_u2"), 1, 57, 3}})),
              "0a 0d 0a 05 75 31 5f 75 32 10 01 18 39 20 03 10 01 18 01");
}

TEST(SyncCodecs, HistoryPageMatchesTheExchangeVectorWithItsNegativeLength)
{
    // A negative length is written as a plain varint, sign-extended to 64 bits, so -20 takes ten
    // bytes starting with ec. A zigzag field would give the single byte 27 instead. The total is
    // 13 for the id, 2 for 120 and 11 for the length.
    const QByteArray bytes = wireBytes(buildChatSessionMessageGetRequest(QStringLiteral("u100_u20034"), 120, -20));
    EXPECT_EQ(bytes.size(), 26);
    EXPECT_EQ(hexOf(bytes),
              "0a 0b 75 31 30 30 5f 75 32 30 30 33 34 10 78 18 ec ff ff ff ff ff ff ff ff 01");
}

TEST(SyncCodecs, SessionRequestsWriteTheirFieldsInListOrder)
{
    const QString session = QStringLiteral("u1_u2_9");
    // Builders pass values through without checks: repeated numbers stay repeated, a first number
    // of 5 with a last number of 4 is sent as it is, and an empty list adds no field but still
    // names the session. The last sequence number is unsigned, so the 64-bit maximum must not turn
    // into -1.
    expectEncodedAsProtocDoes({
        {"status range", buildChatSessionMessageStatusGetRequest(session, 3, 18446744073709551615u),
         "ChatSessionMessageStatusGetRequest",
         R"(sessionId: "u1_u2_9" firstMessageSeqNo: 3 lastMessageSeqNo: 18446744073709551615)"},
        {"clean unread, empty id present", buildChatSessionCleanUnreadRequest(QString()),
         "ChatSessionCleanUnreadRequest", R"(sessionId: "")"},
        {"session delete", buildChatSessionDeleteRequest(session), "ChatSessionDeleteRequest",
         R"(sessionId: "u1_u2_9")"},
        {"message delete keeps the list order", buildChatMessageDeleteRequest(session, {9, 2, 9}),
         "ChatMessageDeleteRequest", R"(sessionId: "u1_u2_9" seqNos: 9 seqNos: 2 seqNos: 9)"},
        {"message delete without numbers", buildChatMessageDeleteRequest(session, {}),
         "ChatMessageDeleteRequest", R"(sessionId: "u1_u2_9")"},
        {"attention page", buildGroupAttentionMessageGetRequest(session, 0, 20),
         "GroupAttentionMessageGetRequest", R"(sessionId: "u1_u2_9" messageSeqNo: 0 len: 20)"},
        {"attention cancelled", buildAttentionMessageManagementRequest(session, {4}, true),
         "AttentionMessageManagementRequest", R"(sessionId: "u1_u2_9" seqNos: 4 cancel: true)"},
        {"attention set, false is on the wire", buildAttentionMessageManagementRequest(session, {}, false),
         "AttentionMessageManagementRequest", R"(sessionId: "u1_u2_9" cancel: false)"},
        {"pinned page", buildGroupUnconfirmedTopMessageGetRequest(session, 77, -1),
         "GroupUnconfirmedTopMessageGetRequest", R"(sessionId: "u1_u2_9" messageSeqNo: 77 len: -1)"},
        {"pinned confirmation", buildGroupTopMessageConfirmRequest(session, {1, 2}),
         "GroupTopMessageConfirmRequest", R"(sessionId: "u1_u2_9" seqNos: 1 seqNos: 2)"},
        {"changed sessions, text in UTF-8",
         buildChangedMessageSyncRequest({{QStringLiteral("u1_é"), 0, 0, 0}, {QStringLiteral("u1_u3"), 5, 4, 2}}),
         "ChangedMessageSyncRequest",
         R"(changedSessionList { sessionId: "u1_é" firstMessageSeqNo: 0 lastMessageSeqNo: 0 unReadCount: 0 })"
         R"( changedSessionList { sessionId: "u1_u3" firstMessageSeqNo: 5 lastMessageSeqNo: 4 unReadCount: 2 })"
         " enableChannel: true enableBot: true"},
    });
}

}  // namespace
