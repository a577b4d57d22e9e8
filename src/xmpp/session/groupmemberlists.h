#pragma once

#include <QStringList>

namespace Xmpp {

// The member list of a new group: when the user is listed more than once,
// once at the end; otherwise as given (the user is not added).
QStringList creationMembers(const QStringList &members, const QString &self);

// Who an invitation is for: the given users in their order without the user
// and without those the group lists already.
QStringList invitees(const QStringList &members, const QString &self, const QStringList &groupMembers);

// The given users in their order without those the group does not list (a
// reader who has left since is none to show).
QStringList listedMembers(const QStringList &users, const QStringList &groupMembers);

}  // namespace Xmpp
