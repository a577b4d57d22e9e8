#pragma once

#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/e2ereceivewindow.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The keys of end-to-end chats. Two tables: the private one (the signed-in
// account and every group, with private keys) and the friend one (friends'
// public keys). It also keeps the ratchet bookkeeping (send counts, the
// replay windows of received chains), the head keys derived per pair, and
// the names whose key bundles are being fetched.
//
// An account's keys go under its user name, a group's under its id; the
// bare address (user@domain), by which the chains are named and which
// earlier saved states hold, finds the same keys.
//
// Every operation takes the store's mutex, so any thread may call it. A key
// that does not parse as a point on the curve is refused and leaves what was
// stored untouched. A friend's identity key never changes silently: a
// different one is kept apart, logged and signalled until
// acceptChangedIdentityKey() adopts it.
class SMKeysStore : public QObject {
    Q_OBJECT

public:
    enum class Table { Private, Friend };

    // The process-wide store, created on first use.
    static void ensureCreated();
    static SMKeysStore *instance();

    SMKeysStore();

    // Forgets every key, count and pending name (session reset), and stops
    // writing to the state sink: the forgotten state must not overwrite what
    // the account's database holds. The next account attaches again.
    void clear();

    // True once the table holds the name's identity key, and in the private
    // table its signed pre-key too: other keys alone (a bundle whose identity
    // key was empty or refused) read nothing, nor does a private bundle
    // without its signed pre-key read any message sent to it, so the bundle
    // is still to be fetched.
    bool contains(const QString &name, Table table) const;

    // The key-bundle queries in flight.
    void addQueryPending(const QString &name);  // moves the name to the end
    void clearQueryPending(const QString &name);  // every occurrence
    bool isQueryPending(const QString &name) const;
    void clearAllQueryPending();

    // Friend table. The signed pre-key is given in its published form
    // (point and signature) and kept only once the signature verifies under
    // the friend's identity key; one given before the identity key waits for
    // it. An identity key already pinned under another name is refused: a
    // name never borrows another's keys. Each returns false when the key
    // was refused.
    bool setIdentityPublicKey(const QString &peer, const QByteArray &key);
    bool setSignedPublicKey(const QString &peer, const QByteArray &publishedKey);
    bool setOneTimePublicKey(const QString &peer, int position, const QByteArray &key);
    // All of a friend's keys at once: nothing is stored unless every key is
    // sound, so a bundle that fails leaves the earlier keys in place.
    bool setPublicKeyBundle(const QString &peer, const QByteArray &identityKey,
                            const QByteArray &publishedSignedKey,
                            const QMap<int, QByteArray> &oneTimeKeys);

    // Private table: the signed-in account's and groups' key pairs.
    bool setUserIdentityKeyPair(const QString &name, const SecretBytes &privateKey,
                                const QByteArray &publicKey);
    bool setUserSignedKeyPair(const QString &name, const SecretBytes &privateKey,
                              const QByteArray &publishedPublicKey);
    bool setUserOneTimeKeyPair(const QString &name, int index, const SecretBytes &privateKey,
                               const QByteArray &publicKey);
    // A whole private bundle, replacing the earlier one; nothing is stored
    // unless every pair is sound.
    bool setPrivateKeyBundle(const QString &name, const PrivateKeyBundle &bundle);

    // The same three setters under the one name the peers' code uses. The
    // identity and signed pairs take the same arguments, so a tag tells
    // them apart; an index means a one-time pair.
    enum class KeyPair { Identity, Signed };
    bool setUserKeyBundle(const QString &name, KeyPair which, const SecretBytes &privateKey,
                          const QByteArray &publicKey)
    {
        return which == KeyPair::Identity ? setUserIdentityKeyPair(name, privateKey, publicKey)
                                          : setUserSignedKeyPair(name, privateKey, publicKey);
    }
    bool setUserKeyBundle(const QString &name, int index, const SecretBytes &privateKey,
                          const QByteArray &publicKey)
    {
        return setUserOneTimeKeyPair(name, index, privateKey, publicKey);
    }

    // A friend whose identity key changed: the new key waits here. Accepting
    // it forgets the send steps and windows of the peer's old chains.
    bool hasChangedIdentityKey(const QString &peer) const;
    void acceptChangedIdentityKey(const QString &peer);

    // The 32-byte key shared by two identities (the database key is
    // headKey(user, user)); cached per pair, empty when either identity key is
    // missing.
    QByteArray headKey(const QString &self, const QString &other) { return pairKey(self, other).toByteArray(); }
    QByteArray headKey(const QString &identity) { return headKey(identity, identity); }
    // The same kept as a secret, for the ciphers that derive from it.
    SecretBytes pairKey(const QString &self, const QString &other);

    // The root of the message chain from sender to receiver under the
    // receiver's one-time key, and what the message cipher needs of it. In a
    // group (sender and receiver both the group) every member writes on a
    // chain of its own, derived from the group's with the member's name and
    // identity key. The id names the parties and carries a digest of the
    // root, so that the steps and windows of a replaced key never apply to
    // the new one.
    struct Chain {
        QString id;
        SecretBytes rootKey;
        QString senderName;
        QString receiverName;
        QByteArray senderIdentityKey;
        QByteArray receiverIdentityKey;
        QString member;  // empty one-to-one
        QByteArray memberIdentityKey;
        // SM3 over both names and keys and the member's: what the binding
        // of each message carries of them.
        QByteArray partiesDigest;
        Sm2KeyPair memberSigner;  // a group chain of our own only
        int otkIndex = -1;
        // The chain as it was before names entered the root (one-to-one
        // only), to read the signed messages stored from then.
        QString legacyId;
        SecretBytes legacyRootKey;

