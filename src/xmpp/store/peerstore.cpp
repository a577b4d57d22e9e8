/*
 * Keeps one object per peer in four maps, for users, groups, channels and bots, each guarded with
 * its id list by a mutex of its kind. Look-ups restore an object from the database on first use;
 * records and fills from the session are merged into the held object, so pointers handed out stay
 * valid until loadPeers or clear disposes of them. Id lists are written at once, or at the commit
 * when a batch scope is open. The store's signals go out after its mutexes are released, so a
 * receiver may call back into the store. Nested locks run from groups to users and from channels
 * to the sticky list; taking them the other way round can deadlock.
 */
#include "xmpp/store/peerstore.h"

#include "core/logs.h"
#include "core/text_checks.h"
#include "storage/localdatabase.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstoresignals.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

namespace Xmpp {

namespace {

// The keys under which the id lists lie in the info database. A changed key would leave the lists
// already stored unread.
const QString kContactsKey = QStringLiteral("contacts");
const QString kGroupsKey = QStringLiteral("groups");
const QString kChannelsKey = QStringLiteral("channels");
const QString kBotsKey = QStringLiteral("bots");
const QString kStickyKey = QStringLiteral("peer:sorted");
// How long after noteGroupCreated a group still counts as just created.
const qint64 kJustCreatedMs = 3000;

// Wall-clock time, which can jump backwards when the system clock is set; isGroupJustCreated
// allows for that.
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// An absent or unreadable list is empty.
QStringList storedList(const QString &key) { return Local::infoDbGet(key).toStringList(); }

void storeList(const QString &key, const QStringList &ids) { Local::infoDbPut(key, ids); }

// A peer lives on the GUI thread; one dropped elsewhere goes there to die,
// after any picture work already queued to it.
void dispose(QObject *object)
{
    if (object->thread() == QThread::currentThread())
        delete object;
    else
        object->deleteLater();
}

// Ends every object of the map, so the caller must hold the map's mutex, and pointers handed out
// earlier must no longer be used.
template <typename Map>
void disposeAll(Map &map)
{
    for (auto *object : map)
        dispose(object);
    map.clear();
}

// The held object of the id, or one restored from the database; when
// nothing is stored, none, or with made given the new unheld object that
// the load found nothing for.
template <typename Kind>
Kind *restore(QHash<QString, Kind *> &map, const QString &id, Kind **made = nullptr)
{
    // The caller holds the map's mutex from the look-up to the insertion, so two threads cannot
    // restore the same id twice.
    if (id.isEmpty())
        return nullptr;
    auto found = map.constFind(id);
    if (found != map.constEnd())
        return found.value();
    auto *object = new Kind(id);
    // A miss is not remembered: the next look-up of the same id reads the database again.
    if (!object->loadAllProperties()) {
        // While the application exits no new object is handed out, so fillPeer then returns null
        // without running the fill.
        if (made && !PersistentObject::isApplicationExiting())
            *made = object;
        else
            dispose(object);
        return nullptr;
    }
    map.insert(id, object);
    return object;
}

// The held or stored object takes the fill where it is. A new one is filled
// before any other thread can see it, its fill and its mark in one write
// (or the caller's scope), and then held, unless another thread added the
// id meanwhile: that one then takes the fill.
template <typename Kind>
Kind *fillPeer(QMutex &mutex, QHash<QString, Kind *> &map, const QString &id, const std::function<void(Kind &)> &fill,
               bool *added)
{
    Kind *made = nullptr;
    Kind *object = nullptr;
    {
        QMutexLocker lock(&mutex);
        object = restore(map, id, &made);
    }
    // Tells that the load found nothing, and stays true even when another thread's object wins
    // below.
    if (added)
        *added = made != nullptr;
    // The fill runs without the mutex, so it may itself look up peers of the same kind.
    if (object) {
        fill(*object);
        return object;
    }
    if (!made)
        return nullptr;
    {
        // The scope ends before the mutex is taken again: work queued for the commit, such as
        // writePendingLists, locks the kinds' mutexes itself.
        PersistentBatchScope batch;
        fill(*made);
        made->markStored();
    }
    QMutexLocker lock(&mutex);
    // A reference to the map's slot. For an absent id this creates a null entry, which is filled
    // before the mutex is released, so no other thread meets it.
    Kind *&held = map[id];
    if (!held) {
        held = made;
        return made;
    }
    // Another thread was faster. Its pointer may already be in use, so it stays and takes the
    // fields, while the object made here, which nobody else has seen, goes.
    held->updateFrom(*made);
    dispose(made);
    return held;
}

// The held object takes the record's fields and keeps its own flag. A user's
// or group's merge takes the record's flag along, and a record may have it
// clear (the directory boxes keep their found people and groups so, that
// they never reach the database): the store's object would then write
// nothing for the rest of the session, neither what it took nor any later
// change, and be gone after a restart. It writes what it took instead.
template <typename Kind>
void takeRecord(Kind &object, const Kind &record)
{
    // Noted before the merge, which may overwrite it with the record's flag.
    const bool persisting = object.persist;
    object.updateFrom(record);
    if (object.persist == persisting)
        return;
    // The flag is put back first, so the save below runs on an object that writes again. It covers
    // all properties, since those taken while the flag was clear may not have been written.
    object.persist = persisting;
    if (persisting)
        object.saveAllProperties();
}

// A new object takes the record's fields and its mark as stored in one
// write: a record without a nickname (the account's own user, a group known
// from an application) leaves no first entry, and a load after a restart
// would not count its entries as a stored peer.
template <typename Kind>
void fillNew(Kind &object, const Kind &record)
{
    PersistentBatchScope batch;
    takeRecord(object, record);
    object.markStored();
}

// Whether a record of a peer stored in an earlier run but not loaded in this
// one goes into the stored object: a channel or bot the user left keeps its
// chat, and a record older than the version stored changes nothing.
enum class StoredFirst { Read, Skip };

// The held object of the record's id, made when new (added), takes every
// field of the record.
template <typename Kind>
Kind *merge(QMutex &mutex, QHash<QString, Kind *> &map, const Kind &record, bool &added, StoredFirst stored)
{
    // Held through the whole merge, unlike in fillPeer, so a new object can enter the map before
    // it is filled: other threads wait for the mutex.
    QMutexLocker lock(&mutex);
    const QString key = record.name();
    // Means not held in memory. A stored peer that is restored just below also counts as added,
    // and its listeners get the signal for an added one.
    added = !map.contains(key);
    Kind *made = nullptr;
    // With Read the stored object is loaded and takes the record; with Skip the database is not
    // consulted, and a peer that is not held gets a new object.
    if (Kind *object = stored == StoredFirst::Read ? restore(map, key, &made) : map.value(key)) {
        takeRecord(*object, record);
        return object;
    }
    // Reuses the object the failed load left behind. With Skip there is none.
    Kind *object = made ? made : new Kind(key);
    map.insert(key, object);
    fillNew(*object, record);
    return object;
}

PeerStoreSignals *out() { return PeerStoreSignals::instance(); }

}  // namespace

// Registers the store as the place where peers are looked up by name.
XmppPeerStorage::XmppPeerStorage() { setPeerLookup(this); }

// The static's initialization is thread-safe, and the store is not deleted, so its mutexes remain
// usable while the program shuts down.
XmppPeerStorage *XmppPeerStorage::instance()
{
    static XmppPeerStorage *store = new XmppPeerStorage;
    return store;
}

// Runs the signals gathered under a mutex, in the order they were added. To be called once that
// mutex is released.
void XmppPeerStorage::send(const Signals &pending)
{
    for (const auto &emitOne : pending)
        emitOne();
}

// Picks the kind by the form of the name. The customer-service name is tested before the channel
// fallback, which takes any name that fits no other form. Null when nothing is held or stored
// under the name.
Peer *XmppPeerStorage::peer(const QString &name)
{
    if (App::isUserIdString(name))
        return user(name);
    if (App::isUserIdPairString(name))
        return group(name);
    if (name == Session::customerServiceName())
        return user(name);
    if (name.startsWith(QLatin1String("bot_")))
        return bot(name);
    return channel(name);
}

// This look-up and the three after it may read the database while holding the mutex of their kind.
// They return null for an empty or unknown id.
User *XmppPeerStorage::user(const QString &id)
{
    QMutexLocker lock(&m_usersMutex);
    return userLocked(id);
}

Group *XmppPeerStorage::group(const QString &id)
{
    QMutexLocker lock(&m_groupsMutex);
    return groupLocked(id);
}

Channel *XmppPeerStorage::channel(const QString &id)
{
    QMutexLocker lock(&m_channelsMutex);
    return channelLocked(id);
}

Bot *XmppPeerStorage::bot(const QString &id)
{
    QMutexLocker lock(&m_botsMutex);
    return botLocked(id);
}

// For callers that already hold the mutex of the kind, as do the three that follow.
User *XmppPeerStorage::userLocked(const QString &id) { return restore(m_users, id); }
Group *XmppPeerStorage::groupLocked(const QString &id) { return restore(m_groups, id); }
Channel *XmppPeerStorage::channelLocked(const QString &id) { return restore(m_channels, id); }
Bot *XmppPeerStorage::botLocked(const QString &id) { return restore(m_bots, id); }

// The lists are returned as copies, so a caller can walk one without the mutex while the store
// changes its own.
QStringList XmppPeerStorage::contactIds() const
{
    QMutexLocker lock(&m_usersMutex);
    return m_contactIds;
}

QStringList XmppPeerStorage::groupIds() const
{
    QMutexLocker lock(&m_groupsMutex);
    return m_groupIds;
}

QStringList XmppPeerStorage::channelIds() const
{
    QMutexLocker lock(&m_channelsMutex);
    return m_channelIds;
}

QStringList XmppPeerStorage::botIds() const
{
    QMutexLocker lock(&m_botsMutex);
    return m_botIds;
}

// Asks the list, not the user object: a held user can be a stranger, and a listed id may have no
// stored object.
bool XmppPeerStorage::isContact(const QString &id) const
{
    QMutexLocker lock(&m_usersMutex);
    return m_contactIds.contains(id);
}

bool XmppPeerStorage::isSubscribedChannel(const QString &id) const
{
    QMutexLocker lock(&m_channelsMutex);
    return m_channelIds.contains(id);
}

bool XmppPeerStorage::isSubscribedBot(const QString &id) const
{
    QMutexLocker lock(&m_botsMutex);
    return m_botIds.contains(id);
}

// Replaces the whole list. The account itself is taken out, as it is not its own contact;
// addContactId keeps the same rule.
void XmppPeerStorage::setContactIds(const QStringList &ids, bool notify)
{
    {
        QMutexLocker lock(&m_usersMutex);
        m_contactIds = ids;
        m_contactIds.removeAll(Session::currentUsername());
        storeKindList(kContactsKey, m_contactIds);
    }
    if (notify)
        emit out()->peersContactsUpdated();
}

void XmppPeerStorage::setGroupIds(const QStringList &ids, bool notify)
{
    {
        QMutexLocker lock(&m_groupsMutex);
        m_groupIds = ids;
        storeKindList(kGroupsKey, m_groupIds);
    }
    if (notify)
        emit out()->peersGroupsUpdated();
}

void XmppPeerStorage::setChannelIds(const QStringList &ids, bool notify)
{
    {
        QMutexLocker lock(&m_channelsMutex);
        m_channelIds = ids;
        storeKindList(kChannelsKey, m_channelIds);
    }
    if (notify)
        emit out()->peersSubscribedChannelsUpdated();
}

// False when the id is already listed or is the account's own; then nothing is written and no
// signal goes out.
bool XmppPeerStorage::addContactId(const QString &id, bool notify)
{
    {
        QMutexLocker lock(&m_usersMutex);
        if (m_contactIds.contains(id) || id == Session::currentUsername())
            return false;
        m_contactIds.append(id);
        storeKindList(kContactsKey, m_contactIds);
    }
    if (notify)
        emit out()->peersContactsUpdated();
    return true;
}

bool XmppPeerStorage::addChannelId(const QString &id, bool notify)
{
    {
        QMutexLocker lock(&m_channelsMutex);
        if (m_channelIds.contains(id))
            return false;
        m_channelIds.append(id);
        storeKindList(kChannelsKey, m_channelIds);
    }
    if (notify)
        emit out()->peersSubscribedChannelsUpdated();
    return true;
}

// The list is stored after the mutex is released, from a copy taken under it. Inside a batch scope
// that copy is not used: the commit reads the list anew.
bool XmppPeerStorage::addBotId(const QString &id, bool notify)
{
    QStringList ids;
    {
        QMutexLocker lock(&m_botsMutex);
        if (m_botIds.contains(id))
            return false;
        m_botIds.append(id);
        ids = m_botIds;
    }
    storeKindList(kBotsKey, ids);
    if (notify)
        emit out()->peersSubscribedBotsUpdated();
    return true;
}

// The user object stays held, since chats may still refer to it, and is turned into a stranger
// without an alias and with push on. A user who is not loaded is not restored for this.
void XmppPeerStorage::removeContact(const QString &id, bool notify)
{
    User *stranger = nullptr;
    {
        QMutexLocker lock(&m_usersMutex);
        stranger = m_users.value(id);
        if (stranger) {
            stranger->setType(User::Stranger);
            stranger->setAlias(QString());
            stranger->setPushState(true);
        }
    }
    // Sent before the id leaves the contact list, so a directly connected receiver still finds it
    // there.
    if (stranger)
        emit out()->peersPeerRemoved(stranger);
    unstickFromTop(id, true);
    // The list is handled under a second lock, since the signal above must not be sent with the
    // mutex held. It is written when the id was really in it.
    bool listed = false;
    {
        QMutexLocker lock(&m_usersMutex);
        listed = m_contactIds.removeAll(id) > 0;
        if (listed)
            storeKindList(kContactsKey, m_contactIds);
    }
    if (listed && notify)
        emit out()->peersContactsUpdated();
}

void XmppPeerStorage::removeChannelId(const QString &id, bool notify)
{
    bool listed = false;
    {
        QMutexLocker lock(&m_channelsMutex);
        listed = m_channelIds.removeAll(id) > 0;
        if (listed)
            storeKindList(kChannelsKey, m_channelIds);
        // Takes the sticky mutex while the channels' one is held. Code that holds the sticky mutex
        // must therefore not ask for channels.
        unstickFromTop(id, true);
    }
    if (listed && notify)
        emit out()->peersSubscribedChannelsUpdated();
}

void XmppPeerStorage::removeBotId(const QString &id, bool notify)
{
    QStringList ids;
    bool listed = false;
    {
        QMutexLocker lock(&m_botsMutex);
        listed = m_botIds.removeAll(id) > 0;
        ids = m_botIds;
    }
    if (listed)
        storeKindList(kBotsKey, ids);
    unstickFromTop(id, true);
    if (listed && notify)
        emit out()->peersSubscribedBotsUpdated();
}

bool XmppPeerStorage::isLookedUpGroup(const QString &id) const
{
    QMutexLocker lock(&m_groupsMutex);
    return m_lookedUpGroups.contains(id);
}

// Kept in memory until clear. Repeated ids are appended again, which does not matter to the
// containment test above.
void XmppPeerStorage::addLookedUpGroup(const QString &id)
{
    QMutexLocker lock(&m_groupsMutex);
    m_lookedUpGroups.append(id);
}

bool XmppPeerStorage::isPendingChannel(const QString &id) const
{
    QMutexLocker lock(&m_channelsMutex);
    return m_pendingChannels.contains(id);
}

// Moves the id to the end, so the list holds it once and runs from the least to the most recently
// touched.
void XmppPeerStorage::touchPendingChannel(const QString &id)
{
    QMutexLocker lock(&m_channelsMutex);
    m_pendingChannels.removeAll(id);
    m_pendingChannels.append(id);
}

void XmppPeerStorage::removePendingChannel(const QString &id)
{
    QMutexLocker lock(&m_channelsMutex);
    m_pendingChannels.removeAll(id);
}

bool XmppPeerStorage::isPendingBot(const QString &id) const
{
    QMutexLocker lock(&m_botsMutex);
    return m_pendingBots.contains(id);
}

void XmppPeerStorage::removePendingBot(const QString &id)
{
    QMutexLocker lock(&m_botsMutex);
    m_pendingBots.removeAll(id);
}

// A stored user who is not held is not read first: the record goes into a new object and is
// announced as added.
User *XmppPeerStorage::addUser(const User &record, bool notify)
{
    bool added = false;
    User *user = merge(m_usersMutex, m_users, record, added, StoredFirst::Skip);
    if (notify) {
        if (added)
            emit out()->peersUserAdded(user);
        else
            emit out()->peersUserUpdated(user);
    }
    return user;
}

Group *XmppPeerStorage::addGroup(const Group &record, bool notify)
{
    const QString key = record.name();
    const QString me = Session::currentUsername();
    Signals pending;
    Group *group = nullptr;
    {
        QMutexLocker lock(&m_groupsMutex);
        // Looks in memory only. A group that is stored but not loaded takes the other branch, as a
        // new one.
        group = m_groups.value(key);
        if (group) {
            // The members are taken before and after the merge to learn who left: with a, b, c
            // before and a, c after, b is reported as removed.
            const QStringList oldMembers = group->members();
            takeRecord(*group, record);
            const QStringList newMembers = group->members();
            // Lists the group once the account appears among its members. A record without the
            // account does not take the id off the list; removeGroup does that.
            if (newMembers.contains(me) && !m_groupIds.contains(key)) {
                m_groupIds.append(key);
                storeKindList(kGroupsKey, m_groupIds);
            }
            // Hashed: the server picks how many members a group record lists.
            const QSet<QString> kept(newMembers.cbegin(), newMembers.cend());
            QStringList removed;
            for (const QString &member : oldMembers)
                if (!kept.contains(member))
                    removed.append(member);
            if (notify) {
                // Queued instead of sent, as the mutex is still held. Receivers hear of the
                // removed members before the general update.
                if (!removed.isEmpty())
                    pending.push_back([group, removed] { emit out()->peersGroupMembersRemoved(group, removed); });
                pending.push_back([group] { emit out()->peersGroupUpdated(group); });
            }
        } else {
            group = new Group(key);
            m_groups.insert(key, group);
            fillNew(*group, record);
            if (group->members().contains(me)) {
                if (!m_groupIds.contains(key)) {
                    m_groupIds.append(key);
                    storeKindList(kGroupsKey, m_groupIds);
                }
                if (notify)
                    pending.push_back([group] { emit out()->peersGroupAdded(group); });
            } else if (notify) {
                // A new group the account is not in is held but not listed, so receivers get the
                // general signal instead of the one for an added group.
                pending.push_back([] { emit out()->peersGroupsUpdated(); });
            }
        }
    }
    send(pending);
    return group;
}

// Reads a stored channel before merging, so a channel that was left and comes back keeps what was
// stored. addBot does the same.
Channel *XmppPeerStorage::addChannel(const Channel &record, bool notify)
{
    bool added = false;
    Channel *channel = merge(m_channelsMutex, m_channels, record, added, StoredFirst::Read);
    if (notify) {
        if (added)
            emit out()->peersChannelsAdded(record.name());
        else
            emit out()->peersChannelsUpdated(record.name());
    }
    return channel;
}

Bot *XmppPeerStorage::addBot(const Bot &record, bool notify)
{
    bool added = false;
    Bot *bot = merge(m_botsMutex, m_bots, record, added, StoredFirst::Read);
    if (notify) {
        if (added)
            emit out()->peersBotsAdded(record.name());
        else
            emit out()->peersBotsUpdated(record.name());
    }
    return bot;
}

// Sends no signal, like the two fills below; the caller learns through added whether to announce
// the peer.
User *XmppPeerStorage::fillUser(const QString &id, const std::function<void(User &)> &fill, bool *added)
{
    return fillPeer(m_usersMutex, m_users, id, fill, added);
}

Group *XmppPeerStorage::fillGroup(const QString &id, const std::function<void(Group &)> &fill, bool *added)
{
    bool made = false;
    Group *group = fillPeer(m_groupsMutex, m_groups, id, fill, &made);
    if (added)
        *added = made;
    // Only a new group that has the account as a member is put on the list. A group already held
    // or stored leaves the list as it is.
    if (!made || !group || !group->hasMember(Session::currentUsername()))
        return group;
    QMutexLocker lock(&m_groupsMutex);
    // Checked under the lock, because the mutex was free since the fill and another thread may
    // have listed the group.
    if (!m_groupIds.contains(id)) {
        m_groupIds.append(id);
        storeKindList(kGroupsKey, m_groupIds);
    }
    return group;
}

Channel *XmppPeerStorage::fillChannel(const QString &id, const std::function<void(Channel &)> &fill, bool *added)
{
    return fillPeer(m_channelsMutex, m_channels, id, fill, added);
}

// Without a batch scope the ids are written at once. Inside one only the key is noted and the ids
// passed are ignored: the commit writes the list as it is then, so several changes in one scope
// give one entry.
void XmppPeerStorage::storeKindList(const QString &key, const QStringList &ids)
{
    if (!PersistentBatchScope::gathering()) {
        storeList(key, ids);
        return;
    }
    {
        QMutexLocker lock(&m_pendingListsMutex);
        if (!m_pendingLists.contains(key))
            m_pendingLists.append(key);
    }
    PersistentBatchScope::atCommit(this, [this] { writePendingLists(); });
}

// Reads the current list under its mutex, so the caller must not hold that one. Any key other than
// the first three means the bots.
QStringList XmppPeerStorage::kindList(const QString &key) const
{
    if (key == kContactsKey)
        return contactIds();
    if (key == kGroupsKey)
        return groupIds();
    if (key == kChannelsKey)
        return channelIds();
    return botIds();
}

void XmppPeerStorage::writePendingLists()
{
    QStringList keys;
    {
        QMutexLocker lock(&m_pendingListsMutex);
        // The keys are taken out so that this mutex is free before kindList locks a kind's mutex.
        // storeKindList takes the two in the opposite order, and holding both here could deadlock.
        keys.swap(m_pendingLists);
    }
    for (const QString &key : qAsConst(keys))
        PersistentBatchScope::put(StoreDatabase::Info, key, kindList(key));
}

// The object stays in the map for pointers still in use, but its stored entries go.
void XmppPeerStorage::removeGroup(const QString &id)
{
    Group *group = nullptr;
    {
        QMutexLocker lock(&m_groupsMutex);
        group = m_groups.value(id);
        if (group) {
            group->removeAllProperties();
            // With the owner as the one member left, hasMember turns false for everyone else, so
            // the group no longer passes as one they are in.
            group->setMembers(QStringList{group->owner()});
        }
        if (m_groupIds.removeAll(id) > 0)
            storeKindList(kGroupsKey, m_groupIds);
    }
    if (group)
        emit out()->peersPeerRemoved(group);
    unstickFromTop(id, true);
}

void XmppPeerStorage::saveGroupIds()
{
    QMutexLocker lock(&m_groupsMutex);
    storeKindList(kGroupsKey, m_groupIds);
}

// Replaces what is held with what the database lists, one kind after the other. Objects of an
// earlier load are disposed of, so old pointers end here.
void XmppPeerStorage::loadPeers()
{
    QElapsedTimer spent;
    spent.start();
    int contacts = 0, groups = 0, channels = 0, bots = 0;
    {
        QMutexLocker lock(&m_usersMutex);
        disposeAll(m_users);
        m_contactIds = storedList(kContactsKey);
        for (const QString &id : qAsConst(m_contactIds))
            userLocked(id);
        // Counts the listed ids, including those for which nothing could be restored.
        contacts = m_contactIds.size();
    }
    {
        QMutexLocker lock(&m_groupsMutex);
        disposeAll(m_groups);
        m_groupIds = storedList(kGroupsKey);
        for (const QString &id : qAsConst(m_groupIds)) {
            Group *group = groupLocked(id);
            if (!group)
                continue;
            // Members need not be contacts, so their users are restored here as well. This is the
            // place where the users' mutex is taken inside the groups' one.
            for (const QString &member : group->members()) {
                QMutexLocker users(&m_usersMutex);
                userLocked(member);
            }
        }
        groups = m_groupIds.size();
    }
    {
        QMutexLocker lock(&m_channelsMutex);
        disposeAll(m_channels);
        m_channelIds = storedList(kChannelsKey);
        for (const QString &id : qAsConst(m_channelIds))
            channelLocked(id);
        channels = m_channelIds.size();
    }
    {
        QMutexLocker lock(&m_botsMutex);
        m_pendingBots.clear();
        disposeAll(m_bots);
        m_botIds = storedList(kBotsKey);
        for (const QString &id : qAsConst(m_botIds))
            botLocked(id);
        bots = m_botIds.size();
    }
    {
        QMutexLocker lock(&m_stickyMutex);
        m_sticky = storedList(kStickyKey);
        // Equal to the list just read, so a save without a change writes nothing.
        m_savedSticky = m_sticky;
    }
    LOG_TAGGED(QStringLiteral("xmpp\\xmppStorage"), LogLevel::Info,
               QStringLiteral("peer data (contacts: %1, groups: %2, channels:%3, bots:%4) loaded on %5")
                   .arg(contacts).arg(groups).arg(channels).arg(bots).arg(spent.elapsed()));
    // Set after all lists are filled and with release order: a thread that reads 1 with acquire
    // order also sees the loaded data.
    m_loaded.storeRelease(1);
    emit out()->peersLoaded();
}

// Locks one kind at a time, so the answer is no snapshot: a list already passed may gain an id
// before the last one is checked.
bool XmppPeerStorage::listsEmpty() const
{
    {
        QMutexLocker lock(&m_usersMutex);
        if (!m_contactIds.isEmpty())
            return false;
    }
    {
        QMutexLocker lock(&m_groupsMutex);
        if (!m_groupIds.isEmpty())
            return false;
    }
    {
        QMutexLocker lock(&m_channelsMutex);
        if (!m_channelIds.isEmpty())
            return false;
    }
    QMutexLocker lock(&m_botsMutex);
    return m_botIds.isEmpty();
}

// Empties the memory and leaves the database as it is, so loadPeers can bring the lists back. The
// flag drops first, so the store no longer reports itself loaded while its maps are being emptied.
void XmppPeerStorage::clear()
{
    m_loaded.storeRelease(0);
    {
        QMutexLocker lock(&m_groupsMutex);
        disposeAll(m_groups);
        m_groupIds.clear();
        m_lookedUpGroups.clear();
    }
    {
        QMutexLocker lock(&m_usersMutex);
        disposeAll(m_users);
        m_contactIds.clear();
    }
    {
        QMutexLocker lock(&m_channelsMutex);
        disposeAll(m_channels);
        m_channelIds.clear();
        m_pendingChannels.clear();
    }
    {
        QMutexLocker lock(&m_botsMutex);
        disposeAll(m_bots);
        m_botIds.clear();
        m_pendingBots.clear();
    }
    QMutexLocker lock(&m_stickyMutex);
    m_sticky.clear();
    m_savedSticky.clear();
}

// Covers the listed bots that are held; one that was not restored is left out instead of being
// read here.
QList<QSharedPointer<BotVersion>> XmppPeerStorage::subscribedBotVersions() const
{
    QMutexLocker lock(&m_botsMutex);
    QList<QSharedPointer<BotVersion>> versions;
    for (const QString &id : m_botIds) {
        if (Bot *bot = m_bots.value(id)) {
            auto version = QSharedPointer<BotVersion>::create();
            version->name = bot->name();
            version->versioncode = qint64(bot->versioncode());
            versions.append(version);
        }
    }
    return versions;
}

// Moves an id that is already sticky to the end, so it is not held twice: with a, b, c, sticking a
// gives b, c, a. The removal is not saved, as the save after the append covers both steps.
void XmppPeerStorage::stickToTop(const QString &id, bool save)
{
    QMutexLocker lock(&m_stickyMutex);
    unstickLocked(id, false);
    m_sticky.append(id);
    if (save)
        saveSortedLocked();
}

void XmppPeerStorage::unstickFromTop(const QString &id, bool save)
{
    QMutexLocker lock(&m_stickyMutex);
    unstickLocked(id, save);
}

// With the sticky mutex held. With save the list is compared even when the id was not in it, so a
// change left unsaved earlier is written too.
void XmppPeerStorage::unstickLocked(const QString &id, bool save)
{
    m_sticky.removeOne(id);
    if (save)
        saveSortedLocked();
}

// One rank for all sticky peers; the place within the list does not count here.
int XmppPeerStorage::stickyRank(const QString &id) const
{
    QMutexLocker lock(&m_stickyMutex);
    return m_sticky.contains(id) ? 10 : 0;
}

QStringList XmppPeerStorage::stickyIds() const
{
    QMutexLocker lock(&m_stickyMutex);
    return m_sticky;
}

void XmppPeerStorage::saveSortedPeers()
{
    QMutexLocker lock(&m_stickyMutex);
    saveSortedLocked();
}

void XmppPeerStorage::saveSortedLocked()
{
    // The order is part of the comparison, so a mere move is saved as well.
    if (m_sticky == m_savedSticky)
        return;
    // Keeps the list unfiltered. Were the filtered copy kept instead, an empty id in the list
    // would make each later comparison differ and write again.
    m_savedSticky = m_sticky;
    QStringList stored;
    for (const QString &id : qAsConst(m_sticky))
        if (!id.isEmpty())
            stored.append(id);
    storeList(kStickyKey, stored);
}

// Noting the same id again restarts its time.
void XmppPeerStorage::noteGroupCreated(const QString &id)
{
    QMutexLocker lock(&m_createdMutex);
    m_createdGroups.insert(id, nowMs());
}

bool XmppPeerStorage::isGroupJustCreated(const QString &id) const
{
    QMutexLocker lock(&m_createdMutex);
    auto found = m_createdGroups.constFind(id);
    if (found == m_createdGroups.constEnd())
        return false;
    const qint64 age = nowMs() - found.value();
    // Noted at 10000, a group is just created at 12999 (age 2999) and no longer at 13000. A
    // negative age means the clock was set back, and the group then does not count as new.
    return age >= 0 && age < kJustCreatedMs;
}

// The noted times are dropped here and not by clear, and they do not expire by themselves.
void XmppPeerStorage::clearCreatedGroups()
{
    QMutexLocker lock(&m_createdMutex);
    m_createdGroups.clear();
}

}  // namespace Xmpp
