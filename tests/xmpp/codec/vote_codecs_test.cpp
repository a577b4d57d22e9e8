/*
 * Checks the requests that create, answer, list, query, close and delete votes and reviews in a
 * group. The two families are built in parallel but differ in details, such as the default
 * attachment name and the handling of empty feedback, so the tables set them side by side.
 * Expected bytes come from protoc's encoding of each text form.
 */
#include "codec_cases.h"
#include "xmpp/codec/votecodecs.h"

#include <gtest/gtest.h>

namespace {

using namespace Xmpp;

// The text forms below spell this name out as u1_5, so a change here must be made there too.
const QString kGroup = QStringLiteral("u1_5");
// Beyond 32 bits: a narrowed id would name another vote.
constexpr quint64 kBigId = 0x100000002u;

TEST(VoteCodecs, CreationDropsAttachmentsWithoutUrlAndNamesUnnamedOnes)
{
    // One complete pair, one without an address and one without a name. The second must vanish
    // entirely, so two entries remain; the third gets a default name, votefile in a vote and
    // reviewfile in a review.
    const QList<AttachmentPair> attachments = {
        {QStringLiteral("plan.pdf"), QStringLiteral("https://f/1")},
        {QStringLiteral("lost.pdf"), QString()},
        {QString(), QStringLiteral("https://f/2")},
    };
    // Visibility goes in as a number: 0 is ONESELF, 1 is MUCOWNER_AND_ADMINISTRATOR and 2 is ALL,
    // while 3 is unknown and leaves the field out. In the vote call the 1 is the option limit and
    // the 2 the visibility. Review items get their ids from their position, 0 to 2, and an item
    // with an empty maximum score is kept, unlike an attachment with an empty address.
    expectEncodedAsProtocDoes({
        {"vote", buildMucVoteCreateRequest(kGroup, QStringLiteral("Lunch?"), {QStringLiteral("yes"), QStringLiteral("no")},
                                           1, 2, attachments),
         "MucVoteCreateRequest",
         R"(mucroomname: "u1_5" subject: "Lunch?" option_list: "yes" option_list: "no" max_user_option_count: 1)"
         R"( attachment_list { attachment_url: "https://f/1" attachment_name: "plan.pdf" })"
         R"( attachment_list { attachment_url: "https://f/2" attachment_name: "votefile" })"
         " visible_personnel: ALL"},
        {"vote without options or files", buildMucVoteCreateRequest(kGroup, QString(), {}, 0, 0, {}),
         "MucVoteCreateRequest",
         R"(mucroomname: "u1_5" subject: "" max_user_option_count: 0 visible_personnel: ONESELF)"},
        {"review numbers its items from 0",
         buildMucReviewCreateRequest(kGroup, QStringLiteral("Q3"), attachments,
                                     {{QStringLiteral("speed"), QStringLiteral("5")},
                                      {QStringLiteral("care"), QStringLiteral("10")},
                                      {QStringLiteral("tone"), QString()}},
                                     1),
         "MucReviewCreateRequest",
         R"(mucroomname: "u1_5" subject: "Q3")"
         R"( attachment_list { attachment_url: "https://f/1" attachment_name: "plan.pdf" })"
         R"( attachment_list { attachment_url: "https://f/2" attachment_name: "reviewfile" })"
         " visible_personnel: MUCOWNER_AND_ADMINISTRATOR"
         R"( muc_review_item_list { item_id: 0 name: "speed" max_score: "5" })"
         R"( muc_review_item_list { item_id: 1 name: "care" max_score: "10" })"
         R"( muc_review_item_list { item_id: 2 name: "tone" max_score: "" })"},
        {"unknown visibility left out", buildMucReviewCreateRequest(kGroup, QString(), {}, {}, 3),
         "MucReviewCreateRequest", R"(mucroomname: "u1_5" subject: "")"},
    });
}

TEST(VoteCodecs, AnswersDifferOnEmptyFeedback)
{
    // Chosen options and scored items keep the caller's order, 2 before 0. The item ids in a
    // review answer are the caller's own and are not renumbered as they are at creation, so a
    // score stays with its item. kBigId is 4294967298 in decimal; cut to 32 bits it would be 2.
    expectEncodedAsProtocDoes({
        {"vote, empty feedback left out", buildMucVoteRequest(kGroup, kBigId, QStringLiteral("u1"), {2, 0}, QString()),
         "MucVoteRequest",
         R"(mucroomname: "u1_5" muc_vote_id: 4294967298 my_voted_result { voter: "u1" option_index: 2 option_index: 0 })"},
        {"vote with feedback", buildMucVoteRequest(kGroup, 3, QStringLiteral("u1"), {}, QStringLiteral("ok")),
         "MucVoteRequest", R"(mucroomname: "u1_5" muc_vote_id: 3 my_voted_result { voter: "u1" feedback: "ok" })"},
        {"review, empty feedback sent",
         buildMucReviewRequest(kGroup, kBigId, QStringLiteral("u1"), QString(),
                               {{2, QStringLiteral("4")}, {0, QString()}}),
         "MucReviewRequest",
         R"(mucroomname: "u1_5" muc_review_id: 4294967298 my_reviewed_result { reviewer: "u1" feedback: "")"
         R"( muc_review_item_list { item_id: 2 current_score: "4" })"
         R"( muc_review_item_list { item_id: 0 current_score: "" } })"},
    });
}

TEST(VoteCodecs, IdRequestsKeepTheFull64BitId)
{
    // All 64 bits set, which is ~quint64(0) in the calls below. A signed conversion on the way
    // would turn it into -1.
    const char *const voteText = R"(mucroomname: "u1_5" muc_vote_id: 18446744073709551615)";
    const char *const reviewText = R"(mucroomname: "u1_5" muc_review_id: 4294967298)";
    // Query, close and delete share one text per family, because each carries just the group and
    // the id; the message name in the row tells protoc which type to encode. The list requests
    // carry the group alone.
    expectEncodedAsProtocDoes({
        {"vote list", buildMucVoteInfoListRequest(kGroup), "MucVoteInfoListRequest", R"(mucroomname: "u1_5")"},
        {"vote query", buildMucVoteInfoQueryRequest(kGroup, ~quint64(0)), "MucVoteInfoQueryRequest", voteText},
        {"vote close", buildMucVoteCloseRequest(kGroup, ~quint64(0)), "MucVoteCloseRequest", voteText},
        {"vote delete", buildMucVoteDeleteRequest(kGroup, ~quint64(0)), "MucVoteDeleteRequest", voteText},
        {"review list", buildMucReviewInfoListRequest(kGroup), "MucReviewInfoListRequest", R"(mucroomname: "u1_5")"},
        {"review query", buildMucReviewInfoQueryRequest(kGroup, kBigId), "MucReviewInfoQueryRequest", reviewText},
        {"review close", buildMucReviewCloseRequest(kGroup, kBigId), "MucReviewCloseRequest", reviewText},
        {"review delete", buildMucReviewDeleteRequest(kGroup, kBigId), "MucReviewDeleteRequest", reviewText},
    });
}

}  // namespace