        bool isGroup() const { return !member.isEmpty(); }
        Chain legacy() const;
    };
    // self sends to other: self's identity key pair and other's public keys
    // (member: our own name in a group, whose identity pair signs). otkIndex
    // -1 picks other's lowest one-time key. False when a key is missing or
    // other's signed pre-key has not verified.
    bool sendingChain(const QString &self, const QString &other, int otkIndex, Chain *chain,
                      const QString &member = QString());
    // other sent to self: self's private keys and other's identity key (in a
    // group, member is the writing member, whose identity key must be
    // pinned here).
    bool receivingChain(const QString &self, const QString &other, int otkIndex, Chain *chain,
                        const QString &member = QString());

    // The chain key at a step of a chain (ratchet from the root, with
    // cached checkpoints), and the step's message key derived from it.
    // Empty beyond kMaxRatchetCount.
    SecretBytes chainKey(const Chain &chain, int ratchetCount);
    SecretBytes chainMessageKey(const Chain &chain, int ratchetCount);
    // Next send step of a chain; -1 once the chain is used up.
    int reserveSendCount(const QString &chainId);
    // A step of our own that another device (or an earlier install) used,
    // seen in the sent history: the next send step moves past it, so that
    // receivers do not refuse our new messages as replays or too old.
    void noteSentStep(const QString &chainId, int ratchetCount);

    // Replay window of received chains: a message is marked only after it
    // decrypted, and false when it was read before or lies too far behind.
    bool markReceived(const QString &chainId, int ratchetCount, const QByteArray &messageMF);

    // The bookkeeping that must outlive the process (send counts, windows,
    // friends' identity keys) is kept in parts: a core of the send counts,
    // the identity keys and the names of the replay windows, and each
    // window on its own, so that a message read rewrites its own chain's
    // window and not those of every chat. A change carries the core when it
    // changed and each window that changed (empty bytes: the window went);
    // written together they keep the stored parts consistent.
    struct StateChange {
        QByteArray core;
        QHash<QString, QByteArray> windows;
    };
    using WindowReader = std::function<QByteArray(const QString &chainId)>;

    // The whole state in one value, as states were stored before they were
    // kept in parts; restoreState() reads it without a window reader.
    QByteArray saveState() const;
    static bool isWholeState(const QByteArray &state);
    // Every part, for a state that is to be stored in parts afresh.
    StateChange stateParts() const;
    // Reads a whole state or a core whose windows the reader gives; leaves
    // the store unchanged when anything does not read.
    bool restoreState(const QByteArray &state, const WindowReader &windowOf = {});
    // The sink, when set, gets every change (it runs under the store's mutex
    // and must not call back).
    void setStateSink(std::function<void(const StateChange &)> sink);

signals:
    // Raised on the thread that handed in the new key.
    void peerIdentityChanged(const QString &peer);

private:
    struct FriendKeys {
        QByteArray identityKey;
        QByteArray changedIdentityKey;
        QByteArray signedPreKey;  // verified point
        QByteArray unverifiedSignedKey;  // published form waiting for the identity key
        QMap<int, QByteArray> oneTimeKeys;
    };

    bool publicKeysOf(const QString &name, PublicKeyBundle *keys) const;
    QString namePinning(const QByteArray &identityKey) const;
    bool chainRoots(const QString &id, const SecretBytes &dhSigned, const SecretBytes &dhIdentity,
                    const SecretBytes &dhOneTime, const PublicKeyBundle &receiver,
                    const QByteArray &oneTime, Chain *chain);
    void deriveMemberChain(const QString &member, const QByteArray &memberKey, Chain *chain);
    void verifyWaitingSignedKey(const QString &peer, FriendKeys &keys);
    void forgetDerivedKeys();
    // Caller holds the lock: hands the core, and the named windows (those
    // not kept any more as removed), to the sink.
    void persist(const QStringList &windows = {}, bool withCore = true) const;
    QByteArray saveStateLocked() const;
    QByteArray saveCoreLocked() const;
    QHash<QString, QByteArray> identitiesLocked() const;
    void restoreParts(const QHash<QString, int> &sendCounts, const QHash<QString, E2EReceiveWindow> &windows,
                      const QHash<QString, QByteArray> &identities);

    mutable QMutex m_mutex;
    QHash<QString, PrivateKeyBundle> m_private;
    QHash<QString, FriendKeys> m_friends;
    QStringList m_pending;
    QHash<QString, SecretBytes> m_headKeys;
    // What a chain's keys give, derived once: the agreements are costly.
    struct CachedChain {
        SecretBytes root;
        SecretBytes legacyRoot;
        QString id;
        QByteArray partiesDigest;
    };
    QHash<QString, CachedChain> m_chainRoots;  // by sender, receiver and one-time key
    QHash<QString, CachedChain> m_memberRoots;
    QHash<QByteArray, QString> m_identityOwners;  // friends' pinned identity keys
    QHash<QString, QMap<int, SecretBytes>> m_checkpoints;
    // The last steps derived per chain, at most kRecentSteps of them.
    static constexpr int kRecentSteps = 8;
    QHash<QString, QVector<QPair<int, SecretBytes>>> m_cursors;
    QHash<QString, int> m_sendCounts;
    QHash<QString, E2EReceiveWindow> m_windows;
    std::function<void(const StateChange &)> m_sink;
};
