/*
 * Turns the client's presence, message, discovery and disconnect signals into the state of one
 * chat room. Requests only send a stanza, so their bool result says whether it was sent, not
 * whether the room agreed; occupants, subject and granted actions change when the room's stanzas
 * arrive. The occupant map is the central state: being joined means that it holds the own
 * occupant's JID, which is built from the room JID and the nick. Nick and map must therefore
 * change in step. Affiliation lists take a separate path, from requestPermissions() through
 * permissionsAnswered() to setPermissions(), which sends only the differences.
 */
#include "kxmpp/kxmppmucroom.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppdiscoveryiq.h"
#include "kxmpp/kxmppdiscoverymanager.h"
#include "kxmpp/kxmppmuciqs.h"
#include "kxmpp/kxmpputils.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QtDebug>

// State of one room. Both maps are keyed by JID: participants by the full occupant JID
// (room/nick), permissions by the JID in the affiliation item. The client is borrowed, not owned.
class KXmppMucRoomPrivate
{
public:
    KXmppClient *client = nullptr;
    // Null when the client has no such extension, and it turns null if the extension is destroyed,
    // so it is tested before each use.
    QPointer<KXmppDiscoveryManager> discovery;
    KXmppMucRoom::Actions allowedActions = KXmppMucRoom::NoAction;
    QString jid;
    QString name;
    QMap<QString, KXmppPresence> participants;
    QString password;
    QMap<QString, KXmppMucItem> permissions;
    // Ids of the affiliation queries still unanswered; the lists are complete once this is empty.
    QSet<QString> permissionsQueue;
    QString nickName;
    QString subject;
    // A join was sent and its answer has not come: any error presence from
    // the room is that answer, whether or not it echoes the join's payload.
    bool joinPending = false;
};

KXmppMucRoom::KXmppMucRoom(KXmppClient *client, const QString &jid, QObject *parent)
    : QObject(parent)
    , d(new KXmppMucRoomPrivate)
{
    d->client = client;
    d->jid = jid;
    d->discovery = client->findExtension<KXmppDiscoveryManager>();
    connect(client, &KXmppClient::disconnected, this, &KXmppMucRoom::_q_disconnected);
    connect(client, &KXmppClient::messageReceived, this, &KXmppMucRoom::_q_messageReceived);
    connect(client, &KXmppClient::presenceReceived, this, &KXmppMucRoom::_q_presenceReceived);
    if (d->discovery)
        connect(d->discovery, &KXmppDiscoveryManager::infoReceived, this, &KXmppMucRoom::_q_discoveryInfoReceived);
}

KXmppMucRoom::~KXmppMucRoom()
{
    delete d;
}

KXmppMucRoom::Actions KXmppMucRoom::allowedActions() const { return d->allowedActions; }
// Derived, not stored. With no nick the key ends in "/", which never matches, because presences
// without a nick are not entered in the map.
bool KXmppMucRoom::isJoined() const { return d->participants.contains(ownOccupantJid()); }
QString KXmppMucRoom::jid() const { return d->jid; }
QString KXmppMucRoom::name() const { return d->name; }
QString KXmppMucRoom::nickName() const { return d->nickName; }
QStringList KXmppMucRoom::participants() const { return d->participants.keys(); }
QString KXmppMucRoom::password() const { return d->password; }
void KXmppMucRoom::setPassword(const QString &password) { d->password = password; }
QString KXmppMucRoom::subject() const { return d->subject; }

QString KXmppMucRoom::ownOccupantJid() const
{
    return d->jid + QLatin1Char('/') + d->nickName;
}

// While joined, the stored nick stays as it is until the room answers; changing it here would make
// isJoined() false at once, since no occupant has the new name yet.
void KXmppMucRoom::setNickName(const QString &nickName)
{
    if (nickName == d->nickName)
        return;
    if (isJoined()) {
        KXmppPresence presence = d->client->clientPresence();
        presence.setTo(d->jid + QLatin1Char('/') + nickName);
        presence.setType(KXmppPresence::Available);
        d->client->sendPacket(presence);
        return;
    }
    d->nickName = nickName;
    emit nickNameChanged(nickName);
}

void KXmppMucRoom::setSubject(const QString &subject)
{
    KXmppMessage message(QString(), d->jid);
    message.setType(KXmppMessage::GroupChat);
    message.setSubject(subject);
    d->client->sendPacket(message);
}

