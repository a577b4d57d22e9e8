#include "core/logs.h"
#include "xmpp/iq/groupiqs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/groupmemberlists.h"
#include "xmpp/session/joingrouppresence.h"
#include "xmpp/session/sessionaddresses.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include "kxmpp/kxmpputils.h"

// Creating groups, changing who belongs to them, and joining the rooms of
// all groups of the account.

namespace Xmpp {

namespace {

constexpr int groupTimeoutSeconds = 10;
constexpr int groupRetries = 6;
constexpr int joinAllTimeoutSeconds = 60;
constexpr int joinAllRetries = 3;

}  // namespace

QString XmppManager::createGroup(const QString &name, const QStringList &members, const QString &subject,
                                 const QString &note, bool memberHide)
{
    auto *iq = new GroupCreateIq(name, creationMembers(members, currentUsername()), subject, note, memberHide);
    return sendRequest(iq, groupTimeoutSeconds, groupRetries, &XmppManager::onGroupsCreateResult);
}

void XmppManager::onGroupsCreateResult(Xmpp::XmppResult result, KXmppStanza *iq)
{
    auto *request = dynamic_cast<GroupCreateIq *>(iq);
    if (!request) {
        LOG_ERROR(QStringLiteral("create group failed! resultIq null"));
        return;
    }
    // Every outcome counts as a creation: a time-out may still have made the
    // group, whose first pushes must then not look like someone else's.
    XmppPeerStorage::instance()->noteGroupCreated(request->name());
    emit groupCreated(request->id(), result, QString());
}

QString XmppManager::leaveGroup(const QString &group, const QSharedPointer<XmppAbstractResultHandler> &handler)
{
    return sendRequest(new GroupLeaveIq(group), groupTimeoutSeconds, groupRetries, handler);
}

QString XmppManager::disbandGroup(const QString &group, const QSharedPointer<XmppAbstractResultHandler> &handler)
{
    return sendRequest(new GroupDisbandIq(group), groupTimeoutSeconds, groupRetries, handler);
}

QString XmppManager::inviteGroupMembers(const QString &group, const QStringList &members)
{
    const Group *known = XmppPeerStorage::instance()->group(group);
    if (!known)
        return QString();
    const QStringList users = invitees(members, currentUsername(), known->members());
    if (users.isEmpty())
        return QString();
    return sendRequest(new GroupInviteMembersIq(group, users), groupTimeoutSeconds, groupRetries, nullptr);
}

QString XmppManager::kickGroupMembers(const QString &group, const QStringList &members,
                                      const QSharedPointer<XmppAbstractResultHandler> &handler)
{
    return sendRequest(new GroupKickMembersIq(group, members), groupTimeoutSeconds, groupRetries, handler);
}

QString XmppManager::transferGroupOwner(const QString &group, const QString &newOwner,
                                        const QSharedPointer<XmppAbstractResultHandler> &handler)
{
    return sendRequest(new GroupTranserIq(group, newOwner), groupTimeoutSeconds, groupRetries, handler);
}

bool XmppManager::sendJoinGroupPresence(const QString &group, const QDateTime &since)
{
    // A name that cannot stand in an address would point the presence at
    // another room or server.
    const QString room = groupRoomJid(group, serverDomain());
    if (room.isEmpty() || currentUsername().isEmpty()) {
        LOG_WARNING(QStringLiteral("no join presence for a group without a room address"));
        return true;
    }
    m_presenceManager.send(new JoinGroupPresence(room, currentUsername(), KXmppUtils::datetimeToString(since)),
                           groupTimeoutSeconds, groupRetries);
    return true;
}

bool XmppManager::joinAllGroups()
{
    if (!m_groupJoinTimer.isSingleShot()) {
        m_groupJoinTimer.setSingleShot(true);
        connect(&m_groupJoinTimer, &QTimer::timeout, this, &XmppManager::sendJoinAllGroups);
    }
    // A new round replaces a pending resend of the last one.
    m_groupJoinTimer.stop();
    m_groupJoinResends = 0;
    return sendJoinAllGroups();
}

bool XmppManager::sendJoinAllGroups()
{
    return !sendRequest(new joinAllGroupIq, joinAllTimeoutSeconds, joinAllRetries, &XmppManager::onAllGroupsJoined)
                .isEmpty();
}

void XmppManager::onAllGroupsJoined(Xmpp::XmppResult result, KXmppStanza *iq)
{
    const auto *request = dynamic_cast<joinAllGroupIq *>(iq);
    if (result == XmppResultSuccess && request && request->answeredWithResult())
        return;
    if (result == XmppResultError && iq && isPermanentRefusal(iq->error())) {
        LOG_WARNING(QStringLiteral("joining all groups refused for good (%1)")
                        .arg(KXmppStanza::Error::conditionToString(iq->error().condition())));
        return;
    }
    const int delay = groupJoinRetryDelay(m_groupJoinRetry, ++m_groupJoinResends);
    if (delay < 0) {
        LOG_WARNING(QStringLiteral("joining all groups failed %1 times; given up until the next session")
                        .arg(m_groupJoinResends));
        return;
    }
    m_groupJoinTimer.start(delay);
}

}  // namespace Xmpp
