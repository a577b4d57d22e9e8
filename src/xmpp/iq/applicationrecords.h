#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace Xmpp {

// The join applications the server lists for the user, as the manager's
// four tables hold them.
struct ApplicationRecords
{
    // Applications the user sent (direction not "from"): group -> requester -> reason.
    QMap<QString, QMap<QString, QString>> sent;
    // Applications to groups the user manages, for groups known locally.
    QMap<QString, QMap<QString, QString>> received;
    QMap<QString, int> receivedCounts;
    // Per group the received ones in answer order, each requester -> reason.
    QMap<QString, QList<QMap<QString, QString>>> receivedLists;
    // The groups of the sent ones, with the description the server gave.
    QMap<QString, QJsonObject> sentGroups;
};

// Reads the server's JSON list of records ({mucroomname, requester, reason,
// direction, description}). A record whose group or requester has not the
// id form is skipped with a log line: those ids address later requests.
// isKnownGroup tells whether the peer store holds a group.
ApplicationRecords readApplicationRecords(const QByteArray &json,
                                          const std::function<bool(const QString &)> &isKnownGroup);

}  // namespace Xmpp
