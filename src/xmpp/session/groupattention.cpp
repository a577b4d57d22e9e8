// A group's attention messages and pinned messages, and the organisation's
// workspace applications. Marks and confirmations wait for no answer: the
// local messages change only when the server's presence reports them, so
// every device of the account changes together.

#include "xmpp/session/xmppmanager.h"

#include "xmpp/codec/e2ecodecs.h"
#include "xmpp/codec/synccodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/grouppagemessage.h"
#include "xmpp/session/groupattention.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/velkmanager/grouptopmanager.h"

#include "core/log_text.h"
#include "core/logs.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

#include <QDomDocument>

#include <memory>

namespace Xmpp {

namespace {

constexpr int kPageSeconds = 60;
constexpr int kMarkSeconds = 30;
constexpr int kRetries = 3;
constexpr int kWorkspaceRetries = 1;

QString groupSessionId(const QString &group) { return QStringLiteral("%1_%2").arg(XmppManager::currentUsername(), group); }

// The reply of an attention page, or false with the branch's line.
bool readAttentionPage(XmppResult result, const GroupAttentionMsgsGetIQ &iq, GroupAttentionMessageGetResponse *reply)
{
    if (result != XmppResultSuccess) {
        LOG_WARNING(QStringLiteral("group attention msgs get Result failed"));
        return false;
    }
    if (!Protobuf::isWholeMessage(Protobuf::parseFromBase64(iq.resultText().toLatin1(), reply))
        || !reply->has_result()) {
        LOG_WARNING(QStringLiteral("group attention msgs get Result failed !res.has_result()"));
        return false;
    }
    if (reply->result().return_code() != 0) {
        LOG_WARNING(QStringLiteral("group attention msgs get Result failed. result:%1").arg(reply->result().return_code()));
        return false;
    }
    return true;
}

// The page of a group's attention messages: the held message of each
// entry's stanza, else one made from it and linked into the group's
// attention chain. Entries whose stanza does not read, or that a new
// message would file in another chat, are skipped. The page is the
// server's list of the marks: a stanza marked later than it was sent does
// not say so itself, and a held message of the group not marked yet is
// marked.
QStringList takeAttentionPage(const QString &group, const GroupAttentionMessageGetResponse &reply)
{
    XmppMessageStorage *store = XmppMessageStorage::instance();
    QStringList uids;
    for (const IMMessage &entry : reply.msgs()) {
        QDomDocument document;
        if (!document.setContent(QByteArray::fromStdString(entry.content()), true))
            continue;
        ChatMessage stanza;
        stanza.parse(document.documentElement());
        const QString uniqueId = stanza.msgId();
        if (uniqueId.isEmpty())
            continue;
        if (Message *held = store->message(uniqueId)) {
            // A member may send a message under another's id: the server
            // numbers it apart, and the held one is not the one marked.
            if (held->seqNo() != 0 && entry.seqno() != 0 && held->seqNo() != entry.seqno()) {
                LOG_WARNING(QStringLiteral("group attention msg %1 skipped: number %2, held as %3")
                                .arg(Logs::peerText(uniqueId))
                                .arg(entry.seqno())
                                .arg(held->seqNo()));
                continue;
            }
            if (held->with() == group && !held->attention())
                store->setAttention(uniqueId);
        } else {
            std::unique_ptr<Message> message = groupMessageFromPage(stanza, group);
            if (!message) {
                LOG_WARNING(QStringLiteral("group attention msg %1 skipped: not a message of the group").arg(uniqueId));
                continue;
            }
            message->setAttention(true);
            store->addAttentionMessage(group, message.release());
        }
        uids << uniqueId;
    }
    return uids;
}

// Requests of a group go out only while connected and signed in.
bool mayAsk(const XmppManager &session, const QString &group)
{
    return session.connectState() == XmppManager::Connected && !XmppManager::currentUsername().isEmpty()
           && !group.isEmpty();
}

// The group's stored message of each number, skipping numbers it does not hold.
template <typename Visit>
void forEachStoredMessage(const QString &group, const QList<quint64> &seqNos, Visit visit)
{
    XmppMessageStorage *store = XmppMessageStorage::instance();
    for (const quint64 seqNo : seqNos) {
        if (Message *message = store->messageBySeq(group, seqNo))
            visit(message);
    }
}

// The pinned-message manager asks for its pages through the session.
class PinnedPageRequests : public GroupTopRequests
{
public:
    QString getGroupTopMessages(const QString &group, quint64 startSeqNo, int pageSize) override
    {
        XmppManager *session = XmppManager::instance();
        return session ? session->getGroupTopMessages(group, startSeqNo, pageSize) : QString();
    }
};

}  // namespace

GroupTopRequests &sessionPinnedPageRequests()
{
    static PinnedPageRequests requests;
    return requests;
}

QString XmppManager::getGroupAttentionMessages(const QString &group, quint64 startSeqNo, int pageSize)
{
    if (!mayAsk(*this, group))
        return QString();
    auto *iq = new GroupAttentionMsgsGetIQ(group, pageSize);
    iq->setRequestText(QString::fromLatin1(
        buildGroupAttentionMessageGetRequest(groupSessionId(group), startSeqNo, -qint64(pageSize))));
    return sendRequest(iq, kPageSeconds, kRetries, &XmppManager::onGetGroupAttentionMsgsResult);
}

QString XmppManager::setGroupAttentionMessage(const QString &group, quint64 seqNo, bool attention)
{
    if (!mayAsk(*this, group))
        return QString();
    auto *iq = new GroupAttentionMsgSetIQ(group, seqNo, attention);
    iq->setRequestText(
        QString::fromLatin1(buildAttentionMessageManagementRequest(groupSessionId(group), {seqNo}, !attention)));
    return sendRequest(iq, kMarkSeconds, kRetries, nullptr);
}

QString XmppManager::confirmGroupTopMessage(const QString &group, const QList<quint64> &seqNos)
{
    if (!mayAsk(*this, group))
        return QString();
    auto *iq = new GroupTopMsgConfirmIQ(group);
    iq->setRequestText(QString::fromLatin1(buildGroupTopMessageConfirmRequest(groupSessionId(group), seqNos)));
    return sendRequest(iq, kMarkSeconds, kRetries, nullptr);
}

QString XmppManager::getGroupTopMessages(const QString &group, quint64 startSeqNo, int pageSize)
{
    if (!mayAsk(*this, group))
        return QString();
    auto *iq = new GroupTopMsgsGetIQ(group, pageSize);
    iq->setRequestText(QString::fromLatin1(
        buildGroupUnconfirmedTopMessageGetRequest(groupSessionId(group), startSeqNo, -qint64(pageSize))));
    return sendRequest(iq, kPageSeconds, kRetries, &XmppManager::onGetGroupTopMsgsResult);
}

QString XmppManager::requestWorkspace()
{
    if (connectState() != Connected || currentUsername().isEmpty())
        return QString();
    auto *iq = new RequestWorkspaceIQ();
    iq->setRequestText(QString::fromLatin1(buildExternalApplicationsRequest()));
    return sendRequest(iq, kPageSeconds, kWorkspaceRetries, &XmppManager::onRequestWorkspaceResult);
}

void XmppManager::onGetGroupAttentionMsgsResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = dynamic_cast<GroupAttentionMsgsGetIQ *>(stanza);
    if (!iq) {
        LOG_WARNING(QStringLiteral("group attention msgs get Result failed !resultIq"));
        return;
    }
    GroupAttentionMessageGetResponse reply;
    if (!readAttentionPage(result, *iq, &reply)) {
        emit getGroupAttentionMsgsFailed(iq->id());
        return;
    }
    const QStringList uids = takeAttentionPage(iq->groupName(), reply);
    emit getGroupAttentionMsgsReceived(iq->id(), iq->groupName(), uids, reply.msgs_size() < iq->pageSize());
}

