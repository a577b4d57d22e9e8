#include "xmpp/session/directoryresults.h"

#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

namespace Xmpp {

QVector<Peer *> directoryUsers(const PublicUserGetResponse &response, bool persist)
{
    QVector<Peer *> users;
    users.reserve(response.publicuserlist_size());
    for (const StrangerInfo &record : response.publicuserlist()) {
        auto *user = new User(QString::fromStdString(record.username()));
        user->persist = persist;
        user->parseStrangerInfo(record);
        users.append(user);
    }
    return users;
}

QVector<Peer *> directoryGroups(const PublicMucGetResponse &response, bool persist, const QString &self)
{
    XmppPeerStorage *store = XmppPeerStorage::instance();
    QVector<Peer *> groups;
    groups.reserve(response.publicmuclist_size());
    for (const MucroomBasicSearchInfo &found : response.publicmuclist()) {
        auto *group = new PublicGroup(QString::fromStdString(found.mucroom().mucroommname()));
        group->persist = persist;
        group->parseMucRoomInfo(found.mucroom());
        group->memberCount = int(found.mucroom().membercount());
        if (found.ismember() && !group->hasMember(self))
            group->setMembers(group->members() << self);
        groups.append(group);

        const QString owner = QString::fromStdString(found.owner().username());
        if (User *held = store->user(owner)) {
            held->parseStrangerInfo(found.owner());
        } else if (!owner.isEmpty()) {
            User record(owner);
            record.parseStrangerInfo(found.owner());
            store->addUser(record, false);
        }
    }
    return groups;
}

}  // namespace Xmpp
