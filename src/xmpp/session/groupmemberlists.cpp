#include "xmpp/session/groupmemberlists.h"

#include <QSet>

namespace Xmpp {

namespace {

// The users in their order that the test keeps; the group's members are
// hashed once, since the server picks how many a group has.
template <typename Keep>
QStringList keptUsers(const QStringList &users, const QStringList &groupMembers, Keep keep)
{
    const QSet<QString> listed(groupMembers.cbegin(), groupMembers.cend());
    QStringList kept;
    for (const QString &user : users) {
        if (keep(user, listed.contains(user)))
            kept.append(user);
    }
    return kept;
}

}  // namespace

QStringList creationMembers(const QStringList &members, const QString &self)
{
    if (members.count(self) <= 1)
        return members;
    QStringList result = members;
    result.removeAll(self);
    result.append(self);
    return result;
}

QStringList invitees(const QStringList &members, const QString &self, const QStringList &groupMembers)
{
    return keptUsers(members, groupMembers,
                     [&](const QString &member, bool inGroup) { return member != self && !inGroup; });
}

QStringList listedMembers(const QStringList &users, const QStringList &groupMembers)
{
    return keptUsers(users, groupMembers, [](const QString &, bool inGroup) { return inGroup; });
}

}  // namespace Xmpp
