// The changed-session sync that ends every sign-in: the client tells the
// server how far it holds each chat, the server names the chats that were
// added, changed or deleted since, and the client pulls what it misses
// before it goes online.
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/messageproperties.h"
#include "xmpp/model/user.h"
#include "xmpp/session/chatkinds.h"
#include "xmpp/codec/synccodecs.h"
#include "xmpp/session/historypaging.h"
#include "xmpp/session/reportedmessage.h"
#include "xmpp/session/resultreading.h"
#include "xmpp/store/dialogloading.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/grouptopmanager.h"

#include "protobuf/velkchat.pb.h"

#include <QDomDocument>

#include <limits>

namespace Xmpp {

namespace {

// Tries before the sign-in goes online without the sync, each waiting
// longer for its answer (answerSeconds).
constexpr int kChangedSessionsTries = 3;

// The newest sequence number of a reported session: the stored copy's when
// the client has the message, else the stanza's own; 0 without a readable
// message.
quint64 newestSeqNoOf(const ChatSessionInfo &info)
{
    if (!info.has_lastmessage())
        return 0;
    const ReportedMessage reported = readReportedMessage(QByteArray::fromStdString(info.lastmessage()));
    if (!reported.valid)
        return 0;
    Message *stored = reported.id.isEmpty() ? nullptr : XmppMessageStorage::instance()->message(reported.id);
    return stored ? stored->seqNo() : reported.seqNo;
}

// A group's newest pinned message that the user has not yet seen is
// fetched with the pinned list.
void preloadPinned(const ChatSessionInfo &info, const QString &peer)
{
    if (!info.has_lasttopmessage())
        return;
    const ReportedMessage reported = readReportedMessage(QByteArray::fromStdString(info.lasttopmessage()));
    if (!reported.valid || reported.id.isEmpty())
        return;
    Message *stored = XmppMessageStorage::instance()->message(reported.id);
    if (!stored || !stored->topIsRead())
        GroupTopManager::instance()->preloadTopMsg(peer, reported.id);
}

// The server counts in 32 unsigned bits: past int's range a chat holds as
// many unread as a count can say, never a negative number.
int unreadCountOf(const ChatSessionInfo &info)
{
    return int(qMin<quint64>(info.unreadcount(), quint64(std::numeric_limits<int>::max())));
}

}  // namespace

ReportedMessage readReportedMessage(const QByteArray &xml)
{
    ReportedMessage reported;
    QDomDocument document;
    if (!document.setContent(xml, true))
        return reported;
    // Only the plain stanza and its properties: a secure message opens
    // once, and the copy the pull brings must still open after this read.
    KXmppMessage stanza;
    stanza.parse(document.documentElement());
    reported.valid = true;
    reported.id = document.documentElement().attribute(QStringLiteral("id"));
    const KXmppElementList extensions = stanza.extensions();
    MessageProperties properties;
    if (!extensions.isEmpty() && properties.parse(extensions.first()))
        reported.seqNo = properties.property(ChatMessage::keyName(ChatMessage::SeqNo)).value().toULongLong();
    return reported;
}

bool XmppManager::fetchChangedSessions()
{
    const QString own = currentUsername();
    QList<ChangedSessionEntry> sessions;
    for (const SessionSeqInfoPtr &info : XmppMessageStorage::instance()->sessionSeqInfos())
        sessions.append({sessionIdOf(own, info->peerName), qint64(info->firstSeqNo), qint64(info->lastLocalSeqNo),
                         info->unreadCount});
    auto *iq = new ChangedMessageSync();
    iq->setRequestText(QString::fromLatin1(buildChangedMessageSyncRequest(sessions)));
    m_changedSessions = {sendRequest(iq, answerSeconds(m_changedSessionFailures), 0,
                                     &XmppManager::onFetchChangedSessionResult),
                         m_rosterFetch};
    return !m_changedSessions.id.isEmpty();
}

void XmppManager::onFetchChangedSessionResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    static const ResultLines lines = {
        {"fetch changed session failed! resultIq null", LogLevel::Warning},
        {"%1 fetch changed session failed(%2)", LogLevel::Warning},
        {"%1 fetch changed session timeout(%2)", LogLevel::Warning},
        {"fetch changed session failed !res.has_result()", LogLevel::Error},
        {"fetch changed session failed.", LogLevel::Error},
    };
    auto *iq = resultIqOf<ChangedMessageSync>(stanza, lines);
    if (!iq)
        return;
    // An answer to an earlier connection's request would finish a sign-in
    // that is not at this step.
    if (!m_changedSessions.isCurrent(iq->id(), m_rosterFetch)) {
        LOG_INFO(QStringLiteral("changed sessions %1 answered after their sign-in; ignored").arg(iq->id()));
        return;
    }
    m_changedSessions = {};
    ChangedMessageSyncResponse response;
    if (!readResult(result, *iq, &response, lines).ok) {
        retryChangedSessions();
        return;
    }
    m_changedSessionFailures = 0;
    GroupTopManager::instance()->reload();
    finishChangedSessions(applyChangedSessions(response));
}

