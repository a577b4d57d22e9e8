/*
 * Holds the account's private keys and the peers' public keys, and derives pair keys, chain roots
 * and step keys from them on demand. Public keys are checked before use, and a peer's first
 * identity key is pinned: a different one waits until it is accepted. Changed key material empties
 * the caches of derived keys, while send counts and receive windows live on under chain ids that
 * contain a digest of the root. One mutex guards the tables; the helpers that don't take it rely
 * on their caller holding it. Changes to counts, windows and pinned identities go through persist.
 */
#include "xmpp/e2e/smkeysstore.h"

#include "core/log_text.h"
#include "crypto/sm3.h"
#include "xmpp/e2e/e2eencoding.h"
#include "xmpp/e2e/e2elog.h"

#include <QDataStream>
#include <QIODevice>
#include <QMutexLocker>

#include <algorithm>

namespace {

// A control character joins the parts of an id, and chainInvolves splits at it again, so it must
// not occur in a name.
const QChar kIdSeparator(0x1f);
// Finding a step from a checkpoint takes at most 255 hashes. A chain of 262144 steps needs no more
// than 1024 checkpoints, counting step 0.
constexpr int kCheckpointSpacing = 256;

QString pairId(const QString &first, const QString &second)
{
    return first + kIdSeparator + second;
}

// The order of the names gives the direction: what one party sends and what it receives are
// different chains, even on the same one-time key index.
QString chainId(const QString &sender, const QString &receiver, int otkIndex)
{
    return pairId(sender, receiver) + kIdSeparator + QString::number(otkIndex);
}

// The root before names entered its info, kept to read stored messages.
SecretBytes legacyChainRoot(const SecretBytes &agreements, const QByteArray &senderIdentity,
                           const PublicKeyBundle &receiver, const QByteArray &receiverOneTime)
{
    return hkdfSm3(agreements, QByteArray(),
                   "tvx message chain" + senderIdentity + receiver.identityKey
                       + receiver.signedPreKey + receiverOneTime,
                   kSm3DigestSize);
}

// Both names enter the root: a chain is that of two named parties, not of
// whoever publishes their keys.
SecretBytes namedChainRoot(const SecretBytes &agreements, const QString &sender,
                          const QString &receiver, const QByteArray &senderIdentity,
                          const PublicKeyBundle &receiverKeys, const QByteArray &receiverOneTime)
{
    // The length in front of each name fixes where it ends; without it the names "ab" and "c"
    // would enter the root exactly as "a" and "bc" do. Both parties must build this text from the
    // same names and keys in the same order, or their roots differ.
    return hkdfSm3(agreements, QByteArray(),
                   "tvx message chain 2" + lengthPrefixed(sender) + lengthPrefixed(receiver)
                       + senderIdentity + receiverKeys.identityKey + receiverKeys.signedPreKey
                       + receiverOneTime,
                   kSm3DigestSize);
}

// Who a chain's messages are between, in one digest for their bindings.
QByteArray partiesDigest(const SMKeysStore::Chain &chain)
{
    return sm3Hash("tvx chain parties" + lengthPrefixed(chain.senderName) + lengthPrefixed(chain.receiverName)
                   + lengthPrefixed(chain.senderIdentityKey) + lengthPrefixed(chain.receiverIdentityKey)
                   + lengthPrefixed(chain.member) + lengthPrefixed(chain.memberIdentityKey));
}

// The id ends in 8 bytes of the root's digest, as 16 hex digits. New keys therefore give a new id,
// and with it a send count and a window that start afresh, even when names and index are the same.
// A one-to-one chain leaves the member part empty.
QString namedChainId(const QString &legacyId, const QString &member, const SecretBytes &root)
{
    return legacyId + kIdSeparator + member + kIdSeparator
        + QString::fromLatin1(sm3Hash(root).left(8).toHex());
}

// The name an account's keys are kept under: its user name, whether the
// caller gives that or the bare address (user@domain), which the chains are
// named by and which stored states hold. A group's id has no domain.
QString keyOwner(const QString &name)
{
    const int at = name.indexOf(QLatin1Char('@'));
    return at < 0 ? name : name.left(at);
}

// The parties of a chain id (sender, receiver).
bool chainInvolves(const QString &chainIdText, const QString &name)
{
    // Sender and receiver are the first two parts both of a plain chain id and of one extended by
    // namedChainId, so either form can be tested here. The member part is not compared.
    const QStringList parts = chainIdText.split(kIdSeparator);
    const QString owner = keyOwner(name);
    return parts.size() >= 2 && (keyOwner(parts.at(0)) == owner || keyOwner(parts.at(1)) == owner);
}

// Both ends of a chain under one name: a group's chain (under its group id,
// written by a member), or the account's own chat (under its address, which
// has an "@": its own keys on both ends, no member).
bool isGroupChain(const QString &self, const QString &other)
{
    return self == other && !self.contains(QLatin1Char('@'));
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
    m_identityOwners.clear();
    m_memberRoots.clear();
    // Dropping the sink along with the tables means that nothing is written for the emptied store.
    // Saving starts again only after another setStateSink.
    m_sink = nullptr;
}

bool SMKeysStore::contains(const QString &name, Table table) const
{
    QMutexLocker lock(&m_mutex);
    const QString owner = keyOwner(name);
    const auto own = m_private.constFind(owner);
    // An own entry counts only once both long-term pairs are there, because receivingChain needs
    // both. For a friend the pinned identity key is enough, so true does not promise a signed or
    // one-time key.
    return table == Table::Private
        ? own != m_private.constEnd() && !own->identity.isNull() && !own->signedPreKey.isNull()
        : !m_friends.value(owner).identityKey.isEmpty();
}

void SMKeysStore::addQueryPending(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    // Removing first keeps a name in the list once and moves it to the end. Names are compared as
    // given here, without keyOwner, so adding, asking and clearing must use the same form.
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

// Pins the first identity key seen for a peer. A different key later is only set beside the pinned
// one, and the result is still true; false means the key is invalid or belongs to another name.
// The signal is emitted after the lock is released, so that a directly connected slot can call
// methods that take it.
bool SMKeysStore::setIdentityPublicKey(const QString &peerName, const QByteArray &key)
{
    const QString peer = keyOwner(peerName);
    if (!sm2IsValidPublicKey(key)) {
        E2E_WARNING(QStringLiteral("identity key of %1 refused, length %2").arg(Logs::peerText(peer)).arg(key.size()));
        return false;
    }
    bool changed = false;
    QString owner;
    {
        QMutexLocker lock(&m_mutex);
        // One identity key may stand for one name only, so a key already held by another friend or
        // by an own or group pair is refused.
        owner = namePinning(key);
        if (owner.isEmpty() || owner == peer) {
            owner.clear();
            FriendKeys &keys = m_friends[peer];
            if (keys.identityKey.isEmpty()) {
                keys.identityKey = key;
                m_identityOwners.insert(key, peer);
                verifyWaitingSignedKey(peer, keys);
                persist();
            } else if (keys.identityKey != key && keys.changedIdentityKey != key) {
                // Only the newest unaccepted key waits. With A pinned and B waiting, the arrival
                // of C frees B's entry in the owner table and puts C in its place; A stays pinned
                // throughout.
                m_identityOwners.remove(keys.changedIdentityKey);
                keys.changedIdentityKey = key;
                m_identityOwners.insert(key, peer);
                changed = true;
            }
        }
    }
    if (!owner.isEmpty()) {
        E2E_WARNING(QStringLiteral("identity key of %1 refused: it is pinned under %2").arg(Logs::peerText(peer), Logs::peerText(owner)));
        return false;
    }
    if (changed) {
        E2E_WARNING(QStringLiteral("identity key of %1 changed; the new key is kept apart").arg(Logs::peerText(peer)));
        // Named as the caller named it.
        emit peerIdentityChanged(peerName);
    }
    return true;
}

bool SMKeysStore::setSignedPublicKey(const QString &peerName, const QByteArray &publishedKey)
{
    const QString peer = keyOwner(peerName);
    QMutexLocker lock(&m_mutex);
    FriendKeys &keys = m_friends[peer];
    // The signature can't be checked before the identity key is known. The key is put aside until
    // verifyWaitingSignedKey looks at it, so true here doesn't mean that it verified.
    if (keys.identityKey.isEmpty()) {
        keys.unverifiedSignedKey = publishedKey;
        return true;
    }
    const QByteArray point = verifiedSignedPreKey(keys.identityKey, publishedKey);
    if (point.isEmpty()) {
        E2E_WARNING(QStringLiteral("signed pre-key of %1 refused: signature does not verify").arg(Logs::peerText(peer)));
        return false;
    }
    // Receiving the same key again leaves the caches alone, which saves deriving every chain anew
    // after a repeated fetch.
    if (keys.signedPreKey != point) {
        keys.signedPreKey = point;
        forgetDerivedKeys();
    }
    return true;
}

// Caller holds the lock and has just set the identity key. The waiting key is cleared whatever the
// outcome, so it is tried once and never against a later identity.
void SMKeysStore::verifyWaitingSignedKey(const QString &peer, FriendKeys &keys)
{
    if (keys.unverifiedSignedKey.isEmpty())
        return;
    const QByteArray point = verifiedSignedPreKey(keys.identityKey, keys.unverifiedSignedKey);
    keys.unverifiedSignedKey.clear();
    if (point.isEmpty()) {
        E2E_WARNING(QStringLiteral("signed pre-key of %1 refused: signature does not verify").arg(Logs::peerText(peer)));
        return;
    }
    keys.signedPreKey = point;
    forgetDerivedKeys();
}

bool SMKeysStore::setOneTimePublicKey(const QString &peerName, int position, const QByteArray &key)
{
    const QString peer = keyOwner(peerName);
    if (position < 0 || !sm2IsValidPublicKey(key)) {
        E2E_WARNING(QStringLiteral("one-time key %1 of %2 refused").arg(position).arg(Logs::peerText(peer)));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    FriendKeys &keys = m_friends[peer];
    // An unknown position reads as an empty array, which differs from a valid key, so one test
    // covers both a new and a replaced key.
    if (keys.oneTimeKeys.value(position) != key) {
        keys.oneTimeKeys.insert(position, key);
        forgetDerivedKeys();
    }
    return true;
}

// Takes a whole bundle or leaves the stored keys as they are. The signature and point checks need
// no shared state and run before the lock is taken; the pin is checked under the same lock that
// covers the update, so no other thread can pin the key in between.
bool SMKeysStore::setPublicKeyBundle(const QString &peerName, const QByteArray &identityKey,
                                     const QByteArray &publishedSignedKey,
                                     const QMap<int, QByteArray> &oneTimeKeys)
{
    const QString peer = keyOwner(peerName);
    bool sound = sm2IsValidPublicKey(identityKey);
    const QByteArray point = sound ? verifiedSignedPreKey(identityKey, publishedSignedKey) : QByteArray();
    sound = sound && !point.isEmpty();
    // An empty map passes: such a bundle pins the identity and stores the signed key, but
    // sendingChain finds no chain on it until one-time keys arrive.
    for (auto it = oneTimeKeys.cbegin(); sound && it != oneTimeKeys.cend(); ++it)
        sound = it.key() >= 0 && sm2IsValidPublicKey(it.value());
    if (!sound) {
        E2E_WARNING(QStringLiteral("key bundle of %1 refused; the stored keys stay").arg(Logs::peerText(peer)));
        return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        const QString owner = namePinning(identityKey);
        if (!owner.isEmpty() && owner != peer) {
            lock.unlock();
            E2E_WARNING(QStringLiteral("key bundle of %1 refused: its identity key is pinned under %2")
                            .arg(Logs::peerText(peer), Logs::peerText(owner)));
            return false;
        }
        const FriendKeys &current = m_friends.value(peer);
        if (!current.identityKey.isEmpty() && current.identityKey != identityKey) {
            // setIdentityPublicKey takes the lock itself, so it is released first. That call
            // records the new identity as waiting and emits the signal; the rest of the bundle is
            // dropped and must be offered again after acceptance.
            lock.unlock();
            // Keys signed by an identity not yet accepted are not used.
            setIdentityPublicKey(peerName, identityKey);
            return false;
        }
        FriendKeys &keys = m_friends[peer];
        keys.identityKey = identityKey;
        m_identityOwners.insert(identityKey, peer);
        keys.signedPreKey = point;
        keys.unverifiedSignedKey.clear();
        // The map replaces the old one, so keys that are no longer in the bundle disappear.
        // setOneTimePublicKey, by contrast, changes a single position.
        keys.oneTimeKeys = oneTimeKeys;
        forgetDerivedKeys();
        persist();
    }
    return true;
}

bool SMKeysStore::setUserIdentityKeyPair(const QString &ownerName, const SecretBytes &privateKey,
                                         const QByteArray &publicKey)
{
    const QString name = keyOwner(ownerName);
    // The scalar must belong to the point: a pair that does not match would
    // sign and agree under a key nobody published.
    if (!sm2IsValidKeyPair(Sm2KeyPair{privateKey, publicKey})) {
        E2E_WARNING(QStringLiteral("identity key pair of %1 refused").arg(Logs::peerText(name)));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_private[name].identity = Sm2KeyPair{privateKey, publicKey};
    forgetDerivedKeys();
    return true;
}

bool SMKeysStore::setUserSignedKeyPair(const QString &ownerName, const SecretBytes &privateKey,
                                       const QByteArray &publishedPublicKey)
{
    const QString name = keyOwner(ownerName);
    // Only the leading kSm2PublicKeySize bytes are the point that must match the scalar; what
    // follows them in the published form is not looked at here.
    const QByteArray point = publishedPublicKey.left(kSm2PublicKeySize);
    if (!sm2IsValidKeyPair(Sm2KeyPair{privateKey, point})) {
        E2E_WARNING(QStringLiteral("signed key pair of %1 refused").arg(Logs::peerText(name)));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_private[name].signedPreKey = Sm2KeyPair{privateKey, point};
    forgetDerivedKeys();
    return true;
}

bool SMKeysStore::setUserOneTimeKeyPair(const QString &ownerName, int index, const SecretBytes &privateKey,
                                        const QByteArray &publicKey)
{
    const QString name = keyOwner(ownerName);
    if (index < 0 || !sm2IsValidKeyPair(Sm2KeyPair{privateKey, publicKey})) {
        E2E_WARNING(QStringLiteral("one-time key pair %1 of %2 refused").arg(index).arg(Logs::peerText(name)));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_private[name].oneTimeKeys.insert(index, Sm2KeyPair{privateKey, publicKey});
    forgetDerivedKeys();
    return true;
}

bool SMKeysStore::setPrivateKeyBundle(const QString &ownerName, const PrivateKeyBundle &bundle)
{
    const QString name = keyOwner(ownerName);
    const auto sound = [](const Sm2KeyPair &pair) { return sm2IsValidKeyPair(pair); };
    // The whole bundle is checked before the old one is replaced, so one bad pair or a negative
    // index leaves the stored pairs untouched. On success, one-time pairs that the new bundle
    // lacks are gone.
    bool complete = sound(bundle.identity) && sound(bundle.signedPreKey);
    for (auto it = bundle.oneTimeKeys.cbegin(); complete && it != bundle.oneTimeKeys.cend(); ++it)
        complete = it.key() >= 0 && sound(it.value());
    if (!complete) {
        E2E_WARNING(QStringLiteral("private key bundle of %1 refused").arg(Logs::peerText(name)));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_private.insert(name, bundle);
    forgetDerivedKeys();
    return true;
}

bool SMKeysStore::hasChangedIdentityKey(const QString &peerName) const
{
    const QString peer = keyOwner(peerName);
    QMutexLocker lock(&m_mutex);
    return !m_friends.value(peer).changedIdentityKey.isEmpty();
}

void SMKeysStore::acceptChangedIdentityKey(const QString &peerName)
{
    const QString peer = keyOwner(peerName);
    QMutexLocker lock(&m_mutex);
    // find is used rather than the index operator so that asking about an unknown peer doesn't
    // create an empty entry.
    auto it = m_friends.find(peer);
    if (it == m_friends.end() || it->changedIdentityKey.isEmpty())
        return;
    // The old signed and one-time keys belong to the old identity: the
    // bundle is fetched again.
    FriendKeys accepted;
    accepted.identityKey = it->changedIdentityKey;
    // The old key gives up its claim to the name. The accepted key already has its entry in the
    // owner table from when it was set aside, so nothing needs inserting.
    m_identityOwners.remove(it->identityKey);
    *it = accepted;
    // A reinstalled peer starts its chains afresh: the old steps and windows
    // would refuse its new messages.
    for (auto count = m_sendCounts.begin(); count != m_sendCounts.end();)
        count = chainInvolves(count.key(), peer) ? m_sendCounts.erase(count) : std::next(count);
    // The ids are collected before the entries are erased, because afterwards the table can no
    // longer tell persist which windows have gone.
    QStringList droppedWindows;
    for (auto window = m_windows.begin(); window != m_windows.end();) {
        if (chainInvolves(window.key(), peer)) {
            droppedWindows.append(window.key());
            window = m_windows.erase(window);
        } else {
            ++window;
        }
    }
    forgetDerivedKeys();
    persist(droppedWindows);
}

// Caller holds the lock. An own or group bundle takes precedence over a friend's entry of the same
// name. True promises only an identity key: the signed key may still be empty, which is why
// sendingChain tests it separately. Ignore the output on false.
bool SMKeysStore::publicKeysOf(const QString &ownerName, PublicKeyBundle *keys) const
{
    const QString name = keyOwner(ownerName);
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

// Derives the symmetric key of two identities and caches it. When both names are the user's own,
// publicKeysOf finds the own bundle and the key is agreed with itself. The result is empty while a
// needed key is missing.
SecretBytes SMKeysStore::pairKey(const QString &self, const QString &other)
{
    QMutexLocker lock(&m_mutex);
    const QString id = pairId(self, other);
    const auto cached = m_headKeys.constFind(id);
    if (cached != m_headKeys.constEnd())
        return *cached;
    const auto ownBundle = m_private.constFind(keyOwner(self));
    PublicKeyBundle peer;
    if (ownBundle == m_private.constEnd() || ownBundle->identity.isNull() || !publicKeysOf(other, &peer))
        return SecretBytes();
    const Sm2KeyPair &own = ownBundle->identity;
    // Unchanged since the first release: headKey(user, user) keys the
    // stored databases. Names enter the ciphers derived from it instead.
    const SecretBytes shared = sm2Agree(own, peer.identityKey);
    // Sorting the two public keys makes the derivation independent of who asks: each party sees
    // itself as own, yet both put the same key first.
    const QByteArray low = std::min(own.publicKey, peer.identityKey);
    const QByteArray high = std::max(own.publicKey, peer.identityKey);
    const SecretBytes key =
        shared.isEmpty() ? SecretBytes() : hkdfSm3(shared, QByteArray(), "tvx head key" + low + high, 32);
    // A failure isn't cached, so a later call tries again.
    if (!key.isEmpty())
        m_headKeys.insert(id, key);
    return key;
}

// Gives the same chain under its old id and root, for messages stored under that scheme. On a
// member's chain the old root is empty, so chainKey refuses every step of the copy.
SMKeysStore::Chain SMKeysStore::Chain::legacy() const
{
    Chain old = *this;
    old.id = legacyId;
    old.rootKey = legacyRootKey;
    old.legacyRootKey.clear();
    return old;
}

// Caller holds the lock. Both roots come from the same three agreements,
// the costly part, which runs once per chain.
bool SMKeysStore::chainRoots(const QString &id, const SecretBytes &dhSigned,
                             const SecretBytes &dhIdentity, const SecretBytes &dhOneTime,
                             const PublicKeyBundle &receiver, const QByteArray &oneTime, Chain *chain)
{
    // The caller has already set the names and identity keys in chain, since the root and the
    // parties digest are computed from them.
    chain->legacyId = id;
    auto cached = m_chainRoots.constFind(id);
    if (cached == m_chainRoots.constEnd()) {
        // Callers pass empty agreements when they saw the id in the cache, and the lock they hold
        // keeps it there. On a miss, an empty one therefore means that an agreement failed.
        if (dhSigned.isEmpty() || dhIdentity.isEmpty() || dhOneTime.isEmpty())
            return false;
        // The order is signed pre-key, identity, one-time key on both sides. Swapping two of them
        // on one side would give that side a different root.
        SecretBytes agreements = dhSigned;
        agreements.append(dhIdentity).append(dhOneTime);
        CachedChain made;
        made.root = namedChainRoot(agreements, chain->senderName, chain->receiverName,
                                   chain->senderIdentityKey, receiver, oneTime);
        made.legacyRoot = legacyChainRoot(agreements, chain->senderIdentityKey, receiver, oneTime);
        if (made.root.isEmpty() || made.legacyRoot.isEmpty())
            return false;
        made.id = namedChainId(id, QString(), made.root);
        made.partiesDigest = partiesDigest(*chain);
        cached = m_chainRoots.insert(id, made);
    }
    chain->rootKey = cached->root;
    chain->legacyRootKey = cached->legacyRoot;
    chain->id = cached->id;
    chain->partiesDigest = cached->partiesDigest;
    return true;
}

// Caller holds the lock. A member's chain in a group: anybody holding the
// group's keys can derive it, so the member's signature is what proves the
// writer; the chain keeps each member's steps and windows apart.
void SMKeysStore::deriveMemberChain(const QString &member, const QByteArray &memberKey, Chain *chain)
{
    // The member and its key are set before partiesDigest runs, as the digest covers them. The
    // step starts from the group chain's root, so chainRoots must have filled the chain first.
    chain->member = member;
    chain->memberIdentityKey = memberKey;
    chain->legacyRootKey.clear();
    // The member's key is part of the cache id, so the same member with another identity key gets
    // a root of its own instead of the cached one.
    const QString cacheId = chain->legacyId + kIdSeparator + member + kIdSeparator
        + QString::fromLatin1(memberKey.toHex());
    auto cached = m_memberRoots.constFind(cacheId);
    if (cached == m_memberRoots.constEnd()) {
        CachedChain made;
        made.root = hkdfSm3(chain->rootKey, QByteArray(),
                            "tvx member chain" + lengthPrefixed(member) + lengthPrefixed(memberKey),
                            kSm3DigestSize);
        made.id = namedChainId(chain->legacyId, member, made.root);
        made.partiesDigest = partiesDigest(*chain);
        cached = m_memberRoots.insert(cacheId, made);
    }
    chain->rootKey = cached->root;
    chain->id = cached->id;
    chain->partiesDigest = cached->partiesDigest;
}

// Builds the chain on which self writes to other. With otkIndex 0 or above it takes that one-time
// key and doesn't look at the send count; with a negative index it picks the first key that still
// has steps left. On false, chain may hold the last one tried and must not be used.
bool SMKeysStore::sendingChain(const QString &self, const QString &other, int otkIndex,
                               Chain *chain, const QString &member)
{
    QMutexLocker lock(&m_mutex);
    // References into the table: a copy of a bundle copies every private key.
    const auto ownBundle = m_private.constFind(keyOwner(self));
    const auto writerBundle = m_private.constFind(keyOwner(member));
    // A lasting null pair gives the references below something to refer to when no bundle exists,
    // so the null tests can follow in one condition.
    static const Sm2KeyPair none;
    const Sm2KeyPair &own = ownBundle == m_private.constEnd() ? none : ownBundle->identity;
    PublicKeyBundle peer;
    const bool group = isGroupChain(self, other);
    const Sm2KeyPair &writer = group && writerBundle != m_private.constEnd() ? writerBundle->identity : none;
    // The member must be named exactly when the chain is a group's. A group message also needs the
    // writer's own pair, because it is to be signed with it.
    if (own.isNull() || !publicKeysOf(other, &peer) || peer.signedPreKey.isEmpty()
        || group != !member.isEmpty() || (group && writer.isNull()))
        return false;
    const auto chainOn = [&](int index) {
        const QByteArray oneTime = peer.oneTimeKeys.value(index);
        if (oneTime.isEmpty())
            return false;
        *chain = Chain();
        chain->senderName = self;
        chain->receiverName = other;
        chain->senderIdentityKey = own.publicKey;
        chain->receiverIdentityKey = peer.identityKey;
        chain->otkIndex = index;
        const QString id = chainId(self, other, index);
        // The three agreements are the expensive part, so they are skipped when the root is
        // cached.
        const bool cached = m_chainRoots.contains(id);
        if (!chainRoots(id, cached ? SecretBytes() : sm2Agree(own, peer.signedPreKey),
                        cached ? SecretBytes() : sm2Agree(own, peer.identityKey),
                        cached ? SecretBytes() : sm2Agree(own, oneTime), peer, oneTime, chain))
            return false;
        if (group) {
            deriveMemberChain(member, writer.publicKey, chain);
            chain->memberSigner = writer;
        }
        return true;
    };
    if (otkIndex >= 0)
        return chainOn(otkIndex);
    // The lowest one-time key whose chain (ours, in a group) is not used up.
    for (auto it = peer.oneTimeKeys.cbegin(); it != peer.oneTimeKeys.cend(); ++it) {
        // The count is kept under an id that depends on the root, so the chain has to be derived
        // before its count can be read. A count of 262144 means steps 0 to 262143 are spent and
        // the next one-time key is tried; a chain not yet used reads as 0.
        if (chainOn(it.key()) && m_sendCounts.value(chain->id) < kMaxRatchetCount)
            return true;
    }
    return false;
}

// Builds the chain on which other writes to self, as seen by the receiver: the names change
// places, and the private halves come from self's signed, identity and one-time pairs. False when
// the one-time pair at that index is not held.
bool SMKeysStore::receivingChain(const QString &self, const QString &other, int otkIndex,
                                 Chain *chain, const QString &member)
{
    QMutexLocker lock(&m_mutex);
    const auto own = m_private.constFind(keyOwner(self));
    PublicKeyBundle sender;
    const bool group = isGroupChain(self, other);
    if (own == m_private.constEnd() || own->identity.isNull() || own->signedPreKey.isNull()
        || !publicKeysOf(other, &sender) || group != !member.isEmpty())
        return false;
    QByteArray writerKey;
    if (group) {
        const auto pinned = m_friends.constFind(keyOwner(member));
        const auto ownPair = m_private.constFind(keyOwner(member));
        // The pinned key of a friend comes first. The own pair serves when the member is the user,
        // who need not be in the friends' table.
        if (pinned != m_friends.constEnd())
            writerKey = pinned->identityKey;
        if (writerKey.isEmpty() && ownPair != m_private.constEnd())
            writerKey = ownPair->identity.publicKey;
        if (writerKey.isEmpty())
            return false;
    }
    const Sm2KeyPair oneTime = own->oneTimeKeys.value(otkIndex);
    if (oneTime.isNull())
        return false;
    *chain = Chain();
    chain->senderName = other;
    chain->receiverName = self;
    chain->senderIdentityKey = sender.identityKey;
    chain->receiverIdentityKey = own->identity.publicKey;
    chain->otkIndex = otkIndex;
    const bool cached = m_chainRoots.contains(chainId(other, self, otkIndex));
    // chainRoots reads the receiver's keys only on a cache miss, so an empty bundle will do when
    // the root is there.
    const PublicKeyBundle receiver = cached ? PublicKeyBundle() : own->publicBundle();
    // Each agreement mirrors one of the sender's: own signed pair with the sender's identity gives
    // what the sender got from its identity pair and our signed key. Their order must match
    // sendingChain.
    if (!chainRoots(chainId(other, self, otkIndex),
                    cached ? SecretBytes() : sm2Agree(own->signedPreKey, sender.identityKey),
                    cached ? SecretBytes() : sm2Agree(own->identity, sender.identityKey),
                    cached ? SecretBytes() : sm2Agree(oneTime, sender.identityKey), receiver,
                    oneTime.publicKey, chain))
        return false;
    if (group)
        deriveMemberChain(member, writerKey, chain);
    return true;
}

// Walks the hash chain from the nearest known step at or below the wanted one, as it can't go
// backwards. Starting from the root alone, step 600 takes 600 hashes and leaves checkpoints at 256
// and 512. Step 610 then goes on from the remembered 600 in 10 hashes, while a late 590 starts at
// 512 and takes 78. Steps outside 0 to kMaxRatchetCount - 1 give an empty key.
SecretBytes SMKeysStore::chainKey(const Chain &chain, int ratchetCount)
{
    if (ratchetCount < 0 || ratchetCount >= kMaxRatchetCount || chain.rootKey.isEmpty())
        return SecretBytes();
    static const QByteArray kNextStep(1, '\x02');
    QMutexLocker lock(&m_mutex);
    QMap<int, SecretBytes> &checkpoints = m_checkpoints[chain.id];
    const auto first = checkpoints.constFind(0);
    // Step 0 holds the root itself, so comparing it shows whether the stored steps belong to this
    // chain's present root. If not, checkpoints and cursors go together.
    if (first == checkpoints.constEnd() || *first != chain.rootKey) {
        checkpoints.clear();
        checkpoints.insert(0, chain.rootKey);
        m_cursors.remove(chain.id);
    }
    // upperBound finds the first checkpoint above the wanted step. Stepping back is valid because
    // step 0 exists by now and ratchetCount isn't negative.
    auto start = checkpoints.upperBound(ratchetCount);
    --start;
    int step = start.key();
    const SecretBytes *from = &start.value();
    // Messages mostly come in order, a few at a time out of it when several
    // threads read them: go on from the nearest of the last steps derived
    // when it is nearer.
    QVector<QPair<int, SecretBytes>> &recent = m_cursors[chain.id];
    for (const QPair<int, SecretBytes> &cursor : qAsConst(recent)) {
        if (cursor.first <= ratchetCount && cursor.first > step) {
            step = cursor.first;
            from = &cursor.second;
        }
    }
    // Noted before the loop moves step. A key found ready is not added to the recent ones again,
    // which would fill their few places with duplicates.
    const bool known = step == ratchetCount;
    // The key is copied before the loop inserts checkpoints, so the pointer into the tables is not
    // needed any more.
    SecretBytes chainKey = *from;
    for (; step < ratchetCount && !chainKey.isEmpty(); ++step) {
        chainKey = hmacSm3Secret(chainKey, kNextStep);
        // After the hash the key belongs to step + 1: the pass with step 255 produces step 256,
        // the first to be stored after 0.
        if ((step + 1) % kCheckpointSpacing == 0)
            checkpoints.insert(step + 1, chainKey);
    }
    if (chainKey.isEmpty())
        return SecretBytes();
    if (known)
        return chainKey;
    if (recent.size() < kRecentSteps) {
        recent.append(qMakePair(ratchetCount, chainKey));
    } else {
        // The lowest goes: those behind it are the fewest still to come.
        *std::min_element(recent.begin(), recent.end(),
                          [](const auto &a, const auto &b) { return a.first < b.first; }) =
            qMakePair(ratchetCount, chainKey);
    }
    return chainKey;
}

// The message key is hashed from the step's key with another label than the one that leads to the
// next step. Knowing a message key thus doesn't reveal the step key or later ones.
SecretBytes SMKeysStore::chainMessageKey(const Chain &chain, int ratchetCount)
{
    const SecretBytes key = chainKey(chain, ratchetCount);
    return key.isEmpty() ? SecretBytes() : hmacSm3Secret(key, QByteArray(1, '\x01'));
}

// The table holds the next free step: the first call returns 0 and leaves 1. The raised count is
// handed to persist before the step is returned, and a reserved step isn't given back if it goes
// unused. Step 262143 is the last; after that the result is -1.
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

// Moves the count past a step known to be used, and never back. With the count at 10, step 41
// makes it 42, while step 5 changes nothing. Without this, reserveSendCount could hand out such a
// step again.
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

// Records a message as read and tells whether it was new. The test and the record happen under one
// lock, so two threads with the same message can't both get true.
bool SMKeysStore::markReceived(const QString &chainIdText, int ratchetCount, const QByteArray &messageMF)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_windows.find(chainIdText);
    const bool newChain = it == m_windows.end();
    if (newChain)
        it = m_windows.insert(chainIdText, E2EReceiveWindow());
    if (!it->mark(ratchetCount, messageMF)) {
        // The core names every window kept: none is kept for nothing read.
        if (newChain)
            m_windows.erase(it);
        return false;
    }
    // A window of a new chain must also be named in the core, hence the second argument; for a
    // known chain the window alone has changed.
    persist({chainIdText}, newChain);
    return true;
}

// Every key change may touch any pair or chain: derive again on demand.
void SMKeysStore::forgetDerivedKeys()
{
    // Caller holds the lock. Checkpoints and cursors may stay: their chain ids depend on the root,
    // and chainKey compares step 0 with the root before it uses them.
    m_headKeys.clear();
    m_chainRoots.clear();
    m_memberRoots.clear();
}

// Caller holds the lock. Whose name an identity key is pinned under: a
// friend's (its key or the changed one waiting), or an own or group pair.
QString SMKeysStore::namePinning(const QByteArray &identityKey) const
{
    const QString friendName = m_identityOwners.value(identityKey);
    if (!friendName.isEmpty())
        return friendName;
    // The owner table covers friends only, so own and group bundles are searched one by one.
    for (auto it = m_private.cbegin(); it != m_private.cend(); ++it) {
        if (it->identity.publicKey == identityKey)
            return it.key();
    }
    return QString();
}

// Caller holds the lock. Friends who have only a signed or one-time key so far are left out, and
// so are changed keys still waiting for acceptance.
QHash<QString, QByteArray> SMKeysStore::identitiesLocked() const
{
    QHash<QString, QByteArray> identities;
    for (auto it = m_friends.cbegin(); it != m_friends.cend(); ++it) {
        if (!it->identityKey.isEmpty())
            identities.insert(it.key(), it->identityKey);
    }
    return identities;
}

void SMKeysStore::restoreParts(const QHash<QString, int> &sendCounts, const QHash<QString, E2EReceiveWindow> &windows,
                               const QHash<QString, QByteArray> &identities)
{
    QStringList changedPeers;
    {
        QMutexLocker lock(&m_mutex);
        // Counts and windows are replaced outright, not merged, so steps taken before the restore
        // are forgotten. Identities, by contrast, are merged into the friends already known.
        m_sendCounts = sendCounts;
        m_windows = windows;
        for (auto it = identities.cbegin(); it != identities.cend(); ++it) {
            // States saved before the keys went by user name hold addresses.
            const QString peer = keyOwner(it.key());
            FriendKeys &keys = m_friends[peer];
            // If A was remembered and B is already in the table, A becomes the pinned key and B
            // the waiting one. B's signed and one-time keys are dropped, since they came with an
            // identity not yet accepted.
            if (!keys.identityKey.isEmpty() && keys.identityKey != it.value()) {
                // The key remembered from before wins; the newer one waits.
                keys = FriendKeys{it.value(), keys.identityKey, {}, {}, {}};
                changedPeers.append(peer);
            } else {
                keys.identityKey = it.value();
            }
            m_identityOwners.insert(it.value(), peer);
        }
        forgetDerivedKeys();
    }
    // The signals wait until the lock is released, so that a slot can query the store or accept
    // the key.
    for (const QString &peer : qAsConst(changedPeers))
        emit peerIdentityChanged(peer);
}

// An empty function stops the saving. The swap happens under the lock that the changing methods
// hold when they call persist, so no change meets a half-replaced sink.
void SMKeysStore::setStateSink(std::function<void(const StateChange &)> sink)
{
    QMutexLocker lock(&m_mutex);
    m_sink = std::move(sink);
}