QString KXmppMucRoom::participantFullJid(const QString &jid) const
{
    if (!d->participants.contains(jid))
        return QString();
    return d->participants.value(jid).mucItem().jid();
}

// Needs a nick and fails if already joined. True means only that the request went out; joined() or
// error() follows with the room's answer.
bool KXmppMucRoom::join()
{
    if (isJoined() || d->nickName.isEmpty())
        return false;
    KXmppPresence presence = d->client->clientPresence();
    presence.setTo(ownOccupantJid());
    presence.setType(KXmppPresence::Available);
    presence.setMucPassword(d->password);
    presence.setMucSupported(true);
    // A join that could not be sent gets no answer, so it must not leave the flag set and claim a
    // later error presence.
    d->joinPending = d->client->sendPacket(presence);
    return d->joinPending;
}

// Only asks. The occupants are cleared and left() is emitted when the room returns the own
// unavailable presence, or on disconnect.
bool KXmppMucRoom::leave(const QString &message)
{
    KXmppPresence presence;
    presence.setTo(ownOccupantJid());
    presence.setType(KXmppPresence::Unavailable);
    presence.setStatusText(message);
    return d->client->sendPacket(presence);
}

// Shared by kicks, bans and affiliation lists. The id, if wanted, is stored even when sending
// fails.
bool KXmppMucRoom::sendAdminItems(KXmppIq::Type type, const QList<KXmppMucItem> &items, QString *id)
{
    KXmppMucAdminIq iq(type);
    iq.setTo(d->jid);
    iq.setItems(items);
    if (id)
        *id = iq.id();
    return d->client->sendPacket(iq);
}

bool KXmppMucRoom::ban(const QString &jid, const QString &reason)
{
    if (!KXmppUtils::jidToResource(jid).isEmpty()) {
        qWarning("KXmppMucRoom::ban expects a bare JID");
        return false;
    }
    KXmppMucItem item;
    item.setAffiliation(KXmppMucItem::OutcastAffiliation);
    item.setJid(jid);
    item.setReason(reason);
    return sendAdminItems(KXmppIq::Set, {item});
}

// Takes an occupant JID and names the target by nick: "room@host/anna" becomes a role change to
// none for "anna".
bool KXmppMucRoom::kick(const QString &jid, const QString &reason)
{
    KXmppMucItem item;
    item.setNick(KXmppUtils::jidToResource(jid));
    item.setRole(KXmppMucItem::NoRole);
    item.setReason(reason);
    return sendAdminItems(KXmppIq::Set, {item});
}

bool KXmppMucRoom::requestConfiguration()
{
    KXmppMucOwnerIq iq(KXmppIq::Get);
    iq.setTo(d->jid);
    return d->client->sendPacket(iq);
}

bool KXmppMucRoom::setConfiguration(const KXmppDataForm &form)
{
    KXmppMucOwnerIq iq(KXmppIq::Set);
    iq.setTo(d->jid);
    iq.setForm(form);
    return d->client->sendPacket(iq);
}

// Sends one query per affiliation, four in all. Clearing the queue first makes late answers to an
// earlier call unknown, so they cannot mix with the new lists. If a send fails, the ids queued
// before it stay queued.
bool KXmppMucRoom::requestPermissions()
{
    d->permissions.clear();
    d->permissionsQueue.clear();
    const KXmppMucItem::Affiliation affiliations[] = {KXmppMucItem::OwnerAffiliation, KXmppMucItem::AdminAffiliation,
                                                      KXmppMucItem::MemberAffiliation,
                                                      KXmppMucItem::OutcastAffiliation};
    for (KXmppMucItem::Affiliation affiliation : affiliations) {
        KXmppMucItem item;
        item.setAffiliation(affiliation);
        QString id;
        if (!sendAdminItems(KXmppIq::Get, {item}, &id))
            return false;
        d->permissionsQueue.insert(id);
    }
    return true;
}

void KXmppMucRoom::permissionsAnswered(const QString &id, const QList<KXmppMucItem> &items)
{
    // Unknown or repeated ids stop here, so permissionsReceived() is emitted once per round, after
    // the last outstanding answer.
    if (!d->permissionsQueue.remove(id))
        return;
    for (const KXmppMucItem &item : items) {
        if (!d->permissions.contains(item.jid()))
            d->permissions.insert(item.jid(), item);
    }
    if (d->permissionsQueue.isEmpty())
        emit permissionsReceived(d->permissions.values());
}

