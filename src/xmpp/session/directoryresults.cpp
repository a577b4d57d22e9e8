#include "xmpp/session/directoryresults.h"

#include "core/logs.h"
#include "core/text_checks.h"

#include "xmpp/model/group.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

#include <QHash>

namespace Xmpp {

QVector<Peer *> directoryUsers(const PublicUserGetResponse &response, bool persist)
{
    QVector<Peer *> users;
    users.reserve(response.publicuserlist_size());
    // A persisted page goes out in one write.
    PersistentBatchScope batch;
    for (const StrangerInfo &record : response.publicuserlist()) {
        // Every lookup takes a name by its form: a user under a group's or a
        // bot's name would be found as that peer, and a stored search answer
        // would write records under it.
        const QString name = QString::fromStdString(record.username());
        if (!App::isUserIdString(name)) {
            LOG_WARNING(QStringLiteral("directory user ignored: its name is not an account id"));
            continue;
        }
        auto *user = new User(name);
        user->persist = persist;
        user->parseStrangerInfo(record);
        users.append(user);
    }
    return users;
}

QVector<Peer *> directoryGroups(const PublicMucGetResponse &response, bool persist, const QString &self)
{
    QVector<Peer *> groups;
    groups.reserve(response.publicmuclist_size());
    // The page goes out in one write, its owners once each, by their last
    // card: an owner of many groups would otherwise be stored again for each.
    PersistentBatchScope batch;
    QStringList owners;
    QHash<QString, const StrangerInfo *> ownerCards;
    XmppPeerStorage *store = XmppPeerStorage::instance();
    for (const MucroomBasicSearchInfo &found : response.publicmuclist()) {
        // As for the users: only a group's id form may key a group.
        const QString name = QString::fromStdString(found.mucroom().mucroommname());
        if (!App::isUserIdPairString(name)) {
            LOG_WARNING(QStringLiteral("directory group ignored: its name is not a group id"));
            continue;
        }
        auto *group = new PublicGroup(name);
        group->persist = persist;
        group->parseMucRoomInfo(found.mucroom());
        group->memberCount = int(found.mucroom().membercount());
        if (found.ismember()) {
            // A record that lists no members says nothing of them, while the
            // list set here is written under the group's own records: a held
            // group's members must stay, not make way for the user alone.
            QStringList members = group->members();
            if (found.mucroom().memberinfolist_size() == 0) {
                if (const Group *held = store->group(name))
                    members = held->members();
            }
            if (!members.contains(self))
                members << self;
            if (members != group->members())
                group->setMembers(members);
        }
        groups.append(group);

        // The owner is stored under the name the server gives: only an
        // account's id may key a user.
        const QString owner = QString::fromStdString(found.owner().username());
        if (!App::isUserIdString(owner)) {
            if (!owner.isEmpty())
                LOG_WARNING(QStringLiteral("directory group %1: owner not stored, its name is not an account id")
                                .arg(group->name()));
            continue;
        }
        const StrangerInfo *&card = ownerCards[owner];
        if (!card)
            owners.append(owner);
        card = &found.owner();
    }
    for (const QString &owner : qAsConst(owners)) {
        const StrangerInfo &card = *ownerCards.value(owner);
        if (User *held = store->user(owner)) {
            held->parseStrangerInfo(card);
        } else {
            User record(owner);
            record.persist = false;
            record.parseStrangerInfo(card);
            record.persist = true;
            store->addUser(record, false);
        }
    }
    return groups;
}

}  // namespace Xmpp
