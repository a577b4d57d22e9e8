/*
 * Exercises SMKeysStore without a database: which keys it takes or refuses, what it derives for a
 * pair, and what survives a restart. Whether a key landed is often shown indirectly, by a message
 * that reads or by two ends deriving the same value. State leaves the store through a sink as a
 * core plus one window per receiving chain, or whole through saveState; restoreState takes either
 * form. Private keys are not part of it, so a restarted store needs its bundle again before it can
 * read.
 */
#include "xmpp/e2e/e2e_fixture.h"
#include "xmpp/e2e/e2emessagecipher.h"

#include <QDataStream>
#include <QIODevice>

#include <gtest/gtest.h>

namespace {

TEST(KeyStore, PendingQueriesKeepOrderAndCase)
{
    SMKeysStore store;
    store.addQueryPending("bob");
    store.addQueryPending("carol");
    store.addQueryPending("bob");
    EXPECT_TRUE(store.isQueryPending("bob"));
    EXPECT_FALSE(store.isQueryPending("Bob"));
    store.clearQueryPending("bob");
    EXPECT_FALSE(store.isQueryPending("bob"));
    EXPECT_TRUE(store.isQueryPending("carol"));
    store.clearAllQueryPending();
    EXPECT_FALSE(store.isQueryPending("carol"));
}

TEST(KeyStore, TablesAndRefusedKeys)
{
    TestAccount alice(QStringLiteral("alice"));
    TestAccount bob(QStringLiteral("bob"));
    bob.publishTo(*alice.store);
    EXPECT_TRUE(alice.store->contains("alice", SMKeysStore::Table::Private));
    EXPECT_FALSE(alice.store->contains("alice", SMKeysStore::Table::Friend));
    EXPECT_TRUE(alice.store->contains("bob", SMKeysStore::Table::Friend));

    QByteArray offCurve = bob.bundle.identity.publicKey;
    offCurve[40] = char(offCurve.at(40) ^ 1);
    EXPECT_FALSE(alice.store->setIdentityPublicKey("carol", offCurve));
    EXPECT_FALSE(alice.store->setOneTimePublicKey("bob", 0, offCurve));
    EXPECT_FALSE(alice.store->setOneTimePublicKey("bob", -1, bob.bundle.identity.publicKey));
    EXPECT_FALSE(alice.store->setUserIdentityKeyPair("g1", QByteArray(31, 'x'), offCurve));
    EXPECT_FALSE(alice.store->contains("carol", SMKeysStore::Table::Friend));
    PrivateKeyBundle broken = bob.bundle;
    // One bad pair at index 2 refuses the bundle as a whole: g1 has no private entry afterwards,
    // so the good identity pair was not stored on the way.
    broken.oneTimeKeys[2].publicKey = offCurve;
    EXPECT_FALSE(alice.store->setPrivateKeyBundle("g1", broken));
    EXPECT_FALSE(alice.store->contains("g1", SMKeysStore::Table::Private));
    // A scalar that is not the point's, in any pair, is refused on import.
    PrivateKeyBundle mismatched = bob.bundle;
    // Both halves are valid by themselves, so no check of either alone can find this; the pair has
    // to be compared as one.
    mismatched.signedPreKey.privateKey = alice.bundle.signedPreKey.privateKey;
    EXPECT_FALSE(alice.store->setPrivateKeyBundle("g1", mismatched));
    EXPECT_FALSE(alice.store->setUserIdentityKeyPair("g1", alice.bundle.identity.privateKey,
                                                     bob.bundle.identity.publicKey));
    EXPECT_FALSE(alice.store->setUserOneTimeKeyPair("g1", 0, alice.bundle.oneTimeKeys.value(0).privateKey,
                                                    bob.bundle.oneTimeKeys.value(0).publicKey));
    EXPECT_FALSE(alice.store->contains("g1", SMKeysStore::Table::Private));
    // Keys without the identity key they belong to: still no bundle.
    EXPECT_TRUE(alice.store->setUserSignedKeyPair("g2", bob.bundle.signedPreKey.privateKey,
                                                  bob.publishedSignedKey()));
    EXPECT_FALSE(alice.store->contains("g2", SMKeysStore::Table::Private));
    // A one-time key may arrive before its owner's identity key: it is stored, but dave does not
    // count as a friend yet.
    EXPECT_TRUE(alice.store->setOneTimePublicKey("dave", 0, bob.bundle.identity.publicKey));
    EXPECT_FALSE(alice.store->contains("dave", SMKeysStore::Table::Friend));
    // Bob's one-time key 0 is still the good one.
    E2EMessageHeadRecord head;
    alice.publishTo(*bob.store);
    // Had the refused key replaced key 0 above, alice would derive from a point bob has no scalar
    // for, and this message would not read.
    const QByteArray content = e2eMessageEncryption(*alice.store, "alice", "bob", "x", head);
    EXPECT_EQ(head.otkIndex, 0);
    EXPECT_EQ(e2eMessageReceivedDecryption(*bob.store, head, "bob", "alice", content), "x");

    alice.store->clear();
    EXPECT_FALSE(alice.store->contains("alice", SMKeysStore::Table::Private));
    EXPECT_FALSE(alice.store->contains("bob", SMKeysStore::Table::Friend));
}

TEST(KeyStore, OwnPairsUnderTheSharedSetterName)
{
    TestAccount alice(QStringLiteral("alice"));
    TestAccount bob(QStringLiteral("bob"));
    const PrivateKeyBundle &keys = alice.bundle;
    SMKeysStore store;
    // The second argument picks the place: a KeyPair value for the identity or signed pair, a
    // plain number for the one-time pair of that index.
    EXPECT_TRUE(store.setUserKeyBundle("alice", SMKeysStore::KeyPair::Identity,
                                       keys.identity.privateKey, keys.identity.publicKey));
    EXPECT_TRUE(store.setUserKeyBundle("alice", SMKeysStore::KeyPair::Signed,
                                       keys.signedPreKey.privateKey, alice.publishedSignedKey()));
    EXPECT_TRUE(store.setUserKeyBundle("alice", 1, keys.oneTimeKeys.value(1).privateKey,
                                       keys.oneTimeKeys.value(1).publicKey));
    // The empty keys of a bundle that did not parse are refused.
    EXPECT_FALSE(store.setUserKeyBundle("alice", 2, QByteArray(), QByteArray()));
    EXPECT_FALSE(store.setUserKeyBundle("alice", SMKeysStore::KeyPair::Signed, QByteArray(), QByteArray()));
    EXPECT_EQ(store.headKey("alice"), alice.store->headKey("alice"));

    // Each pair landed in its place: a message to one-time key 1 reads.
    SMKeysStore &sender = *bob.store;
    sender.setIdentityPublicKey("alice", keys.identity.publicKey);
    sender.setSignedPublicKey("alice", alice.publishedSignedKey());
    // Key 1 is the only one-time key of alice's the sender gets, so the message has to name index
    // 1 and the store needs that very pair to read it.
    sender.setOneTimePublicKey("alice", 1, keys.oneTimeKeys.value(1).publicKey);
    bob.publishTo(store);
    E2EMessageHeadRecord head;
    const QByteArray content = e2eMessageEncryption(sender, "bob", "alice", "to key 1", head);
    ASSERT_EQ(head.otkIndex, 1);
    EXPECT_EQ(e2eMessageReceivedDecryption(store, head, "alice", "bob", content), "to key 1");
}

TEST(KeyStore, ABundleThatFailsLeavesTheStoredKeys)
{
    TestAccount bob(QStringLiteral("bob"));
    TestAccount mallory(QStringLiteral("mallory"));
    SMKeysStore store;
    ASSERT_TRUE(store.setPublicKeyBundle("bob", bob.bundle.identity.publicKey, bob.publishedSignedKey(),
                                         bob.bundle.publicBundle().oneTimeKeys));
    // Apart from index 1 these are usable keys of another owner. Stored one by one, key 0 would
    // already be replaced when key 1 is refused, so the bundle must be checked before anything is
    // written.
    QMap<int, QByteArray> badOneTime = mallory.bundle.publicBundle().oneTimeKeys;
    badOneTime[1] = QByteArray(65, '\x04');
    EXPECT_FALSE(store.setPublicKeyBundle("bob", bob.bundle.identity.publicKey, bob.publishedSignedKey(),
                                          badOneTime));
    EXPECT_FALSE(store.setPublicKeyBundle("bob", bob.bundle.identity.publicKey,
                                          mallory.publishedSignedKey(),
                                          mallory.bundle.publicBundle().oneTimeKeys));
    SMKeysStore::Chain chain;
    ASSERT_TRUE(store.sendingChain("bob", "bob", -1, &chain) == false);
    // A chain from a local account to bob still uses bob's first keys.
    store.setUserIdentityKeyPair("alice", mallory.bundle.identity.privateKey,
                                 mallory.bundle.identity.publicKey);
    ASSERT_TRUE(store.sendingChain("alice", "bob", 1, &chain));
    SMKeysStore::Chain expected;
    // Mallory's identity pair serves as alice's own here, so bob's store must know the same public
    // key under her name or the roots could not agree.
    bob.store->setIdentityPublicKey("alice", mallory.bundle.identity.publicKey);
    // Bob derives the root from his own private keys. A key of mallory's left in the sender's
    // store would give another root there.
    ASSERT_TRUE(bob.store->receivingChain("bob", "alice", 1, &expected));
    EXPECT_EQ(chain.rootKey, expected.rootKey);
}

TEST(KeyStore, HeadKeyIsSharedByThePairAndEmptyWithoutKeys)
{
    TestAccount alice(QStringLiteral("alice"));
    TestAccount bob(QStringLiteral("bob"));
    bob.publishTo(*alice.store);
    alice.publishTo(*bob.store);
    const QByteArray pairKey = alice.store->headKey("alice", "bob");
    EXPECT_EQ(pairKey.size(), 32);
    EXPECT_EQ(pairKey, bob.store->headKey("bob", "alice"));
    // With one name the key is the account's own, with two it is the pair's; the own key differs
    // from account to account.
    const QByteArray databaseKey = alice.store->headKey("alice");
    EXPECT_EQ(databaseKey.size(), 32);
    EXPECT_NE(databaseKey, pairKey);
    EXPECT_NE(databaseKey, bob.store->headKey("bob"));
    EXPECT_TRUE(alice.store->headKey("alice", "nobody").isEmpty());
    // Bob's public keys alone are not enough for his own head key: that needs his private identity
    // key.
    EXPECT_TRUE(alice.store->headKey("bob").isEmpty());
    // A new identity pair gives a new key, not the cached one.
    const PrivateKeyBundle renewed = generatePrivateKeyBundle(0);
    alice.store->setUserIdentityKeyPair("alice", renewed.identity.privateKey, renewed.identity.publicKey);
    EXPECT_NE(alice.store->headKey("alice"), databaseKey);
}

// The parts a sink was handed, kept as the database keeps them.
struct StoredParts {
    QByteArray core;
    QHash<QString, QByteArray> windows;
    QList<SMKeysStore::StateChange> changes;

