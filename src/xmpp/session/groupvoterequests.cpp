// The group vote requests and their result slots.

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

// One set of lines per vote operation, shared by the request and its result slot, so both log
// under the same phrase. Only submit is of the Submit kind, which puts the refusal's code and
// description into its line.
struct VoteLines {
    GroupTaskLines create{"create group vote", GroupTaskLines::Plain};
    GroupTaskLines query{"query group vote", GroupTaskLines::Plain};
    GroupTaskLines list{"query group vote list", GroupTaskLines::Plain};
    GroupTaskLines submit{"submit group vote", GroupTaskLines::Submit};
    GroupTaskLines close{"close group vote", GroupTaskLines::Plain};
    GroupTaskLines remove{"delete group vote", GroupTaskLines::Plain};
};

// Built on the first call and kept until the program exits. The slots rely on that, as the lines
// hold pointers into texts owned by this object.
const VoteLines &voteLines()
{
    static const VoteLines lines;
    return lines;
}

// Texts that are blank after trimming stay in the list, so every option keeps its index.
QStringList trimmed(const QStringList &texts)
{
    QStringList out;
    out.reserve(texts.size());
    for (const QString &text : texts)
        out << text.trimmed();
    return out;
}

} // namespace

// Returns the id of the sent IQ, which createVoteResult repeats, so a caller can match the answer
// to its request. An empty string means nothing is under way: disconnected, outside the limits, or
// refused by the tracker.
QString XmppManager::createGroupVote(const PeerName &groupName, const QString &subject, const QStringList &options,
                                     int maxOptionsPerVoter, const QList<AttachmentPair> &attachments, int visibility)
{
    const GroupTaskLines &lines = voteLines().create;
    if (!lines.connected(connectState()))
        return QString();
    const QString why = voteCreateRefusal(subject, options, maxOptionsPerVoter, attachments);
    // refuse() always returns false, so this branch is taken exactly when why is not empty. The
    // call stands in the condition for its log line, which the && skips for an admissible request.
    if (!why.isEmpty() && !lines.refuse(why))
        return QString();
    // The limits were checked on trimmed texts, so the trimmed texts must be the ones sent;
    // otherwise padding could carry a text past its maximum length.
    const QByteArray request = buildMucVoteCreateRequest(groupName, subject.trimmed(), trimmed(options),
                                                         maxOptionsPerVoter, visibility, attachments);
    return sendGroupTask(*this, new CreateGroupVote(groupName), request, &XmppManager::onCreateVoteResult);
}

QString XmppManager::queryGroupVote(const PeerName &groupName, quint64 voteId)
{
    if (!voteLines().query.connected(connectState()))
        return QString();
    return sendGroupTask(*this, new QueryGroupVote(groupName, voteId), buildMucVoteInfoQueryRequest(groupName, voteId),
                         &XmppManager::onQueryGroupVoteResult);
}

QString XmppManager::queryGroupVoteList(const PeerName &groupName)
{
    if (!voteLines().list.connected(connectState()))
        return QString();
    return sendGroupTask(*this, new QueryGroupVoteList(groupName), buildMucVoteInfoListRequest(groupName),
                         &XmppManager::onQueryGroupVoteListResult);
}

QString XmppManager::submitGroupVote(const PeerName &groupName, quint64 voteId, const QList<int> &optionIndexes,
                                     const QString &feedback)
{
    const GroupTaskLines &lines = voteLines().submit;
    if (!lines.connected(connectState()))
        return QString();
    const QString why = voteAnswerRefusal(optionIndexes, feedback);
    if (!why.isEmpty() && !lines.refuse(why))
        return QString();
    // The vote id goes into the IQ as well as the request text, because the result slot reads it
    // back from the IQ. The answer is always given in the name of the signed-in user.
    return sendGroupTask(*this, new PollerGroupVote(groupName, voteId),
                         buildMucVoteRequest(groupName, voteId, currentUsername(), optionIndexes, feedback.trimmed()),
                         &XmppManager::onSubmitGroupVoteResult);
}

