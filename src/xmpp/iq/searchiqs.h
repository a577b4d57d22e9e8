#pragma once

#include "xmpp/iq/xmppiq.h"

#include <QVector>

namespace Xmpp {

class Peer;

// The user search by a key. Reading the answer stores the users found in
// the peer store; the list holds the store's objects, which stay the
// store's.
class UsersSearchIq : public ProtoBufBaseIQ
{
public:
    explicit UsersSearchIq(const QString &key);

    QString key() const { return m_key; }
    QVector<Peer *> peers() const { return m_peers; }

protected:
    void parseElementFromChild(const QDomElement &element) override;

private:
    QString m_key;
    QVector<Peer *> m_peers;
};

// The group search by a key. Reading the answer lists new groups, which
// the receiver frees, after any peers the sender seeded the list with.
class GroupsSearchIq : public ProtoBufBaseIQ
{
public:
    explicit GroupsSearchIq(const QString &key);

    QString key() const { return m_key; }
    QVector<Peer *> peers() const { return m_peers; }
    void setFoundPeers(const QVector<Peer *> &peers) { m_peers = peers; }
    // The answer had return code 0 and at least one group.
    bool found() const { return m_found; }

protected:
    void parseElementFromChild(const QDomElement &element) override;

private:
    QString m_key;
    QVector<Peer *> m_peers;
    bool m_found = false;
};

}  // namespace Xmpp
