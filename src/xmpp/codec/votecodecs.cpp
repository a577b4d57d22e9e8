/*
 * Turns plain Qt values into the protobuf requests for group votes and reviews and hands each one
 * to Protobuf::serializeToByteArray. Requests that carry only a group, or a group and one id, go
 * through three small templates; the create and submit requests are filled in by hand, with shared
 * helpers for attachments and visibility. Nothing is kept between calls, so the builders can be
 * called in any order.
 */
#include "xmpp/codec/votecodecs.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

namespace Xmpp {

namespace {

// Appends to a list the request owns. A pair without a URL is skipped, so the list may end up
// shorter than attachments; a pair with a URL but no file name gets the fallback name in unnamed.
void addAttachments(google::protobuf::RepeatedPtrField<AttachmentInfo> *list,
                    const QList<AttachmentPair> &attachments, const char *unnamed)
{
    for (const AttachmentPair &pair : attachments) {
        if (pair.url.isEmpty())
            continue;
        AttachmentInfo *info = list->Add();
        info->set_attachment_url(pair.url.toStdString());
        info->set_attachment_name(pair.fileName.isEmpty() ? std::string(unnamed)
                                                          : pair.fileName.toStdString());
    }
}

// A template because the vote and review create requests are unrelated generated types that share
// only the setter's name.
template <typename Request>
void setVisibility(Request &request, int visibility)
{
    // The cast would accept any int, so the number is checked against the schema's enum first.
    if (VisiblePersonnel_IsValid(visibility))
        request.set_visible_personnel(VisiblePersonnel(visibility));
}

// Request is named explicitly by the caller, since it can't be deduced from the arguments. A
// message type without a mucroomname field fails to compile here.
template <typename Request>
QByteArray groupOnly(const QString &group)
{
    Request request;
    request.set_mucroomname(group.toStdString());
    return Protobuf::serializeToByteArray(request);
}

// Serves the query, close and delete requests of a vote, which differ only in message type: the
// type alone tells the server which action is meant.
template <typename Request>
QByteArray groupAndVote(const QString &group, quint64 voteId)
{
    Request request;
    request.set_mucroomname(group.toStdString());
    request.set_muc_vote_id(voteId);
    return Protobuf::serializeToByteArray(request);
}

// The review counterpart of groupAndVote; it is separate because the id lives in a differently
// named field.
template <typename Request>
QByteArray groupAndReview(const QString &group, quint64 reviewId)
{
    Request request;
    request.set_mucroomname(group.toStdString());
    request.set_muc_review_id(reviewId);
    return Protobuf::serializeToByteArray(request);
}

}  // namespace

QByteArray buildMucVoteCreateRequest(const QString &group, const QString &subject,
                                     const QStringList &options, int maxOptionsPerVoter,
                                     int visibility, const QList<AttachmentPair> &attachments)
{
    MucVoteCreateRequest request;
    request.set_mucroomname(group.toStdString());
    request.set_subject(subject.toStdString());
    // Options keep the order of the list; empty and repeated ones are added as they are.
    for (const QString &option : options)
        request.add_option_list(option.toStdString());
    request.set_max_user_option_count(uint(maxOptionsPerVoter));
    setVisibility(request, visibility);
    addAttachments(request.mutable_attachment_list(), attachments, "votefile");
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildMucVoteInfoListRequest(const QString &group)
{
    return groupOnly<MucVoteInfoListRequest>(group);
}

QByteArray buildMucVoteInfoQueryRequest(const QString &group, quint64 voteId)
{
    return groupAndVote<MucVoteInfoQueryRequest>(group, voteId);
}

// The voter's choice goes into a nested result message, beside the group and vote id that say
// where it belongs.
QByteArray buildMucVoteRequest(const QString &group, quint64 voteId, const QString &voter,
                               const QList<int> &optionIndexes, const QString &feedback)
{
    MucVoteRequest request;
    request.set_mucroomname(group.toStdString());
    request.set_muc_vote_id(voteId);
    // mutable_ creates the nested message inside the request, which keeps ownership. It is
    // therefore present even when no option was chosen.
    UserMucVoteResult *result = request.mutable_my_voted_result();
    result->set_voter(voter.toStdString());
    for (int index : optionIndexes)
        result->add_option_index(uint(index));
    if (!feedback.isEmpty())
        result->set_feedback(feedback.toStdString());
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildMucVoteCloseRequest(const QString &group, quint64 voteId)
{
    return groupAndVote<MucVoteCloseRequest>(group, voteId);
}

QByteArray buildMucVoteDeleteRequest(const QString &group, quint64 voteId)
{
    return groupAndVote<MucVoteDeleteRequest>(group, voteId);
}

// Items get their ids here, from their place in the list: three items become 0, 1 and 2.
// Reordering the list before this call changes which id an item gets.
QByteArray buildMucReviewCreateRequest(const QString &group, const QString &subject,
                                       const QList<AttachmentPair> &attachments,
                                       const QList<ReviewItem> &items, int visibility)
{
    MucReviewCreateRequest request;
    request.set_mucroomname(group.toStdString());
    request.set_subject(subject.toStdString());
    addAttachments(request.mutable_attachment_list(), attachments, "reviewfile");
    quint64 position = 0;
    for (const ReviewItem &item : items) {
        MucReviewItem *added = request.add_muc_review_item_list();
        added->set_item_id(position++);
        // Name and maximum score are passed on as text; the score is not parsed or checked here.
        added->set_name(item.name.toStdString());
        added->set_max_score(item.maxScore.toStdString());
    }
    setVisibility(request, visibility);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildMucReviewInfoListRequest(const QString &group)
{
    return groupOnly<MucReviewInfoListRequest>(group);
}

QByteArray buildMucReviewInfoQueryRequest(const QString &group, quint64 reviewId)
{
    return groupAndReview<MucReviewInfoQueryRequest>(group, reviewId);
}

// Each score names its item by item id, so scores may come in any order and need not cover every
// item; neither is checked here.
QByteArray buildMucReviewRequest(const QString &group, quint64 reviewId, const QString &reviewer,
                                 const QString &feedback, const QList<ReviewScore> &scores)
{
    MucReviewRequest request;
    request.set_mucroomname(group.toStdString());
    request.set_muc_review_id(reviewId);
    UserMucReviewResult *result = request.mutable_my_reviewed_result();
    result->set_reviewer(reviewer.toStdString());
    result->set_feedback(feedback.toStdString());
    for (const ReviewScore &score : scores) {
        // The same MucReviewItem type as in the create request, but here only the id and current
        // score are filled in, not the name or maximum.
        MucReviewItem *item = result->add_muc_review_item_list();
        item->set_item_id(quint64(score.itemId));
        item->set_current_score(score.score.toStdString());
    }
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildMucReviewCloseRequest(const QString &group, quint64 reviewId)
{
    return groupAndReview<MucReviewCloseRequest>(group, reviewId);
}

QByteArray buildMucReviewDeleteRequest(const QString &group, quint64 reviewId)
{
    return groupAndReview<MucReviewDeleteRequest>(group, reviewId);
}

}  // namespace Xmpp
