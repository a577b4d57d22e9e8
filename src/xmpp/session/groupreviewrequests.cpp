// The group review requests and their result slots.

#include "xmpp/session/xmppmanager.h"

#include "xmpp/codec/votecodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/grouptasklimits.h"
#include "xmpp/session/grouptaskresults.h"

#include "protobuf/velkchat.pb.h"

#include <memory>

namespace Xmpp
{

namespace
{

struct ReviewLines {
    GroupTaskLines create{"create group review", GroupTaskLines::Plain};
    GroupTaskLines query{"query group review", GroupTaskLines::Plain};
    GroupTaskLines list{"query group review list", GroupTaskLines::Plain};
    GroupTaskLines submit{"submit group review", GroupTaskLines::Submit};
    GroupTaskLines close{"close group review", GroupTaskLines::Plain};
    // Its disconnect line alone is an error.
    GroupTaskLines remove{"delete group review", GroupTaskLines::Plain, LogLevel::Error};
};

const ReviewLines &reviewLines()
{
    static const ReviewLines lines;
    return lines;
}

} // namespace

QString XmppManager::createGroupReview(const PeerName &groupName, const QString &subject,
                                       const QList<AttachmentPair> &attachments, int visibility,
                                       const QList<ReviewItem> &items)
{
    const GroupTaskLines &lines = reviewLines().create;
    if (!lines.connected(connectState()))
        return QString();
    const QString why = reviewCreateRefusal(subject, attachments, items);
    if (!why.isEmpty() && !lines.refuse(why))
        return QString();
    QList<ReviewItem> sent = items;
    for (ReviewItem &item : sent)
        item.name = item.name.trimmed();
    return sendGroupTask(*this, new CreateGroupReview(groupName),
                         buildMucReviewCreateRequest(groupName, subject.trimmed(), attachments, sent, visibility),
                         &XmppManager::onCreateReviewResult);
}

QString XmppManager::queryGroupReviewList(const PeerName &groupName)
{
    if (!reviewLines().list.connected(connectState()))
        return QString();
    return sendGroupTask(*this, new QueryGroupReviewList(groupName), buildMucReviewInfoListRequest(groupName),
                         &XmppManager::onQueryGroupReviewListResult);
}

QString XmppManager::queryGroupReview(const PeerName &groupName, quint64 reviewId)
{
    if (!reviewLines().query.connected(connectState()))
        return QString();
    return sendGroupTask(*this, new QueryGroupReview(groupName, reviewId),
                         buildMucReviewInfoQueryRequest(groupName, reviewId), &XmppManager::onQueryGroupReviewResult);
}

QString XmppManager::submitGroupReview(const PeerName &groupName, quint64 reviewId, const QString &feedback,
                                       const QList<ReviewScore> &scores)
{
    const GroupTaskLines &lines = reviewLines().submit;
    if (!lines.connected(connectState()))
        return QString();
    const QString why = reviewAnswerRefusal(feedback, scores);
    if (!why.isEmpty() && !lines.refuse(why))
        return QString();
    return sendGroupTask(*this, new SubmitGroupReview(groupName, reviewId),
                         buildMucReviewRequest(groupName, reviewId, currentUsername(), feedback.trimmed(), scores),
                         &XmppManager::onSubmitGroupReviewResult);
}

QString XmppManager::closeGroupReview(const PeerName &groupName, quint64 reviewId)
{
    if (!reviewLines().close.connected(connectState()))
        return QString();
    return sendGroupTask(*this, new CloseGroupReview(groupName, reviewId),
                         buildMucReviewCloseRequest(groupName, reviewId), &XmppManager::onCloseGroupReviewResult);
}

QString XmppManager::deleteGroupReview(const PeerName &groupName, quint64 reviewId)
{
    if (!reviewLines().remove.connected(connectState()))
        return QString();
    return sendGroupTask(*this, new DeleteGroupReview(groupName, reviewId),
                         buildMucReviewDeleteRequest(groupName, reviewId), &XmppManager::onDeleteGroupReviewResult);
}

void XmppManager::onCreateReviewResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    CreateGroupReview *iq = nullptr;
    MucReviewCreateResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, reviewLines().create, &iq, &response, &outcome))
        return;
    emit createReviewResult(outcome.ok, iq->groupName(), iq->id(),
                            outcome.ok ? response.muc_review_id() : kNoGroupTaskId, outcome.description);
}

void XmppManager::onQueryGroupReviewListResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    QueryGroupReviewList *iq = nullptr;
    MucReviewInfoListResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, reviewLines().list, &iq, &response, &outcome))
        return;
    if (!outcome.ok) {
        emit queryGroupReviewListResult(false, iq->groupName(), nullptr, outcome.description);
        return;
    }
    RecordCopies<MucReviewInfo> copies(response.muc_review_list());
    emit queryGroupReviewListResult(true, iq->groupName(), copies.list(), QString());
}

void XmppManager::onQueryGroupReviewResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    QueryGroupReview *iq = nullptr;
    MucReviewInfoQueryResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, reviewLines().query, &iq, &response, &outcome))
        return;
    std::unique_ptr<MucReviewInfo> info;
    if (outcome.ok && response.has_muc_review_info())
        info.reset(new MucReviewInfo(response.muc_review_info()));
    emit queryGroupReviewResult(outcome.ok, iq->groupName(), info.get(), outcome.description);
}

void XmppManager::onSubmitGroupReviewResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    SubmitGroupReview *iq = nullptr;
    MucReviewResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, reviewLines().submit, &iq, &response, &outcome))
        return;
    emit submitGroupReviewResult(outcome.ok, iq->groupName(), iq->reviewId(), outcome.description, outcome.code);
}

void XmppManager::onCloseGroupReviewResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    CloseGroupReview *iq = nullptr;
    MucReviewCloseResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, reviewLines().close, &iq, &response, &outcome))
        return;
    emit closeGroupReviewResult(outcome.ok, iq->groupName(), iq->reviewId(), outcome.description);
}

void XmppManager::onDeleteGroupReviewResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    DeleteGroupReview *iq = nullptr;
    MucReviewDeleteResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, reviewLines().remove, &iq, &response, &outcome))
        return;
    emit deleteGroupReviewResult(outcome.ok, iq->groupName(), iq->reviewId(), outcome.description);
}

} // namespace Xmpp
