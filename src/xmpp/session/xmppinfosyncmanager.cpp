#include "xmpp/session/xmppinfosyncmanager.h"

#include "protobuf/velkchat.pb.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/recordfields.h"
#include "xmpp/session/accountsync.h"
#include "xmpp/session/infosyncpushes.h"
#include "xmpp/session/pushednotices.h"
#include "xmpp/session/xmppmanager.h"

namespace Xmpp {

namespace {

const QString kGroupUpdatePath = QStringLiteral("/protocol/muc#roomupdate");

// Relays what a notice changed as the session manager's signals.
class SessionEffects : public PushEffects
{
public:
    explicit SessionEffects(XmppManager *session) : m_session(session) {}

    void userUpdated(User *user) override { emit m_session->peersUserUpdated(user); }
    void groupUpdated(Group *group) override { emit m_session->peersGroupUpdated(group); }
    void selfUpdated() override { emit m_session->peersSelfUpdated(); }
    void selfVelkChanged() override { emit m_session->peersSelfVelkChanged(); }
    void noticeFiled(Message *message) override { emit m_session->newMessageReceived(message); }
    void applicationAnswerersChanged(Group *) override { m_session->refetchGroupApplicationRecords(); }

private:
    XmppManager *m_session;
};

// A user update notice comes from the changed user or from the domain.
bool fromDomainOrUser(const PushedNotice &notice)
{
    return fromServerDomain(notice) || !userAtServer(notice.from).isEmpty();
}

// A group notice comes from the domain, the group service or a room itself
// (never through a room from one of its members, who would have a resource).
bool fromGroupService(const PushedNotice &notice)
{
    const QString service = serviceAddress(QStringLiteral("conference"));
    return fromServerDomain(notice) || fromOneOf(notice, {service})
           || (!notice.from.contains(QLatin1Char('/'))
               && notice.from.section(QLatin1Char('@'), 1).compare(service, Qt::CaseInsensitive) == 0);
}

}  // namespace

XmppInfoSyncManager::XmppInfoSyncManager(QObject *parent) : KXmppClientExtension(parent) {}

XmppInfoSyncManager::~XmppInfoSyncManager() = default;

void XmppInfoSyncManager::setSession(XmppManager *session)
{
    m_session = session;
    connect(session, &XmppManager::peersUserAdded, this, &XmppInfoSyncManager::onPeersUserAdded);
    addRoutes();
}

bool XmppInfoSyncManager::handleStanza(const QDomElement &element)
{
    return m_session && m_notices.route(element);
}

void XmppInfoSyncManager::addRoutes()
{
    XmppManager *m = m_session;
    m_notices.addProperty(
        QString(), QStringLiteral("presence.privateprop.update.info"),
        [this](const PushedNotice &notice) { return acceptsPrivateSettings(notice); },
        decodedNotice<UserPrivateSyncResponse>(QStringLiteral("private settings push"),
                                               [m](const UserPrivateSyncResponse &push, const PushedNotice &) {
                                                   SessionEffects effects(m);
                                                   if (applyPrivateSettingsPush(push, effects))
                                                       m->syncPrivateInfoWithVersion();
                                               }));
    m_notices.addElement(QStringLiteral("presence"), QStringLiteral("/protocol/newsubscribe"), fromServerDomain,
                         decodedNotice<SubscribedMessage>(
                             QStringLiteral("friendship notice"),
                             [this](const SubscribedMessage &notice, const PushedNotice &) { onFriendshipNotice(notice); }));
    m_notices.addProperty(
        QStringLiteral("presence"), QStringLiteral("presence.prop.update.info"), fromDomainOrUser,
        decodedNotice<UserPublicPresenceMessage>(
            QStringLiteral("user update notice"), [m](const UserPublicPresenceMessage &notice, const PushedNotice &pushed) {
                SessionEffects effects(m);
                const QString sender = fromServerDomain(pushed) ? QString() : userAtServer(pushed.from);
                if (applyUserUpdateNotice(notice, sender, effects))
                    m->syncPublicInfoWithVersion();
            }));
    m_notices.addProperty(QStringLiteral("presence"), QStringLiteral("presence.prop.update.global.params"),
                          fromServerDomain, [m](const PushedNotice &) { m->syncGlobalParamWithVersion(); });
    m_notices.addElement(QStringLiteral("message"), kGroupUpdatePath, fromGroupService,
                         [this](const PushedNotice &pushed) { onGroupUpdateNotice(pushed); });
    // Join applications of the account's groups changed: the records are asked for again.
    m_notices.addElement(QStringLiteral("presence"), QStringLiteral("/protocol/muc#joinapplication"), fromServerDomain,
                         [m](const PushedNotice &) {
                             m->refetchGroupApplicationRecords();
                             emit m->groupJoinReqeust();
                         });
    // The channel and bot notices add their routes to notices() after these.
}

bool XmppInfoSyncManager::acceptsPrivateSettings(const PushedNotice &notice) const
{
    if (!m_privateSettingsSenders.isEmpty())
        return fromOneOf(notice, m_privateSettingsSenders);
    const QString me = XmppManager::currentUsername();
    return fromServerDomain(notice) || (!me.isEmpty() && fromOneOf(notice, {bareJidOf(me)}));
}

void XmppInfoSyncManager::onFriendshipNotice(const SubscribedMessage &notice)
{
    if (!notice.has_type())
        return;
    const QString me = XmppManager::currentUsername();
    const QString subscriber = recordText(notice.subscriber());
    const QString authorizer = recordText(notice.authorizer());
    const QString other = authorizer == me ? subscriber : subscriber == me ? authorizer : QString();
    if (notice.type() == ::Subscribed && isUserId(other) && !m_newFriends.contains(other))
        m_newFriends.append(other);
    // Friends now (the request answered on another device) or no more:
    // either way the other party's request has nothing left to answer.
    if (!other.isEmpty())
        m_session->removeFriendRequest(other, true);
    m_session->syncFriendInfoWithVersion();
}

void XmppInfoSyncManager::onGroupUpdateNotice(const PushedNotice &pushed)
{
    m_session->syncGroupInfoWithVersion(QString(), -1);
    QString group;
    QByteArray protoinfo;
    const QDomElement roominfo = pushed.carrier.firstChildElement(QStringLiteral("roominfo"));
    if (!readRoomInfo(roominfo.text(), &group, &protoinfo) || group.isEmpty())
        return;
    // A room speaks only for itself.
    if (pushed.from.contains(QLatin1Char('@')) && pushed.from.section(QLatin1Char('@'), 0, 0) != group) {
        LOG_WARNING(QStringLiteral("group update notice for %1 from another room dropped").arg(group));
        return;
    }
    const ReadMessage<MucRoomUpdatePresenceMessage> read = readMessage<MucRoomUpdatePresenceMessage>(protoinfo);
    if (!read.isWhole())
        LOG_WARNING(QStringLiteral("group update notice does not read whole; taken as far as it goes"));
    SessionEffects effects(m_session);
    applyGroupUpdateNotice(group, read.message, pushed.stanza.attribute(QStringLiteral("id")), effects);
}

void XmppInfoSyncManager::onPeersUserAdded(User *user)
{
    if (user && m_newFriends.removeAll(user->name()) > 0)
        emit m_session->newPeerAdded(user->name());
}

}  // namespace Xmpp
