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

}  // namespace Xmpp