// Takes the complete wanted list and sends the differences from the fetched one. With a=member and
// b=admin fetched, passing a=admin and c=member sends a=admin, c=member and b=none. False can also
// mean that nothing differed.
bool KXmppMucRoom::setPermissions(const QList<KXmppMucItem> &permissions)
{
    QList<KXmppMucItem> changes;
    for (const KXmppMucItem &item : permissions) {
        const KXmppMucItem::Affiliation current = d->permissions.contains(item.jid())
            ? d->permissions.value(item.jid()).affiliation()
            : KXmppMucItem::UnspecifiedAffiliation;
        if (current != item.affiliation())
            changes.append(item);
        // Whatever is left after this loop was fetched but is absent from the wanted list, and so
        // loses its affiliation below.
        d->permissions.remove(item.jid());
    }
    for (auto it = d->permissions.cbegin(); it != d->permissions.cend(); ++it) {
        KXmppMucItem item;
        item.setAffiliation(KXmppMucItem::NoAffiliation);
        item.setJid(it.key());
        changes.append(item);
    }
    // The fetched lists are used up. Without a new requestPermissions(), the next call compares
    // against nothing: it sends each item with a specified affiliation and revokes none.
    d->permissions.clear();
    if (changes.isEmpty())
        return false;
    return sendAdminItems(KXmppIq::Set, changes);
}

// Addressed to the invited JID itself; the room is named only in the payload.
bool KXmppMucRoom::sendInvitation(const QString &jid, const QString &reason)
{
    KXmppMessage message(QString(), jid);
    message.setType(KXmppMessage::Normal);
    message.setMucInvitationJid(d->jid);
    message.setMucInvitationReason(reason);
    return d->client->sendPacket(message);
}

bool KXmppMucRoom::sendMessage(const QString &text)
{
    KXmppMessage message(QString(), d->jid, text);
    message.setType(KXmppMessage::GroupChat);
    return d->client->sendPacket(message);
}

void KXmppMucRoom::setAllowedActions(Actions actions)
{
    if (actions == d->allowedActions)
        return;
    d->allowedActions = actions;
    emit allowedActionsChanged(actions);
}

void KXmppMucRoom::removeAllParticipants()
{
    // The keys are copied and the map emptied first, so slots already see an empty room and
    // isJoined() is false.
    const QStringList occupants = d->participants.keys();
    d->participants.clear();
    for (const QString &occupant : occupants)
        emit participantRemoved(occupant);
    emit participantsChanged();
}