// Without the sync the sign-in would stay connected but never online: it is
// asked again, later each time, and after the last try the client goes
// online with the chats it holds.
void XmppManager::retryChangedSessions()
{
    const int failures = ++m_changedSessionFailures;
    if (failures >= kChangedSessionsTries) {
        LOG_WARNING(QStringLiteral("changed sessions not fetched after %1 tries; going online without them")
                        .arg(failures));
        m_changedSessionFailures = 0;
        finishChangedSessions(false);
        return;
    }
    askAgainLater(QStringLiteral("changed sessions"), failures, &XmppManager::fetchChangedSessions);
}

bool XmppManager::applyChangedSessions(const ChangedMessageSyncResponse &response)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    const QString own = currentUsername();
    bool selfSeen = false;
    const auto pull = [this](const QString &peer, const std::optional<HistoryStretch> &stretch) {
        // A session without messages has nothing to pull.
        if (stretch && stretch->length != 0)
            pullSessionMessages(peer, qint64(stretch->seqNo), stretch->length);
    };

    for (const ChatSessionInfo &info : response.addedsessionlist()) {
        const QString name = QString::fromStdString(info.peername());
        Peer *peer = peers->peer(name);
        if (!peer)
            continue;
        pull(name, newSessionStretch(newestSeqNoOf(info), info.firstmessageseqno()));
        peer->setUnreadCount(unreadCountOf(info));
        peer->setFirstSeqNo(int(info.firstmessageseqno()));
        selfSeen = selfSeen || name == own;
        preloadPinned(info, name);
    }

    XmppMessageStorage *messages = XmppMessageStorage::instance();
    for (const ChatSessionInfo &info : response.updatedsessionlist()) {
        const QString name = QString::fromStdString(info.peername());
        Peer *peer = peers->peer(name);
        if (!peer)
            continue;
        const Message *held = peer->lastMessage().isEmpty() ? nullptr
                                                            : messages->nearestSequenced(peer->lastMessage(), true);
        const quint64 old = held ? held->seqNo() : 0;
        // Past the pull limit the stretch between the held newest and the
        // pulled page stays a gap in the chain, which paging back fills.
        pull(name, catchUpStretch(old, newestSeqNoOf(info), info.firstmessageseqno()));
        const int unreadBefore = peer->unreadCount();
        peer->setUnreadCount(unreadCountOf(info));
        peer->setFirstSeqNo(int(info.firstmessageseqno()));
        // The server still keeps its first message: the walk starts below it.
        if (info.firstmessageseqno() > 1)
            clearPeerMsgsBeforeSeqno(name, qint64(info.firstmessageseqno()) - 1);
        selfSeen = selfSeen || name == own;
        if (unreadBefore != peer->unreadCount())
            emit peerUnreadUpdate(name);
        preloadPinned(info, name);
    }

    // A deleted session that is not this account's would take the chat with
    // its peer away here, history and all.
    for (const ChatSessionRequest &deleted : response.deletedsessionlist()) {
        const QString name = ownSessionPeerName(QString::fromStdString(deleted.sessionid()));
        if (!name.isEmpty()) {
            emit deleteDialog(name);
            Peer *peer = peers->peer(name);
            if (!peer)
                continue;
            peer->setUnreadCount(0);
            peer->setFirstSeqNo(0);
        }
        if (name == own)
            selfSeen = false;
    }
    return selfSeen;
}

void XmppManager::finishChangedSessions(bool selfSeen)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    const User *self = peers->user(currentUsername());
    if (self && self->passcode()) {
        emit verifyPasscodeWhenFirstLogin();
        if (m_securityMode && m_securityMode() && m_turnOffSecurityMode)
            m_turnOffSecurityMode();
    }
    if (!selfSeen) {
        // The cloud-notes chat is always there, with its welcome note when
        // nothing else is in it.
        const QString name = Session::configurationUser();
        User *notes = peers->user(name);
        if (!notes) {
            User record(name);
            record.setType(User::Friend);
            notes = peers->addUser(record, true);
        }
        if (notes && (notes->lastMessage().isEmpty() || !XmppMessageStorage::instance()->message(notes->lastMessage())))
            insertCloudWelcomeMessage();
    }
    setConnectProgress(ProgressSessionsFetched);
    sendOnlinePresence();
    syncGroupInfoWithVersion(QString(), -1);
    joinAllGroups();
    fetchGroupApplicationRecords();
}

}  // namespace Xmpp
