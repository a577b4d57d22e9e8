#include "xmpp/e2e/smkeysstore.h"

#include "crypto/sm3.h"
#include "xmpp/e2e/e2elog.h"

#include <QDataStream>
#include <QIODevice>
#include <QMutexLocker>

#include <algorithm>

namespace {

const QChar kIdSeparator(0x1f);
constexpr int kCheckpointSpacing = 256;
constexpr quint32 kStateMagic = 0x74766b73;
constexpr quint8 kStateVersion = 1;

QString pairId(const QString &first, const QString &second)
{
    return first + kIdSeparator + second;
}

QString chainId(const QString &sender, const QString &receiver, int otkIndex)
{
    return pairId(sender, receiver) + kIdSeparator + QString::number(otkIndex);
}

// The three agreements of a chain, in the order both sides compute them.
QByteArray chainRoot(const QByteArray &dhSigned, const QByteArray &dhIdentity,
                     const QByteArray &dhOneTime, const QByteArray &senderIdentity,
                     const QByteArray &receiverIdentity, const QByteArray &receiverSigned,
                     const QByteArray &receiverOneTime)
{
    if (dhSigned.isEmpty() || dhIdentity.isEmpty() || dhOneTime.isEmpty())
        return QByteArray();
    return hkdfSm3(dhSigned + dhIdentity + dhOneTime, QByteArray(),
                   "tvx message chain" + senderIdentity + receiverIdentity + receiverSigned
                       + receiverOneTime,
                   kSm3DigestSize);
}

bool isSharedChain(const QString &chainIdText)
{
    const QStringList parts = chainIdText.split(kIdSeparator);
    return parts.size() == 3 && parts.at(0) == parts.at(1);
}

}  // namespace

void SMKeysStore::ensureCreated() { instance(); }

SMKeysStore *SMKeysStore::instance()
{
    static SMKeysStore store;
    return &store;
}

SMKeysStore::SMKeysStore() = default;

void SMKeysStore::clear()
{
    QMutexLocker lock(&m_mutex);
    m_private.clear();
    m_friends.clear();
    m_pending.clear();
    m_headKeys.clear();
    m_chainRoots.clear();
    m_checkpoints.clear();
    m_cursors.clear();
    m_sendCounts.clear();
    m_windows.clear();
    m_sink = nullptr;
}

bool SMKeysStore::contains(const QString &name, Table table) const
{
    QMutexLocker lock(&m_mutex);
    return table == Table::Private ? !m_private.value(name).identity.isNull()
                                   : !m_friends.value(name).identityKey.isEmpty();
}

void SMKeysStore::addQueryPending(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_pending.removeAll(name);
    m_pending.append(name);
}

void SMKeysStore::clearQueryPending(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_pending.removeAll(name);
}

bool SMKeysStore::isQueryPending(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_pending.contains(name);
}

void SMKeysStore::clearAllQueryPending()
{
    QMutexLocker lock(&m_mutex);
    m_pending.clear();
}

bool SMKeysStore::setIdentityPublicKey(const QString &peer, const QByteArray &key)
{
    if (!sm2IsValidPublicKey(key)) {
        E2E_WARNING(QStringLiteral("identity key of %1 refused, length %2").arg(peer).arg(key.size()));
        return false;
    }
    bool changed = false;
    {
        QMutexLocker lock(&m_mutex);
        FriendKeys &keys = m_friends[peer];
        if (keys.identityKey.isEmpty()) {
            keys.identityKey = key;
            verifyWaitingSignedKey(peer, keys);
            persist();
        } else if (keys.identityKey != key && keys.changedIdentityKey != key) {
            keys.changedIdentityKey = key;
            changed = true;
        }
    }
    if (changed) {
        E2E_WARNING(QStringLiteral("identity key of %1 changed; the new key is kept apart").arg(peer));
        emit peerIdentityChanged(peer);
    }
    return true;
}