    // An empty core means the core did not change, and an empty window means that window is to be
    // dropped. A change with no core and the windows {a: bytes, b: empty} keeps the stored core,
    // replaces a and removes b.
    void take(const SMKeysStore::StateChange &change)
    {
        changes.append(change);
        if (!change.core.isEmpty())
            core = change.core;
        for (auto it = change.windows.cbegin(); it != change.windows.cend(); ++it) {
            if (it.value().isEmpty())
                windows.remove(it.key());
            else
                windows.insert(it.key(), it.value());
        }
    }
    bool restoreInto(SMKeysStore &store) const
    {
        // An id that is not stored yields an empty array, which restoreState treats as a missing
        // window and refuses.
        return store.restoreState(core, [this](const QString &id) { return windows.value(id); });
    }
};

TEST(KeyStore, StateOutlivesTheStore)
{
    TestAccount alice(QStringLiteral("alice"));
    TestAccount bob(QStringLiteral("bob"));
    alice.publishTo(*bob.store);
    bob.publishTo(*alice.store);
    StoredParts saved;
    // The sink is set after alice's keys went in, yet the core it gets later also holds her
    // identity key: a core is handed on complete, not as a difference.
    bob.store->setStateSink([&saved](const SMKeysStore::StateChange &change) { saved.take(change); });
    E2EMessageHeadRecord head;
    const QByteArray content = e2eMessageEncryption(*alice.store, "alice", "bob", "once", head);
    ASSERT_EQ(e2eMessageReceivedDecryption(*bob.store, head, "bob", "alice", content), "once");
    ASSERT_FALSE(saved.core.isEmpty());
    ASSERT_EQ(saved.windows.size(), 1);
    const QByteArray aliceState = alice.store->saveState();

    // Bob's process restarts, from his parts or from a state stored whole:
    // the replay is still refused.
    for (const bool whole : {false, true}) {
        SMKeysStore bobAgain;
        ASSERT_TRUE(whole ? bobAgain.restoreState(bob.store->saveState()) : saved.restoreInto(bobAgain));
        // The keys are set again so that the refusal can come from the restored window; without
        // them the message would be unreadable for another reason.
        ASSERT_TRUE(bobAgain.setPrivateKeyBundle("bob", bob.bundle));
        alice.publishTo(bobAgain);
        EXPECT_TRUE(e2eMessageReceivedDecryption(bobAgain, head, "bob", "alice", content).isEmpty());
    }

    // The friend's identity key was remembered: a different one now is held apart.
    SMKeysStore remembering;
    ASSERT_TRUE(saved.restoreInto(remembering));
    remembering.setIdentityPublicKey("alice", generatePrivateKeyBundle(0).identity.publicKey);
    EXPECT_TRUE(remembering.hasChangedIdentityKey("alice"));

    // Alice's process restarts: her steps go on where they were.
    SMKeysStore aliceAgain;
    ASSERT_TRUE(aliceAgain.restoreState(aliceState));
    SMKeysStore::Chain chain;
    // aliceAgain has no private keys to derive a chain from, so the first store supplies the
    // chain's id. If the message went out as step 0, the next reserved step is 1; giving out 0
    // again would use one message key twice.
    ASSERT_TRUE(alice.store->sendingChain("alice", "bob", head.otkIndex, &chain));
    EXPECT_EQ(aliceAgain.reserveSendCount(chain.id), head.ratchetCount + 1);

    // A session reset forgets the state without writing the empty one over it.
    bob.store->clear();
    // Counted after clear(): reading the next message changes the store, and an unchanged count
    // shows that the sink is no longer called.
    const int changesBeforeReset = saved.changes.size();
    bob.store->setPrivateKeyBundle("bob", bob.bundle);
    alice.publishTo(*bob.store);
    E2EMessageHeadRecord laterHead;
    const QByteArray later = e2eMessageEncryption(*alice.store, "alice", "bob", "later", laterHead);
    ASSERT_EQ(e2eMessageReceivedDecryption(*bob.store, laterHead, "bob", "alice", later), "later");
    EXPECT_EQ(saved.changes.size(), changesBeforeReset);

    const QByteArray whole = aliceAgain.saveState();
    for (const QByteArray &bad : {QByteArray(), QByteArray("junk"), whole.left(whole.size() - 1), whole + "x",
                                  saved.core.left(saved.core.size() - 1)}) {
        SMKeysStore untouched;
        // The window lookup works here, so the refusal comes from the bytes themselves; a byte too
        // many is refused like one too few. The store must then equal a new one, with nothing
        // loaded halfway.
        EXPECT_FALSE(untouched.restoreState(bad, [&saved](const QString &id) { return saved.windows.value(id); }));
        EXPECT_EQ(untouched.saveState(), SMKeysStore().saveState());
    }
    // A core whose window is missing or cut short does not read either.
    for (const QByteArray &window : {QByteArray(), saved.windows.begin().value().chopped(1)}) {
        SMKeysStore untouched;
        EXPECT_FALSE(untouched.restoreState(saved.core, [&window](const QString &) { return window; }));
        // The core itself is intact here, so this shows that it is not kept when one of its
        // windows fails.
        EXPECT_EQ(untouched.saveState(), SMKeysStore().saveState());
    }
}

// A message read hands on its own chain's window alone, whatever the other
// chats hold, and a message sent the core alone.
TEST(KeyStore, AMessageReadWritesOnlyItsChainsWindow)
{
    TestAccount bob(QStringLiteral("bob"));
    std::vector<std::unique_ptr<TestAccount>> friends;
    for (const char *name : {"alice", "carol", "dave"}) {
        friends.push_back(std::make_unique<TestAccount>(QString::fromLatin1(name)));
        friends.back()->publishTo(*bob.store);
        bob.publishTo(*friends.back()->store);
    }
    StoredParts saved;
    bob.store->setStateSink([&saved](const SMKeysStore::StateChange &change) { saved.take(change); });
    // Each friend's last message, to be replayed.
    QHash<QString, QPair<E2EMessageHeadRecord, QByteArray>> sent;
    const auto receive = [&](TestAccount &from, const QString &text) {
        E2EMessageHeadRecord head;
        const QByteArray content = e2eMessageEncryption(*from.store, from.name, "bob", text, head);
        // Inserting replaces the earlier entry, so after both rounds alice's entry is "second"
        // while carol's and dave's stay "first".
        sent.insert(from.name, qMakePair(head, content));
        return e2eMessageReceivedDecryption(*bob.store, head, "bob", from.name, content);
    };
    for (auto &from : friends)
        ASSERT_EQ(receive(*from, QStringLiteral("first")), "first");
    ASSERT_EQ(saved.windows.size(), 3);

    saved.changes.clear();
    ASSERT_EQ(receive(*friends.front(), QStringLiteral("second")), "second");
    ASSERT_EQ(saved.changes.size(), 1);
    // The core already names alice's chain since her first message, so a further one does not
    // write it again.
    EXPECT_TRUE(saved.changes.front().core.isEmpty());
    EXPECT_EQ(saved.changes.front().windows.keys().size(), 1);

    saved.changes.clear();
    E2EMessageHeadRecord head;
    ASSERT_FALSE(e2eMessageEncryption(*bob.store, "bob", "carol", "reply", head).isEmpty());
    ASSERT_FALSE(saved.changes.isEmpty());
    // A send moves a step count, which is kept in the core; the receive windows stay untouched,
    // however many changes it hands on.
    for (const SMKeysStore::StateChange &change : qAsConst(saved.changes)) {
        EXPECT_FALSE(change.core.isEmpty());
        EXPECT_TRUE(change.windows.isEmpty());
    }

    // What was handed on reads back whole: no friend's message reads twice.
    SMKeysStore again;
    ASSERT_TRUE(saved.restoreInto(again));
    ASSERT_TRUE(again.setPrivateKeyBundle("bob", bob.bundle));
    for (auto &from : friends) {
        from->publishTo(again);
        const auto &[head, content] = sent.value(from->name);
        EXPECT_TRUE(e2eMessageReceivedDecryption(again, head, "bob", from->name, content).isEmpty()) << from->name.toStdString();
    }
}

// The session keeps the own bundle under the user name and the chains name
// both ends by address: either form finds one owner's keys, also in states
// saved when friends' keys went by address.
TEST(KeyStore, AnAccountsKeysAreFoundByNameAndByAddress)
{
    TestAccount alice(QStringLiteral("alice"));
    TestAccount bob(QStringLiteral("bob@example.org"));
    bob.publishTo(*alice.store);
    TestAccount{QStringLiteral("alice@example.org")}.publishTo(*bob.store);
    // Alice is found by address and bob by name, the reverse of the forms their keys came in
    // under.
    EXPECT_TRUE(alice.store->contains("alice@example.org", SMKeysStore::Table::Private));
    EXPECT_TRUE(alice.store->contains("bob", SMKeysStore::Table::Friend));
    EXPECT_TRUE(bob.store->contains("bob", SMKeysStore::Table::Private));
    // One owner: the address's key cannot be pinned again under the name.
    alice.store->setIdentityPublicKey("bob", generatePrivateKeyBundle(0).identity.publicKey);
    EXPECT_TRUE(alice.store->hasChangedIdentityKey("bob@example.org"));

    TestAccount carol(QStringLiteral("carol"));
    TestAccount dave(QStringLiteral("dave"));
    carol.publishTo(*dave.store);
    dave.publishTo(*carol.store);
    E2EMessageHeadRecord head;
    const QByteArray content =
        e2eMessageEncryption(*carol.store, "carol@example.org", "dave@example.org", "by address", head);
    ASSERT_FALSE(content.isEmpty());
    EXPECT_EQ(e2eMessageReceivedDecryption(*dave.store, head, "dave@example.org", "carol@example.org", content),
              "by address");
    EXPECT_EQ(e2eMessageSentDecryption(*carol.store, head, "carol@example.org", "dave@example.org", content),
              "by address");

    // A state saved with a friend's identity pinned under its address.
    QByteArray saved;
    QDataStream out(&saved, QIODevice::WriteOnly);
    // A fixed stream version keeps the byte layout of the hashes independent of the Qt the test is
    // built with.
    out.setVersion(QDataStream::Qt_5_15);
    // The fields follow the order in which restoreState reads them: two leading numbers, the send
    // steps and the windows, both empty, then the identity keys by owner. This form needs no
    // window lookup.
    out << quint32(0x74766b73) << quint8(1) << QHash<QString, int>() << QHash<QString, E2EReceiveWindow>()
        << QHash<QString, QByteArray>{{QStringLiteral("carol@example.org"), carol.bundle.identity.publicKey}};
    SMKeysStore restored;
    ASSERT_TRUE(restored.restoreState(saved));
    EXPECT_TRUE(restored.contains("carol", SMKeysStore::Table::Friend));
    // Had the address not been matched to the name, this would be taken as carol's first key and
    // no change noticed.
    restored.setIdentityPublicKey("carol", generatePrivateKeyBundle(0).identity.publicKey);
    EXPECT_TRUE(restored.hasChangedIdentityKey("carol"));
}

}  // namespace
