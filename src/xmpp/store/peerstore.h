#pragma once

#include "xmpp/model/peerseams.h"
#include "xmpp/store/peersearch.h"

#include <QAtomicInt>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSharedPointer>
#include <QStringList>

#include <functional>
#include <vector>

namespace Xmpp {

class Bot;
class Channel;
class Group;
class Message;
class Peer;
class User;

// A subscribed bot's name and the version of its record.
struct BotVersion {
    QString name;
    qint64 versioncode = 0;
};

// The owner of every peer object of the signed-in account (users, groups,
// channels, bots) and of its lists: contacts, joined groups, subscribed
// channels and bots, the peers stuck to the top of the chat list. A peer is
// restored from the information database on its first use; objects stay
// valid until clear or loadPeers.
//
// Threads: used from the GUI thread and from the storage workers. Each kind
// has its own mutex, taken by every operation on that kind (the groups
// mutex before the users mutex, a kind's mutex before the sticky one).
// Signals (PeerStoreSignals) go out after the mutexes are released.
class XmppPeerStorage : public PeerLookup
{
public:
    // Made on first use and installed as the model's user look-up.
    static XmppPeerStorage *instance();

    // By the id forms: "u<digits>" a user, "u<digits>_<digits>" a group,
    // the customer-service name a user, "bot_..." a bot, else a channel.
    Peer *peer(const QString &name);
    // The held object, or one restored from the database; none when nothing
    // is stored for the id (and no entry is left behind).
    User *user(const QString &id);
    Group *group(const QString &id);
    Channel *channel(const QString &id);
    Bot *bot(const QString &id);
    User *findUser(const QString &id) override { return user(id); }

    QStringList contactIds() const;
    QStringList groupIds() const;
    QStringList channelIds() const;
    QStringList botIds() const;
    bool isContact(const QString &id) const;
    bool isSubscribedChannel(const QString &id) const;
    bool isSubscribedBot(const QString &id) const;

    // The contacts never list the signed-in user.
    void setContactIds(const QStringList &ids, bool notify);
    void setGroupIds(const QStringList &ids, bool notify);
    void setChannelIds(const QStringList &ids, bool notify);
    bool addContactId(const QString &id, bool notify);
    bool addChannelId(const QString &id, bool notify);
    bool addBotId(const QString &id, bool notify);
    // The user stays as a stranger; it leaves the contacts and the sticky list.
    void removeContact(const QString &id, bool notify);
    void removeChannelId(const QString &id, bool notify);
    void removeBotId(const QString &id, bool notify);

    bool isLookedUpGroup(const QString &id) const;
    void addLookedUpGroup(const QString &id);
    bool isPendingChannel(const QString &id) const;
    void touchPendingChannel(const QString &id);
    void removePendingChannel(const QString &id);
    bool isPendingBot(const QString &id) const;
    void removePendingBot(const QString &id);

    // The record is built by the caller from a server record; the store
    // copies its fields into the held object and never keeps it.
    User *addUser(const User &record, bool notify);
    Group *addGroup(const Group &record, bool notify);
    Channel *addChannel(const Channel &record, bool notify);
    Bot *addBot(const Bot &record, bool notify);
    // The held or stored peer of the id takes the fill in place, returned
    // with added false. A new one is made, filled (its setters store what
    // they set), marked as stored and held; a new group that lists the
    // signed-in user joins the account's groups. Nothing is announced; none
    // for an empty id.
    User *fillUser(const QString &id, const std::function<void(User &)> &fill, bool *added = nullptr);
    Group *fillGroup(const QString &id, const std::function<void(Group &)> &fill, bool *added = nullptr);
    Channel *fillChannel(const QString &id, const std::function<void(Channel &)> &fill, bool *added = nullptr);
    // Drops the group's stored entries; the object stays with its owner as
    // the only member.
    void removeGroup(const QString &id);
    void saveGroupIds();

    // After sign-in, with the databases open: every object is replaced by
    // the stored lists' peers.
    void loadPeers();
    // Whether loadPeers ran since the last clear: before it the lists hold
    // only what this run added, not what the account stored.
    bool isLoaded() const { return m_loaded.loadAcquire() != 0; }
    // No contact, group, channel or bot is listed (loading then replaces
    // no peer object that a caller may hold as its chat).
    bool listsEmpty() const;
    // Deletes every object and empties every list.
    void clear();

    QList<QSharedPointer<BotVersion>> subscribedBotVersions() const;

    // A user's names inside a group: the alias, else the member nickname,
    // else the nickname; the display form has the organisation label in
    // front; the sort text is empty for a user the group does not list.
    QString memberName(const QString &groupId, const QString &userId);
    QString memberDisplayName(const QString &groupId, const QString &userId);
    QString memberSortText(const QString &groupId, const QString &userId);
    // The contacts, joined groups and subscribed channels whose fields hold
    // the keyword (case-sensitive, or in their pinyin form), in list order.
    QList<PeerSearchResultPtr> search(const QString &keyword);
    // Numbered users first by number, then the others by sort text; ids
    // without a user are dropped.
    QStringList sortUserIds(const QStringList &ids);

    // Whether the message may enter its chat: a contact's one-to-one chat,
    // a group of the account that lists the sender, a subscribed bot or channel, the
    // customer-service chat, or the account's chat with itself.
    bool isMessageFromKnownPeer(const Message *message);
    // Whether the store holds that object under the name now; the object is
    // not read, as a notice may name a record only read, or one let go since.
    bool holds(const QString &name, const Peer *peer) const;

    void stickToTop(const QString &id, bool save);
    void unstickFromTop(const QString &id, bool save);
    // 10 for a peer on the sticky list, else 0.
    int stickyRank(const QString &id) const;
    QStringList stickyIds() const;
    void saveSortedPeers();

    void noteGroupCreated(const QString &id);
    // Recorded less than 3000 ms ago.
    bool isGroupJustCreated(const QString &id) const;
    void clearCreatedGroups();


private:
    XmppPeerStorage();
    using Signals = std::vector<std::function<void()>>;
    static void send(const Signals &pending);

    // With the kind's mutex held.
    User *userLocked(const QString &id);
    Group *groupLocked(const QString &id);
    Channel *channelLocked(const QString &id);
    Bot *botLocked(const QString &id);
    void unstickLocked(const QString &id, bool save);
    void saveSortedLocked();
    // Stores one of the kind lists (contacts, groups, channels, bots).
    // Inside a batch scope the list is written once, as it
    // stands when the scope commits: a page of peers joining a list one by
    // one would otherwise write the whole list again for each of them.
    void storeKindList(const QString &key, const QStringList &ids);
    void writePendingLists();
    QStringList kindList(const QString &key) const;

    mutable QMutex m_usersMutex;
    QStringList m_contactIds;
    QHash<QString, User *> m_users;

    mutable QMutex m_groupsMutex;
    QStringList m_groupIds;
    QHash<QString, Group *> m_groups;
    QStringList m_lookedUpGroups;

    mutable QMutex m_channelsMutex;
    QStringList m_channelIds;
    QStringList m_pendingChannels;
    QHash<QString, Channel *> m_channels;

    mutable QMutex m_botsMutex;
    QStringList m_botIds;
    QStringList m_pendingBots;
    QHash<QString, Bot *> m_bots;

    mutable QMutex m_stickyMutex;
    QStringList m_sticky;
    QStringList m_savedSticky;

    mutable QMutex m_createdMutex;
    QHash<QString, qint64> m_createdGroups;

    QMutex m_pendingListsMutex;
    QStringList m_pendingLists;

    QAtomicInt m_loaded;
};

}  // namespace Xmpp
