#include "xmpp/session/groupmemberlists.h"

namespace Xmpp {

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
    QStringList result;
    for (const QString &member : members) {
        if (member != self && !groupMembers.contains(member))
            result.append(member);
    }
    return result;
}

}  // namespace Xmpp
