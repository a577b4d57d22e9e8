#pragma once

#include <QString>
#include <QVector>

class PublicMucGetResponse;
class PublicUserGetResponse;

namespace Xmpp {

class Peer;

// The users of a directory answer as new objects the caller owns, in answer
// order; persist off for a page the screen only shows.
QVector<Peer *> directoryUsers(const PublicUserGetResponse &response, bool persist);

// The groups of a directory answer as new public groups the caller owns.
// A group the user is a member of lists the user once, after the held
// group's members when the record lists none; each group's owner is stored
// in the peer store (a held owner is filled in place).
QVector<Peer *> directoryGroups(const PublicMucGetResponse &response, bool persist, const QString &self);

}  // namespace Xmpp
