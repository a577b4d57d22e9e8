/*
 * Seeds the server with one fresh bundle record per peer, asks for each through the session
 * manager, then waits until the manager holds them all.
 */
#include "peer_key_bundles.h"

#include "key_bundle_records.h"
#include "session_fixture.h"

#include <QJsonObject>

#include <algorithm>

bool learnPeerKeyBundles(DevServer &server, const QStringList &peers)
{
    QJsonObject bundles;
    for (const QString &peer : peers)
        bundles.insert(peer, QString::fromLatin1(privateBundleRecord().toHex()));
    if (!server.seed({{"key_bundles", bundles}}))
        return false;
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    for (const QString &peer : peers)
        manager->queryPeerKeyBundle(peer);
    // An empty peer list passes here, since all_of holds for no elements.
    return waitUntil(
        [&] {
            return std::all_of(peers.cbegin(), peers.cend(),
                               [&](const QString &peer) { return manager->hasPeerKeyBundle(peer); });
        },
        20000);
}
