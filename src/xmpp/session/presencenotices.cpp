// The presence notices the server pushes about the account's sessions. Each
// route is one line: the namespace path, the schema message, and what the
// session does with it. Every route takes notices only from the server's
// domain; the session ids they name must be the signed-in account's.
#include "xmpp/session/pushednotices.h"

#include "protobuf/velkchat.pb.h"
#include "xmpp/model/recordfields.h"
#include "xmpp/session/chatkinds.h"
#include "xmpp/session/xmppmanager.h"

#include <limits>

namespace Xmpp {

namespace {

QString sessionOf(const std::string &id) { return recordText(id); }

// The list form of the session slots. A number that does not fit it would
// name another message, so it is left out rather than cut.
template <typename Repeated>
QVector<SeqNo> slotSeqNos(const Repeated &numbers)
{
    QVector<SeqNo> seqNos;
    for (const quint64 n : numbers) {
        if (n > quint64(std::numeric_limits<SeqNo>::max())) {
            LOG_WARNING(QStringLiteral("session notice: sequence number %1 out of range, left out").arg(n));
            continue;
        }
        seqNos.append(SeqNo(n));
    }
    return seqNos;
}

template <typename Repeated>
QList<quint64> seqNoList(const Repeated &numbers)
{
    return QList<quint64>(numbers.begin(), numbers.end());
}

}  // namespace

void addSessionPresenceNotices(XmppManager &manager, NoticeRoutes &routes)
{
    XmppManager *m = &manager;
    addPresenceNotice<ChatSessionDeletePresence>(routes, QStringLiteral("/protocol/xmpp/presence/session#delete"),
        [m](const ChatSessionDeletePresence &n, const PushedNotice &) {
            m->onDeleteSessionPresence(sessionOf(n.sessionid()));
        });
    addPresenceNotice<ChatSessionCleanUnreadPresence>(routes, QStringLiteral("/protocol/xmpp/presence/session#cleanunread"),
        [m](const ChatSessionCleanUnreadPresence &n, const PushedNotice &) {
            m->onCleanSessionUnreadPresence(sessionOf(n.sessionid()));
        });
    addPresenceNotice<ChatMessageDeletePresence>(routes, QStringLiteral("/protocol/xmpp/presence/singlechatmessage#delete"),
        [m](const ChatMessageDeletePresence &n, const PushedNotice &) {
            m->onDeleteSessionMsgsPresence(sessionOf(n.sessionid()), slotSeqNos(n.seqnos()));
        });
    addPresenceNotice<CleanAllMessageForUserPresenece>(routes, QStringLiteral("/protocol/xmpp/presence/cleanmessage#cleanallmessageforuser"),
        [m](const CleanAllMessageForUserPresenece &n, const PushedNotice &) {
            const QString user = recordText(n.username());
            if (!user.isEmpty() && user == XmppManager::currentUsername())
                m->onDeleteAllMessage();
        });
    addPresenceNotice<AttentionMessageManagementPresence>(routes, QStringLiteral("/protocol/xmpp/presence/attentionmessagemanagement"),
        [m](const AttentionMessageManagementPresence &n, const PushedNotice &) {
            const QString group = ownSessionPeerName(sessionOf(n.sessionid()));
            if (!group.isEmpty())
                emit m->groupAttentionMsgsSetByPresence(group, seqNoList(n.seqnos()), !n.cancel());
        });
    addPresenceNotice<GroupTopMessageConfirmPresence>(routes, QStringLiteral("/protocol/xmpp/presence/sessiongrouptopmessageconfirm"),
        [m](const GroupTopMessageConfirmPresence &n, const PushedNotice &) {
            const QString group = ownSessionPeerName(sessionOf(n.sessionid()));
            if (!group.isEmpty())
                emit m->groupTopMsgsConfrimByPresence(group, seqNoList(n.seqnos()));
        });
}

}  // namespace Xmpp