void KXmppMucRoom::_q_presenceReceived(const KXmppPresence &presence)
{
    const QString from = presence.from();
    // The client's own presence came back, so the current status is passed on to the room as a
    // directed presence.
    if (isJoined() && KXmppUtils::sameJid(from, d->client->configuration().jid())) {
        KXmppPresence own = d->client->clientPresence();
        own.setTo(ownOccupantJid());
        d->client->sendPacket(own);
    }
    if (!KXmppUtils::sameJid(KXmppUtils::jidToBareJid(from), d->jid))
        return;

    if (presence.type() == KXmppPresence::Error) {
        if (d->joinPending || presence.isMucSupported()) {
            // Cleared before the signals, so a slot may call join() again without its new flag
            // being reset.
            d->joinPending = false;
            emit error(presence.error());
            emit left();
        }
        return;
    }
    // Presence of the room's own bare address (some services send it) is
    // not an occupant.
    const QString nick = KXmppUtils::jidToResource(from);
    if (nick.isEmpty())
        return;
    // The service marks the own occupant with status 110, also when it gave
    // it another nick than the one asked for (status 210).
    const QList<int> codes = presence.mucStatusCodes();
    const bool own = codes.contains(110) || nick == d->nickName;
    // The nick is adopted before the occupant is inserted, so that isJoined() holds when the
    // signals below are emitted.
    if (own && nick != d->nickName && presence.type() == KXmppPresence::Available) {
        d->nickName = nick;
        emit nickNameChanged(nick);
    }
    // Built from the stored room JID rather than the sender's spelling, so the key matches
    // ownOccupantJid() exactly.
    const QString occupant = d->jid + QLatin1Char('/') + nick;

    if (presence.type() == KXmppPresence::Available) {
        const bool added = !d->participants.contains(occupant);
        d->participants.insert(occupant, presence);
        if (own) {
            const KXmppMucItem item = presence.mucItem();
            // Role and affiliation add up: a moderator who is also an admin gets 8 + 1 + 4 = 13,
            // which is kick, subject and permissions.
            Actions actions = NoAction;
            if (item.role() == KXmppMucItem::ModeratorRole)
                actions |= KickAction | SubjectAction;
            if (item.affiliation() == KXmppMucItem::OwnerAffiliation)
                actions |= ConfigurationAction | PermissionsAction | SubjectAction;
            else if (item.affiliation() == KXmppMucItem::AdminAffiliation)
                actions |= PermissionsAction | SubjectAction;
            setAllowedActions(actions);
        }
        if (added) {
            emit participantAdded(occupant);
            emit participantsChanged();
            if (own) {
                d->joinPending = false;
                // A room this client created stays locked to everyone else
                // until its owner accepts the default configuration.
                if (codes.contains(201))
                    setConfiguration(instantRoomForm());
                // The answer reaches _q_discoveryInfoReceived(), which sets the room's name.
                if (d->discovery)
                    d->discovery->requestInfo(d->jid);
                emit joined();
            }
        } else {
            emit participantChanged(occupant);
        }
    } else if (presence.type() == KXmppPresence::Unavailable) {
        if (!d->participants.contains(occupant))
            return;
        // Stored once more so that slots of participantRemoved() can still look the occupant up,
        // with its last presence; removed right after.
        d->participants.insert(occupant, presence);
        emit participantRemoved(occupant);
        d->participants.remove(occupant);
        emit participantsChanged();
        if (!own)
            return;
        const KXmppMucItem item = presence.mucItem();
        // An unavailable presence carrying a new nick is a rename, not a departure: the other
        // occupants stay, and the room's presence under the new nick adds the own one again.
        if (!item.nick().isEmpty() && item.nick() != d->nickName) {
            d->nickName = item.nick();
            emit nickNameChanged(d->nickName);
            return;
        }
        if (codes.contains(307))
            emit kicked(item.actor(), item.reason());
        // The own occupant is already gone from the map, so its removal is not reported twice.
        removeAllParticipants();
        setAllowedActions(NoAction);
        emit left();
    }
}

KXmppDataForm KXmppMucRoom::instantRoomForm()
{
    KXmppDataForm form;
    form.setType(KXmppDataForm::Submit);
    return form;
}

void KXmppMucRoom::_q_messageReceived(const KXmppMessage &message)
{
    if (!KXmppUtils::sameJid(KXmppUtils::jidToBareJid(message.from()), d->jid))
        return;
    // A bounce echoes what was sent, subject and body included: it is a
    // failure to report, not something the room said.
    if (message.type() == KXmppMessage::Error) {
        emit error(message.error());
        return;
    }
    // Only the room sets the subject, with a subject and no body; an empty
    // subject clears it.
    if (message.type() == KXmppMessage::GroupChat && message.hasSubject() && message.body().isEmpty()) {
        d->subject = message.subject();
        emit subjectChanged(d->subject);
    }
    emit messageReceived(message);
}

void KXmppMucRoom::_q_discoveryInfoReceived(const KXmppDiscoveryIq &iq)
{
    if (!KXmppUtils::sameJid(iq.from(), d->jid))
        return;
    // Stays empty when no conference identity is listed, which clears a name known before.
    QString name;
    const QList<KXmppDiscoveryIq::Identity> identities = iq.identities();
    for (const KXmppDiscoveryIq::Identity &identity : identities) {
        if (identity.category() == QLatin1String("conference")) {
            name = identity.name();
            break;
        }
    }
    if (name != d->name) {
        d->name = name;
        emit nameChanged(name);
    }
}

void KXmppMucRoom::_q_disconnected()
{
    // Must be read before the occupants are cleared, as isJoined() looks in that map.
    const bool wasJoined = isJoined();
    removeAllParticipants();
    setAllowedActions(NoAction);
    if (wasJoined)
        emit left();
}