QString XmppManager::closeGroupVote(const PeerName &groupName, quint64 voteId)
{
    if (!voteLines().close.connected(connectState()))
        return QString();
    return sendGroupTask(*this, new CloseGroupVote(groupName, voteId), buildMucVoteCloseRequest(groupName, voteId),
                         &XmppManager::onCloseGroupVoteResult);
}

QString XmppManager::deleteGroupVote(const PeerName &groupName, quint64 voteId)
{
    if (!voteLines().remove.connected(connectState()))
        return QString();
    return sendGroupTask(*this, new DeleteGroupVote(groupName, voteId), buildMucVoteDeleteRequest(groupName, voteId),
                         &XmppManager::onDeleteGroupVoteResult);
}

void XmppManager::onCreateVoteResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    CreateGroupVote *iq = nullptr;
    MucVoteCreateResponse response;
    ResultOutcome outcome;
    // On false the stanza was not this request's class and iq is null, so the slot must leave
    // before using it. No signal is emitted then. The other result slots follow the same pattern.
    if (!readGroupTaskReply(result, stanza, voteLines().create, &iq, &response, &outcome))
        return;
    // A failed create reports the largest 64-bit number as its vote id, so receivers must look at
    // the ok flag before using the id.
    emit createVoteResult(outcome.ok, iq->groupName(), iq->id(), outcome.ok ? response.muc_vote_id() : kNoGroupTaskId,
                          outcome.description);
}

void XmppManager::onQueryGroupVoteResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    QueryGroupVote *iq = nullptr;
    MucVoteInfoQueryResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, voteLines().query, &iq, &response, &outcome))
        return;
    // The copy lives until this slot returns, so a receiver that needs the vote longer must copy
    // it. The pointer is null on failure, and also on success when the reply holds no vote: ok
    // alone does not promise one.
    std::unique_ptr<MucVoteInfo> info;
    if (outcome.ok && response.has_muc_vote_info())
        info.reset(new MucVoteInfo(response.muc_vote_info()));
    emit queryGroupVoteResult(outcome.ok, iq->groupName(), info.get(), outcome.description);
}

void XmppManager::onQueryGroupVoteListResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    QueryGroupVoteList *iq = nullptr;
    MucVoteInfoListResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, voteLines().list, &iq, &response, &outcome))
        return;
    // A failure hands out a null list, while a group without votes gives ok and an empty list.
    // Receivers must tell the two apart before reading the list.
    if (!outcome.ok) {
        emit queryGroupVoteListResult(false, iq->groupName(), nullptr, outcome.description);
        return;
    }
    // The list and its records are freed when this slot returns, so receivers must neither keep
    // nor delete them.
    RecordCopies<MucVoteInfo> copies(response.muc_vote_list());
    emit queryGroupVoteListResult(true, iq->groupName(), copies.list(), QString());
}

void XmppManager::onSubmitGroupVoteResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    PollerGroupVote *iq = nullptr;
    MucVoteResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, voteLines().submit, &iq, &response, &outcome))
        return;
    // The vote id is taken from the request's IQ, not from the reply, so it is known for a failed
    // submit too. Unlike the other vote results, this one also passes on the error code.
    emit submitGroupVoteResult(outcome.ok, iq->groupName(), iq->voteId(), outcome.description, outcome.code);
}

void XmppManager::onCloseGroupVoteResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    CloseGroupVote *iq = nullptr;
    MucVoteCloseResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, voteLines().close, &iq, &response, &outcome))
        return;
    emit closeGroupVoteResult(outcome.ok, iq->groupName(), iq->voteId(), outcome.description);
}

void XmppManager::onDeleteGroupVoteResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    DeleteGroupVote *iq = nullptr;
    MucVoteDeleteResponse response;
    ResultOutcome outcome;
    if (!readGroupTaskReply(result, stanza, voteLines().remove, &iq, &response, &outcome))
        return;
    emit deleteGroupVoteResult(outcome.ok, iq->groupName(), iq->voteId(), outcome.description);
}

} // namespace Xmpp