void XmppManager::onGroupAttentionMsgsSet(const QString &groupname, const QList<quint64> &seqnos, bool isAttention)
{
    if (groupname.isEmpty() || seqnos.isEmpty())
        return;
    forEachStoredMessage(groupname, seqnos, [&](Message *message) {
        const QString uniqueId = message->uniqueId();
        if (isAttention)
            XmppMessageStorage::instance()->setAttention(uniqueId);
        else
            XmppMessageStorage::instance()->clearAttention(uniqueId);
        GroupTopManager::instance()->onMsgAttentionChanged(message->with(), uniqueId);
        emit msgAttentionChanged(message->with(), uniqueId);
    });
}

void XmppManager::onGroupTopMsgsConfrim(const QString &groupname, const QList<quint64> &seqnos)
{
    if (groupname.isEmpty() || seqnos.isEmpty())
        return;
    bool found = false;
    forEachStoredMessage(groupname, seqnos, [&](Message *message) {
        message->setTopIsRead(true);
        found = true;
    });
    if (found)
        emit groupTopConfirmed(groupname);
}

// The pinned page and the workspace list go on as the server's base64
// text: their readers decode them and treat bad bytes as a failure.
void XmppManager::onGetGroupTopMsgsResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = dynamic_cast<GroupTopMsgsGetIQ *>(stanza);
    if (!iq) {
        LOG_WARNING(QStringLiteral("group top msgs get Result failed !resultIq"));
        return;
    }
    if (result != XmppResultSuccess) {
        LOG_WARNING(QStringLiteral("group top msgs get Result failed"));
        emit getGroupTopMsgsFailed(iq->id());
        return;
    }
    emit getGroupTopMsgsReceived(iq->id(), iq->resultText().toLatin1());
}

void XmppManager::onRequestWorkspaceResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = dynamic_cast<RequestWorkspaceIQ *>(stanza);
    if (!iq) {
        LOG_WARNING(QStringLiteral("request work space failed !resultIq"));
        return;
    }
    if (result != XmppResultSuccess) {
        LOG_WARNING(QStringLiteral(" request work space Result failed"));
        emit requestWorkspaceFailed(iq->id());
        return;
    }
    emit requestWorkspaceReceived(iq->id(), iq->resultText().toLatin1());
}

}  // namespace Xmpp