bool SMKeysStore::setSignedPublicKey(const QString &peer, const QByteArray &publishedKey)
{
    QMutexLocker lock(&m_mutex);
    FriendKeys &keys = m_friends[peer];
    if (keys.identityKey.isEmpty()) {
        keys.unverifiedSignedKey = publishedKey;
        return true;
    }
    const QByteArray point = verifiedSignedPreKey(keys.identityKey, publishedKey);
    if (point.isEmpty()) {
        E2E_WARNING(QStringLiteral("signed pre-key of %1 refused: signature does not verify").arg(peer));
        return false;
    }
    if (keys.signedPreKey != point) {
        keys.signedPreKey = point;
        forgetDerivedKeys();
    }
    return true;
}

void SMKeysStore::verifyWaitingSignedKey(const QString &peer, FriendKeys &keys)
{
    if (keys.unverifiedSignedKey.isEmpty())
        return;
    const QByteArray point = verifiedSignedPreKey(keys.identityKey, keys.unverifiedSignedKey);
    keys.unverifiedSignedKey.clear();
    if (point.isEmpty()) {
        E2E_WARNING(QStringLiteral("signed pre-key of %1 refused: signature does not verify").arg(peer));
        return;
    }
    keys.signedPreKey = point;
    forgetDerivedKeys();
}

