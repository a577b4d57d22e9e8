/*
 * Turns user ids into bare addresses and hands them to the roster manager, or to sendRequest for
 * the add-friend and push switches. An incoming subscription request is either accepted at once,
 * when the roster shows this account already subscribed to the sender, or kept through
 * addFriendRequest until it is accepted or refused. Online state is worked out from the roster's
 * presences on each call, so nothing here caches it.
 */
#include "core/logs.h"
#include "core/text_checks.h"
#include "kxmpp/kxmpprostermanager.h"
#include "lang/langkeys.h"
#include "lang/langtext.h"
#include "xmpp/codec/usercodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/iq/groupiqs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

// The roster's subscription exchange, the friend requests waiting for an
// answer, the server's add-friend and push switches, and a contact's online
// state from the roster presences.

namespace Xmpp {

namespace {

constexpr int contactTimeoutSeconds = 10;
constexpr int contactRetries = 3;

bool isContact(const QString &user) { return XmppPeerStorage::instance()->isContact(user); }

}  // namespace

QString XmppManager::groupRoomAddress(const QString &group)
{
    return joinUserAndDomain(group, serviceAddress(QStringLiteral("conference")));
}

bool XmppManager::isSubscriptionPending(const QString &user) const
{
    // The roster carries "subscribe" here while this account's own request awaits the contact's
    // answer; it says nothing about requests coming in.
    return m_client.rosterManager()->getRosterEntry(bareJidOf(user)).subscriptionStatus()
           == QLatin1String("subscribe");
}

bool XmppManager::subscribeContact(const QString &user, const QString &reason)
{
    return m_client.rosterManager()->subscribe(bareJidOf(user), reason);
}

bool XmppManager::acceptSubscription(const QString &user, const QString &reason, bool subscribeBack)
{
    KXmppRosterManager *roster = m_client.rosterManager();
    const QString address = bareJidOf(user);
    if (!roster->acceptSubscription(address, reason))
        return false;
    // Dropped only after the acceptance went through, so a failed attempt leaves the request
    // waiting. If subscribing back then fails, the result is false although the acceptance stands
    // and the request is gone.
    removeFriendRequest(user, true);
    return subscribeBack ? roster->subscribe(address, reason) : true;
}

bool XmppManager::refuseSubscription(const QString &user, const QString &reason)
{
    // Refusing would cancel the subscription an existing contact already has, so only the leftover
    // request is cleared, and false tells that no refusal was sent.
    if (isContact(user)) {
        removeFriendRequest(user, true);
        return false;
    }
    if (!m_client.rosterManager()->refuseSubscription(bareJidOf(user), reason))
        return false;
    removeFriendRequest(user, true);
    return true;
}

bool XmppManager::removeContact(const QString &user, const QString &reason)
{
    KXmppRosterManager *roster = m_client.rosterManager();
    const QString address = bareJidOf(user);
    // This ends the account's own subscription; the refusal below ends the contact's. When this
    // one fails, the other direction is left untouched.
    if (!roster->unsubscribe(address, reason))
        return false;
    return roster->refuseSubscription(address, reason);
}

bool XmppManager::autoAddUser(const QString &user)
{
    if (user.isEmpty())
        return false;
    if (!ensureConnected("auto subscribe user by phone number failed! xmpp disconnect"))
        return false;
    auto *iq = new AutoAddUser;
    iq->setTo(serverDomain());
    iq->setRequestText(QString::fromLatin1(buildAddFriendRequest(user)));
    // With no result handler, true means only that sendRequest returned a non-empty string, not
    // that the server agreed.
    return !sendRequest(iq, contactTimeoutSeconds, contactRetries, nullptr).isEmpty();
}

bool XmppManager::setPushState(const QString &peer, bool on)
{
    // Whatever does not pass as a user id is addressed as a group room.
    const QString address = App::isUserIdString(peer) ? bareJidOf(peer) : groupRoomAddress(peer);
    return !sendRequest(new SetPushState(address, on), contactTimeoutSeconds, contactRetries, nullptr).isEmpty();
}

bool XmppManager::isUserOnline(const QString &user) const
{
    return onlineStatus(user).first;
}

QPair<bool, QString> XmppManager::onlineStatus(const QString &user) const
{
    QPair<bool, QString> status(false, langText(lng_user_online_unavailable));
    if (!isContact(user))
        return status;
    // QMap walks the resources in order; a desktop resource wins over any.
    const QMap<QString, KXmppPresence> presences = m_client.rosterManager()->getAllPresencesForBareJid(bareJidOf(user));
    for (auto it = presences.constBegin(); it != presences.constEnd(); ++it) {
        if (it.value().type() != KXmppPresence::Available)
            continue;
        if (it.key().startsWith(QLatin1String("desktop")))
            return {true, langText(lng_user_online_available)};
        // The loop goes on, as a desktop may follow: with "android" and "desktop1" both available,
        // the first sets the mobile text and the second returns the desktop one.
        status = {true, langText(lng_user_online_mobile_available)};
    }
    return status;
}

void XmppManager::takeSubscriptionRequest(const QString &bareJid, const QString &reason)
{
    // Only an account of this server, by the address prosody stamped, may
    // ask: a room occupant, a service or another domain is no requester.
    const QString user = userAtServer(bareJid);
    if (user.isEmpty() || bareJid.contains(QLatin1Char('/')) || !App::isUserIdString(user)) {
        LOG_WARNING(QStringLiteral("subscription request from %1 ignored: not an account of this server").arg(bareJid));
        return;
    }
    const KXmppRosterIq::Item entry = m_client.rosterManager()->getRosterEntry(bareJid);
    // To or Both means this account already subscribes to the sender, so the user is not asked and
    // no signal goes out.
    if (entry.subscriptionType() == KXmppRosterIq::Item::To || entry.subscriptionType() == KXmppRosterIq::Item::Both) {
        m_client.rosterManager()->acceptSubscription(bareJid);
        return;
    }
    // Stored before the signal, so that a directly connected slot runs after the request was
    // added.
    addFriendRequest(user, reason);
    emit userSubscribedReqeust();
}

}  // namespace Xmpp
