#pragma once

// Member lists of the sizes a server may hand over, and groups that carry
// them for measuring only the member bookkeeping.
#include "xmpp/model/group.h"

#include <QStringList>

inline QStringList benchMemberIds(int count, int first = 0)
{
    QStringList ids;
    ids.reserve(count);
    for (int i = first; i < first + count; ++i)
        ids.append(QStringLiteral("u%1").arg(100000 + i));
    return ids;
}

// The same members the other way round: a list the server sends again in
// another order.
inline QStringList reversedMembers(const QStringList &members)
{
    return QStringList(members.crbegin(), members.crend());
}

// A group that writes nothing itself and has an uploaded picture, so that no
// picture is composed of its members.
inline void holdMembers(Xmpp::Group &group, const QStringList &members)
{
    group.persist = false;
    group.setAvatar(QStringLiteral("uploaded"));
    group.setOwner(members.first());
    group.setMembers(members);
}