bool SMKeysStore::setOneTimePublicKey(const QString &peer, int position, const QByteArray &key)
{
    if (position < 0 || !sm2IsValidPublicKey(key)) {
        E2E_WARNING(QStringLiteral("one-time key %1 of %2 refused").arg(position).arg(peer));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    FriendKeys &keys = m_friends[peer];
    if (keys.oneTimeKeys.value(position) != key) {
        keys.oneTimeKeys.insert(position, key);
        forgetDerivedKeys();
    }
    return true;
}

bool SMKeysStore::setPublicKeyBundle(const QString &peer, const QByteArray &identityKey,
                                     const QByteArray &publishedSignedKey,
                                     const QMap<int, QByteArray> &oneTimeKeys)
{
    bool sound = sm2IsValidPublicKey(identityKey);
    const QByteArray point = sound ? verifiedSignedPreKey(identityKey, publishedSignedKey) : QByteArray();
    sound = sound && !point.isEmpty();
    for (auto it = oneTimeKeys.cbegin(); sound && it != oneTimeKeys.cend(); ++it)
        sound = it.key() >= 0 && sm2IsValidPublicKey(it.value());
    if (!sound) {
        E2E_WARNING(QStringLiteral("key bundle of %1 refused; the stored keys stay").arg(peer));
        return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        const FriendKeys &current = m_friends.value(peer);
        if (!current.identityKey.isEmpty() && current.identityKey != identityKey) {
            lock.unlock();
            // Keys signed by an identity not yet accepted are not used.
            setIdentityPublicKey(peer, identityKey);
            return false;
        }
        FriendKeys &keys = m_friends[peer];
        keys.identityKey = identityKey;
        keys.signedPreKey = point;
        keys.unverifiedSignedKey.clear();
        keys.oneTimeKeys = oneTimeKeys;
        forgetDerivedKeys();
        persist();
    }
    return true;
}

bool SMKeysStore::setUserIdentityKeyPair(const QString &name, const QByteArray &privateKey,
                                         const QByteArray &publicKey)
{
    if (privateKey.size() != kSm2PrivateKeySize || !sm2IsValidPublicKey(publicKey)) {
        E2E_WARNING(QStringLiteral("identity key pair of %1 refused").arg(name));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_private[name].identity = Sm2KeyPair{privateKey, publicKey};
    forgetDerivedKeys();
    return true;
}

bool SMKeysStore::setUserSignedKeyPair(const QString &name, const QByteArray &privateKey,
                                       const QByteArray &publishedPublicKey)
{
    const QByteArray point = publishedPublicKey.left(kSm2PublicKeySize);
    if (privateKey.size() != kSm2PrivateKeySize || !sm2IsValidPublicKey(point)) {
        E2E_WARNING(QStringLiteral("signed key pair of %1 refused").arg(name));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_private[name].signedPreKey = Sm2KeyPair{privateKey, point};
    forgetDerivedKeys();
    return true;
}

bool SMKeysStore::setUserOneTimeKeyPair(const QString &name, int index, const QByteArray &privateKey,
                                        const QByteArray &publicKey)
{
    if (index < 0 || privateKey.size() != kSm2PrivateKeySize || !sm2IsValidPublicKey(publicKey)) {
        E2E_WARNING(QStringLiteral("one-time key pair %1 of %2 refused").arg(index).arg(name));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_private[name].oneTimeKeys.insert(index, Sm2KeyPair{privateKey, publicKey});
    forgetDerivedKeys();
    return true;
}

bool SMKeysStore::setPrivateKeyBundle(const QString &name, const PrivateKeyBundle &bundle)
{
    const auto sound = [](const Sm2KeyPair &pair) {
        return pair.privateKey.size() == kSm2PrivateKeySize && sm2IsValidPublicKey(pair.publicKey);
    };
    bool complete = sound(bundle.identity) && sound(bundle.signedPreKey);
    for (auto it = bundle.oneTimeKeys.cbegin(); complete && it != bundle.oneTimeKeys.cend(); ++it)
        complete = it.key() >= 0 && sound(it.value());
    if (!complete) {
        E2E_WARNING(QStringLiteral("private key bundle of %1 refused").arg(name));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_private.insert(name, bundle);
    forgetDerivedKeys();
    return true;
}

bool SMKeysStore::hasChangedIdentityKey(const QString &peer) const
{
    QMutexLocker lock(&m_mutex);
    return !m_friends.value(peer).changedIdentityKey.isEmpty();
}

void SMKeysStore::acceptChangedIdentityKey(const QString &peer)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_friends.find(peer);
    if (it == m_friends.end() || it->changedIdentityKey.isEmpty())
        return;
    // The old signed and one-time keys belong to the old identity: the
    // bundle is fetched again.
    FriendKeys accepted;
    accepted.identityKey = it->changedIdentityKey;
    *it = accepted;
    forgetDerivedKeys();
    persist();
}

bool SMKeysStore::publicKeysOf(const QString &name, PublicKeyBundle *keys) const
{
    const auto own = m_private.constFind(name);
    if (own != m_private.constEnd()) {
        *keys = own->publicBundle();
    } else {
        const auto peer = m_friends.constFind(name);
        if (peer == m_friends.constEnd())
            return false;
        keys->identityKey = peer->identityKey;
        keys->signedPreKey = peer->signedPreKey;
        keys->oneTimeKeys = peer->oneTimeKeys;
    }
    return !keys->identityKey.isEmpty();
}

QByteArray SMKeysStore::headKey(const QString &self, const QString &other)
{
    QMutexLocker lock(&m_mutex);
    const QString id = pairId(self, other);
    const auto cached = m_headKeys.constFind(id);
    if (cached != m_headKeys.constEnd())
        return *cached;
    const Sm2KeyPair own = m_private.value(self).identity;
    PublicKeyBundle peer;
    if (own.isNull() || !publicKeysOf(other, &peer))
        return QByteArray();
    const QByteArray shared = sm2Agree(own, peer.identityKey);
    const QByteArray low = std::min(own.publicKey, peer.identityKey);
    const QByteArray high = std::max(own.publicKey, peer.identityKey);
    const QByteArray key =
        shared.isEmpty() ? QByteArray() : hkdfSm3(shared, QByteArray(), "tvx head key" + low + high, 32);
    if (!key.isEmpty())
        m_headKeys.insert(id, key);
    return key;
}

bool SMKeysStore::sendingChain(const QString &self, const QString &other, int otkIndex, Chain *chain)
{
    QMutexLocker lock(&m_mutex);
    const Sm2KeyPair own = m_private.value(self).identity;
    PublicKeyBundle peer;
    if (own.isNull() || !publicKeysOf(other, &peer) || peer.signedPreKey.isEmpty())
        return false;
    if (otkIndex < 0) {
        for (auto it = peer.oneTimeKeys.cbegin(); it != peer.oneTimeKeys.cend(); ++it) {
            if (m_sendCounts.value(chainId(self, other, it.key())) < kMaxRatchetCount) {
                otkIndex = it.key();
                break;
            }
        }
    }
    const QByteArray oneTime = peer.oneTimeKeys.value(otkIndex);
    if (oneTime.isEmpty())
        return false;
    chain->id = chainId(self, other, otkIndex);
    chain->rootKey = m_chainRoots.value(chain->id);
    if (chain->rootKey.isEmpty()) {
        chain->rootKey = chainRoot(sm2Agree(own, peer.signedPreKey), sm2Agree(own, peer.identityKey),
                                   sm2Agree(own, oneTime), own.publicKey, peer.identityKey,
                                   peer.signedPreKey, oneTime);
        m_chainRoots.insert(chain->id, chain->rootKey);
    }
    chain->senderIdentityKey = own.publicKey;
    chain->receiverIdentityKey = peer.identityKey;
    chain->signer = own;
    chain->otkIndex = otkIndex;
    return !chain->rootKey.isEmpty();
}

bool SMKeysStore::receivingChain(const QString &self, const QString &other, int otkIndex, Chain *chain)
{
    QMutexLocker lock(&m_mutex);
    const auto own = m_private.constFind(self);
    PublicKeyBundle sender;
    if (own == m_private.constEnd() || own->identity.isNull() || own->signedPreKey.isNull()
        || !publicKeysOf(other, &sender))
        return false;
    const Sm2KeyPair oneTime = own->oneTimeKeys.value(otkIndex);
    if (oneTime.isNull())
        return false;
    chain->id = chainId(other, self, otkIndex);
    chain->rootKey = m_chainRoots.value(chain->id);
    if (chain->rootKey.isEmpty()) {
        chain->rootKey = chainRoot(sm2Agree(own->signedPreKey, sender.identityKey),
                                   sm2Agree(own->identity, sender.identityKey),
                                   sm2Agree(oneTime, sender.identityKey), sender.identityKey,
                                   own->identity.publicKey, own->signedPreKey.publicKey,
                                   oneTime.publicKey);
        m_chainRoots.insert(chain->id, chain->rootKey);
    }
    chain->senderIdentityKey = sender.identityKey;
    chain->receiverIdentityKey = own->identity.publicKey;
    chain->signer = Sm2KeyPair();
    chain->otkIndex = otkIndex;
    return !chain->rootKey.isEmpty();
}

QByteArray SMKeysStore::chainMessageKey(const Chain &chain, int ratchetCount)
{
    if (ratchetCount < 0 || ratchetCount >= kMaxRatchetCount || chain.rootKey.isEmpty())
        return QByteArray();
    QMutexLocker lock(&m_mutex);
    QMap<int, QByteArray> &checkpoints = m_checkpoints[chain.id];
    if (checkpoints.value(0) != chain.rootKey) {
        checkpoints.clear();
        checkpoints.insert(0, chain.rootKey);
        m_cursors.remove(chain.id);
    }
    auto start = checkpoints.upperBound(ratchetCount);
    --start;
    int step = start.key();
    QByteArray chainKey = start.value();
    // Messages mostly come in order: go on from the last step when it is nearer.
    const auto cursor = m_cursors.constFind(chain.id);
    if (cursor != m_cursors.constEnd() && cursor->first <= ratchetCount && cursor->first > step) {
        step = cursor->first;
        chainKey = cursor->second;
    }
    for (; step < ratchetCount && !chainKey.isEmpty(); ++step) {
        chainKey = hmacSm3(chainKey, QByteArray(1, '\x02'));
        if ((step + 1) % kCheckpointSpacing == 0)
            checkpoints.insert(step + 1, chainKey);
    }
    if (chainKey.isEmpty())
        return QByteArray();
    m_cursors.insert(chain.id, qMakePair(ratchetCount, chainKey));
    return hmacSm3(chainKey, QByteArray(1, '\x01'));
}

int SMKeysStore::reserveSendCount(const QString &chainIdText)
{
    QMutexLocker lock(&m_mutex);
    int &next = m_sendCounts[chainIdText];
    if (next >= kMaxRatchetCount)
        return -1;
    const int reserved = next++;
    persist();
    return reserved;
}

void SMKeysStore::noteSentStep(const QString &chainIdText, int ratchetCount)
{
    if (ratchetCount < 0 || ratchetCount >= kMaxRatchetCount)
        return;
    QMutexLocker lock(&m_mutex);
    int &next = m_sendCounts[chainIdText];
    if (next > ratchetCount)
        return;
    next = ratchetCount + 1;
    persist();
}

bool SMKeysStore::isFreshReceived(const QString &chainIdText, int ratchetCount,
                                  const QByteArray &messageMF) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_windows.constFind(chainIdText);
    return it == m_windows.constEnd() ? ratchetCount >= 0 : it->isFresh(ratchetCount, messageMF);
}

bool SMKeysStore::markReceived(const QString &chainIdText, int ratchetCount, const QByteArray &messageMF)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_windows.find(chainIdText);
    if (it == m_windows.end())
        it = m_windows.insert(chainIdText, E2EReceiveWindow(isSharedChain(chainIdText)));
    if (!it->mark(ratchetCount, messageMF))
        return false;
    persist();
    return true;
}

// Every key change may touch any pair or chain: derive again on demand.
void SMKeysStore::forgetDerivedKeys()
{
    m_headKeys.clear();
    m_chainRoots.clear();
}

QByteArray SMKeysStore::saveState() const
{
    QMutexLocker lock(&m_mutex);
    return saveStateLocked();
}

QByteArray SMKeysStore::saveStateLocked() const
{
    QHash<QString, QByteArray> identities;
    for (auto it = m_friends.cbegin(); it != m_friends.cend(); ++it) {
        if (!it->identityKey.isEmpty())
            identities.insert(it.key(), it->identityKey);
    }
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << kStateMagic << kStateVersion << m_sendCounts << m_windows << identities;
    return state;
}

bool SMKeysStore::restoreState(const QByteArray &state)
{
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 magic = 0;
    quint8 version = 0;
    QHash<QString, int> sendCounts;
    QHash<QString, E2EReceiveWindow> windows;
    QHash<QString, QByteArray> identities;
    in >> magic >> version;
    if (magic != kStateMagic || version != kStateVersion)
        return false;
    in >> sendCounts >> windows >> identities;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    QStringList changedPeers;
    {
        QMutexLocker lock(&m_mutex);
        m_sendCounts = sendCounts;
        m_windows = windows;
        for (auto it = identities.cbegin(); it != identities.cend(); ++it) {
            FriendKeys &keys = m_friends[it.key()];
            if (!keys.identityKey.isEmpty() && keys.identityKey != it.value()) {
                // The key remembered from before wins; the newer one waits.
                keys = FriendKeys{it.value(), keys.identityKey, {}, {}, {}};
                changedPeers.append(it.key());
            } else {
                keys.identityKey = it.value();
            }
        }
        forgetDerivedKeys();
    }
    for (const QString &peer : qAsConst(changedPeers))
        emit peerIdentityChanged(peer);
    return true;
}

void SMKeysStore::setStateSink(std::function<void(const QByteArray &)> sink)
{
    QMutexLocker lock(&m_mutex);
    m_sink = std::move(sink);
}

void SMKeysStore::persist() const
{
    if (m_sink)
        m_sink(saveStateLocked());
}
