/*
 * Keeps the signed-in account's contacts and their current presences in memory, and sends requests
 * to change them. After connecting, the roster is requested; the result fills the entries, later
 * pushes from the server update them, and presences are stored only for addresses found there. The
 * methods that add, remove or rename only send a request: the entries change when the server's
 * push arrives in handleStanza(). Disconnecting empties both stores.
 */
#include "kxmpp/kxmpprostermanager.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppoutgoingclient.h"
#include "kxmpp/kxmpputils.h"

#include <QDomElement>
#include <QHash>

#include <algorithm>

class KXmppRosterManagerPrivate
{
public:
    // Found by hash: an organisation's roster of tens of thousands arrives at
    // every sign-in, and only the list of its addresses is wanted sorted.
    QHash<QString, KXmppRosterIq::Item> entries;
    // Bare address, then resource, to the latest available presence. An inner map that becomes
    // empty when a resource signs off is removed.
    QMap<QString, QMap<QString, KXmppPresence>> presences;
    bool rosterReceived = false;
    // Id of the latest roster request, used to tell its answer or refusal from other stanzas.
    QString requestId;
};

KXmppRosterManager::KXmppRosterManager(KXmppClient *client)
    : KXmppClientExtension(client)
    , d(new KXmppRosterManagerPrivate)
{
    // Registered by name so that Qt can carry the type in queued signals and dynamic calls.
    qRegisterMetaType<QSet<QString>>("QSet<QString>");
    connect(client, &KXmppClient::connected, this, &KXmppRosterManager::_q_connected);
    connect(client, &KXmppClient::disconnected, this, &KXmppRosterManager::_q_disconnected);
    connect(client, &KXmppClient::presenceReceived, this, &KXmppRosterManager::_q_presenceReceived);
}

KXmppRosterManager::~KXmppRosterManager()
{
    delete d;
}

void KXmppRosterManager::requestRoster()
{
    KXmppRosterIq request(KXmppIq::Get);
    request.setFrom(client()->configuration().jid());
    // Remembered before sending, so the answer can be matched whenever it arrives.
    d->requestId = request.id();
    if (client()->stream()->isAuthenticated())
        client()->sendPacket(request);
}

bool KXmppRosterManager::isRosterReceived() const
{
    return d->rosterReceived;
}

QStringList KXmppRosterManager::getRosterBareJids() const
{
    QStringList bareJids = d->entries.keys();
    std::sort(bareJids.begin(), bareJids.end());
    return bareJids;
}

// An unknown address gives a default item, with an empty address and the state NotSet.
KXmppRosterIq::Item KXmppRosterManager::getRosterEntry(const QString &bareJid) const
{
    return d->entries.value(bareJid);
}

QStringList KXmppRosterManager::getResources(const QString &bareJid) const
{
    // value() returns an empty map for an unknown address and, unlike operator[], does not insert
    // one. The keys come out sorted.
    return d->presences.value(bareJid).keys();
}

QMap<QString, KXmppPresence> KXmppRosterManager::getAllPresencesForBareJid(const QString &bareJid) const
{
    return d->presences.value(bareJid);
}

bool KXmppRosterManager::handleStanza(const QDomElement &element)
{
    return handleStanza(element, client()->stream()->streamedRosterItems(element));
}

// Returns true when the stanza was dealt with here and false to leave it to others. A null
// streamedItems means the items are taken from the element itself.
bool KXmppRosterManager::handleStanza(const QDomElement &element, const QList<KXmppRosterIq::Item> *streamedItems)
{
    if (element.tagName() != QLatin1String("iq"))
        return false;
    const QString from = element.attribute(QStringLiteral("from"));
    // A roster stanza speaks for the account only if it has no sender or comes from the account's
    // own bare address; one from elsewhere must not alter the contacts.
    if (!from.isEmpty() && !KXmppUtils::sameJid(from, client()->configuration().jidBare()))
        return false;
    // A refusal need not echo the query, so it is known by its id.
    if (element.attribute(QStringLiteral("type")) == QLatin1String("error") && !d->requestId.isEmpty()
        && element.attribute(QStringLiteral("id")) == d->requestId) {
        KXmppIq answer;
        answer.parse(element);
        // Cleared before the signal, so a slot that requests the roster again does not have its
        // new id wiped.
        d->requestId.clear();
        warning(QStringLiteral("The roster request failed: %1")
                    .arg(KXmppStanza::Error::conditionToString(answer.error().condition())));
        emit rosterFailed(answer.error());
        return true;
    }
    if (!KXmppRosterIq::isRosterIq(element))
        return false;

    KXmppRosterIq iq;
    iq.parse(element);
    const bool answersRequest = iq.id() == d->requestId;
    const QList<KXmppRosterIq::Item> items = streamedItems ? *streamedItems : iq.items();
    // A set is a push of single changes from the server. It must be acknowledged with a result
    // carrying the same id.
    if (iq.type() == KXmppIq::Set) {
        KXmppIq ack(KXmppIq::Result);
        ack.setId(iq.id());
        client()->sendPacket(ack);
        for (const KXmppRosterIq::Item &item : items) {
            const QString jid = item.bareJid();
            if (item.subscriptionType() == KXmppRosterIq::Item::Remove) {
                // A former contact's presences are no longer kept either.
                d->presences.remove(jid);
                // remove() returns the number of entries taken out, so the signal is emitted only
                // for a contact that was really held.
                if (d->entries.remove(jid))
                    emit itemRemoved(jid);
                continue;
            }
            // Has to be asked before the insert, after which every address would count as known.
            const bool known = d->entries.contains(jid);
            d->entries.insert(jid, item);
            if (known)
                emit itemChanged(jid);
            else
                emit itemAdded(jid);
        }
    } else if (iq.type() == KXmppIq::Result) {
        // Makes room once, which avoids repeated rehashing while a large roster is inserted.
        d->entries.reserve(d->entries.size() + items.size());
        for (const KXmppRosterIq::Item &item : items)
            d->entries.insert(item.bareJid(), item);
        // Items of any roster result are merged, but only the answer to the latest request marks
        // the roster as received. No itemAdded is emitted here; listeners rely on rosterReceived.
        if (answersRequest) {
            d->rosterReceived = true;
            emit rosterReceived();
        }
    }
    return true;
}

void KXmppRosterManager::_q_connected()
{
    if (client()->configuration().sendRosterRequest())
        requestRoster();
}

void KXmppRosterManager::_q_disconnected()
{
    d->entries.clear();
    d->presences.clear();
    d->rosterReceived = false;
}

void KXmppRosterManager::_q_presenceReceived(const KXmppPresence &presence)
{
    const QString bareJid = KXmppUtils::jidToBareJid(presence.from());
    const QString resource = KXmppUtils::jidToResource(presence.from());
    // Room occupants are not resources of the room's address: a message to
    // the room must not fan out to each of them privately.
    if (bareJid.isEmpty() || presence.isMucUserPresence())
        return;
    // Only contacts' presences are kept: anyone can send a presence, and
    // keeping every sender's would grow without bound.
    const bool contact = d->entries.contains(bareJid);
    switch (presence.type()) {
    case KXmppPresence::Available:
        if (!contact)
            return;
        d->presences[bareJid].insert(resource, presence);
        emit presenceChanged(bareJid, resource);
        break;
    case KXmppPresence::Unavailable: {
        if (!contact)
            return;
        // A contact can go offline without a stored presence, so the lookup may fail; the signal
        // below is emitted regardless.
        const auto resources = d->presences.find(bareJid);
        if (resources != d->presences.end()) {
            resources->remove(resource);
            if (resources->isEmpty())
                d->presences.erase(resources);
        }
        emit presenceChanged(bareJid, resource);
        break;
    }
    // Not limited to contacts, since a request usually comes from someone who is not in the roster
    // yet.
    case KXmppPresence::Subscribe:
        if (client()->configuration().autoAcceptSubscriptions()) {
            // Automatic acceptance works both ways: the request is granted and the sender's
            // presence is requested in return.
            acceptSubscription(bareJid);
            subscribe(bareJid);
        } else {
            emit subscriptionReceived(bareJid, presence.statusText());
        }
        break;
    default:
        break;
    }
}

bool KXmppRosterManager::sendSubscription(KXmppPresence::Type type, const QString &to, const QString &reason)
{
    KXmppPresence presence;
    presence.setType(type);
    presence.setTo(to);
    presence.setStatusText(reason);
    return client()->sendPacket(presence);
}

bool KXmppRosterManager::acceptSubscription(const QString &bareJid, const QString &reason)
{
    return sendSubscription(KXmppPresence::Subscribed, bareJid, reason);
}

bool KXmppRosterManager::refuseSubscription(const QString &bareJid, const QString &reason)
{
    return sendSubscription(KXmppPresence::Unsubscribed, bareJid, reason);
}

bool KXmppRosterManager::subscribe(const QString &bareJid, const QString &reason)
{
    // Any resource is cut off, since a subscription is held with the account and not with one
    // device.
    return sendSubscription(KXmppPresence::Subscribe, KXmppUtils::jidToBareJid(bareJid), reason);
}

bool KXmppRosterManager::unsubscribe(const QString &bareJid, const QString &reason)
{
    return sendSubscription(KXmppPresence::Unsubscribe, KXmppUtils::jidToBareJid(bareJid), reason);
}

// The result tells only what sendPacket() returned, not that the server accepted the change.
bool KXmppRosterManager::sendItem(const KXmppRosterIq::Item &item)
{
    KXmppRosterIq iq(KXmppIq::Set);
    iq.addItem(item);
    return client()->sendPacket(iq);
}

bool KXmppRosterManager::addItem(const QString &bareJid, const QString &name, const QSet<QString> &groups)
{
    KXmppRosterIq::Item item;
    item.setBareJid(bareJid);
    item.setName(name);
    item.setGroups(groups);
    return sendItem(item);
}

bool KXmppRosterManager::removeItem(const QString &bareJid)
{
    KXmppRosterIq::Item item;
    item.setBareJid(bareJid);
    item.setSubscriptionType(KXmppRosterIq::Item::Remove);
    return sendItem(item);
}

bool KXmppRosterManager::renameItem(const QString &bareJid, const QString &name)
{
    if (!d->entries.contains(bareJid))
        return false;
    // Starts from the held entry because a roster set replaces the whole item: a contact in the
    // groups "Work" and "Chess" would lose both if only the name were sent.
    KXmppRosterIq::Item item = d->entries.value(bareJid);
    item.setName(name);
    return sendItem(item);
}
