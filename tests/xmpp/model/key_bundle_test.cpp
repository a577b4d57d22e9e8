/*
 * Follows key bundles from a User or Group object into the key store, and checks which identity
 * key the store then encrypts to. Helpers turn generated keys into the protobuf records that a
 * friend's profile or a group carries, with damage added where a test wants a refusal. A bundle
 * takes the same checks whether it is set or restored at login. One that fails them must leave the
 * earlier bundle in place in the object, in the stored entry and in the store. The tests for a
 * restart imitate it by clearing the store and loading a new User from the stored entries.
 */
#include "peer_fixture.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "storage/localdatabase.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"

#include <QSignalSpy>

using Xmpp::Group;
using Xmpp::User;

namespace {

// Pointer and size are both passed because keys are raw bytes: built from the pointer alone, the
// string would end at the first zero byte.
std::string stdBytes(const QByteArray &bytes) { return std::string(bytes.constData(), size_t(bytes.size())); }
std::string stdBytes(const SecretBytes &bytes) { return stdBytes(bytes.toByteArray()); }

// Friends' keys go under their bare address.
const QString kU2 = QStringLiteral("u2@tarnovelix.test");

// The bundle a user publishes, in the form of its profile record.
QByteArray publicBundleBytes(const PrivateKeyBundle &keys, bool breakSignature = false)
{
    E2EKeysPublicBundle record;
    record.mutable_identitykey()->set_publickey(stdBytes(keys.identity.publicKey));
    QByteArray signedKey = signedPreKeyWireForm(keys.identity, keys.signedPreKey.publicKey);
    // Flips one bit of the last byte. The record still parses and keeps its length, so only the
    // check of the signature can tell it from a good one.
    if (breakSignature)
        signedKey[signedKey.size() - 1] = char(signedKey.at(signedKey.size() - 1) ^ 0x01);
    record.mutable_signedkey()->set_publickey(stdBytes(signedKey));
    for (auto it = keys.oneTimeKeys.cbegin(); it != keys.oneTimeKeys.cend(); ++it)
        record.add_onetimeprekeys()->set_publickey(stdBytes(it->publicKey));
    return Protobuf::serializeToBytes(record);
}

// The group form of the bundle: it carries the private halves as well, while the signed key's
// public part has the same wire form as in a friend's record.
QByteArray privateBundleBytes(const PrivateKeyBundle &keys)
{
    E2EKeysPrivateBundle record;
    record.mutable_identitykey()->set_publickey(stdBytes(keys.identity.publicKey));
    record.mutable_identitykey()->set_privatekey(stdBytes(keys.identity.privateKey));
    record.mutable_signedkey()->set_publickey(stdBytes(signedPreKeyWireForm(keys.identity, keys.signedPreKey.publicKey)));
    record.mutable_signedkey()->set_privatekey(stdBytes(keys.signedPreKey.privateKey));
    for (auto it = keys.oneTimeKeys.cbegin(); it != keys.oneTimeKeys.cend(); ++it) {
        E2EOneTimeKey *key = record.add_onetimeprekeys();
        key->set_publickey(stdBytes(it->publicKey));
        key->set_privatekey(stdBytes(it->privateKey));
    }
    return Protobuf::serializeToBytes(record);
}

class KeyBundleTest : public PeerTest
{
protected:
    SMKeysStore &store() { return *me_.store; }
    // The identity key the store would encrypt to.
    QByteArray identityInUse(const QString &peer)
    {
        // The chain is read only when the store reports success. Otherwise the result is empty,
        // which equals no real key, so a comparison with an expected key fails.
        SMKeysStore::Chain chain;
        return store().sendingChain(me_.address(), peer + QStringLiteral("@tarnovelix.test"), -1, &chain)
            ? chain.receiverIdentityKey
            : QByteArray();
    }
};

TEST_F(KeyBundleTest, FriendsBundleReachesTheStoreWhole)
{
    TestSession friendAccount(QStringLiteral("u2"));
    User user(QStringLiteral("u2"));
    user.setKeyBundle(publicBundleBytes(friendAccount.bundle));
    EXPECT_TRUE(store().contains(kU2, SMKeysStore::Table::Friend));
    EXPECT_EQ(identityInUse(QStringLiteral("u2")), friendAccount.bundle.identity.publicKey);
    // The same bytes again hand over nothing.
    QSignalSpy changes(&store(), &SMKeysStore::peerIdentityChanged);
    user.setKeyBundle(publicBundleBytes(friendAccount.bundle));
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(KeyBundleTest, NewIdentityKeyIsReportedAndNotUsedUntilAccepted)
{
    TestSession before(QStringLiteral("u2"));
    // A second session of the same name has freshly generated keys, as after a new installation.
    TestSession reinstalled(QStringLiteral("u2"));
    User user(QStringLiteral("u2"));
    user.setKeyBundle(publicBundleBytes(before.bundle));
    QSignalSpy changes(&store(), &SMKeysStore::peerIdentityChanged);
    user.setKeyBundle(publicBundleBytes(reinstalled.bundle));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), kU2);
    EXPECT_TRUE(store().hasChangedIdentityKey(kU2));
    // Reporting and using are separate steps: the store goes on with the old identity key until
    // the new one is accepted.
    EXPECT_EQ(identityInUse(QStringLiteral("u2")), before.bundle.identity.publicKey);
    store().acceptChangedIdentityKey(kU2);
    // The user already holds the new bundle, and setting the same bytes again hands nothing to the
    // store. Emptying it first makes the next call count as a change.
    user.setKeyBundle(QByteArray());
    user.setKeyBundle(publicBundleBytes(reinstalled.bundle));
    EXPECT_EQ(identityInUse(QStringLiteral("u2")), reinstalled.bundle.identity.publicKey);
}

TEST_F(KeyBundleTest, BadSignedPreKeyIsRefusedAlsoWhenRestored)
{
    TestSession forger(QStringLiteral("u3"));
    User user(QStringLiteral("u3"));
    user.setKeyBundle(publicBundleBytes(forger.bundle, true));
    EXPECT_FALSE(store().contains(QStringLiteral("u3@tarnovelix.test"), SMKeysStore::Table::Friend));
    // The explicit length takes in the whole literal: two leading bytes, twelve characters and the
    // closing zero byte.
    user.setKeyBundle(QByteArray("\x0a\x03not a bundle", 15));
    EXPECT_FALSE(store().contains(QStringLiteral("u3@tarnovelix.test"), SMKeysStore::Table::Friend));

    // At login the stored bundle takes the same way into the store.
    TestSession honest(QStringLiteral("u4"));
    Local::infoDbPut(QStringLiteral("user:u4:nickname"), QStringLiteral("Four"));
    // Written straight into the database, past setKeyBundle() and its checks, so that loading has
    // to do the refusing.
    Local::infoDbPut(QStringLiteral("user:u4:keyBundle"), publicBundleBytes(honest.bundle, true));
    User restored(QStringLiteral("u4"));
    ASSERT_TRUE(restored.loadAllProperties());
    EXPECT_FALSE(store().contains(QStringLiteral("u4@tarnovelix.test"), SMKeysStore::Table::Friend));
    Local::infoDbPut(QStringLiteral("user:u4:keyBundle"), publicBundleBytes(honest.bundle));
    // A new object, so that the repaired entry is read from the database and not from what the
    // first one already loaded.
    User again(QStringLiteral("u4"));
    ASSERT_TRUE(again.loadAllProperties());
    EXPECT_EQ(identityInUse(QStringLiteral("u4")), honest.bundle.identity.publicKey);
}

// A friend's bundle the store refuses (its signature broken, cut short, not
// a bundle) is not kept over the one in use: after a restart the friend is
// still written to under the keys that came before.
TEST_F(KeyBundleTest, BrokenFriendBundleLeavesTheEarlierKeysKept)
{
    TestSession friendAccount(QStringLiteral("u2"));
    const QByteArray good = publicBundleBytes(friendAccount.bundle);
    User user(QStringLiteral("u2"));
    user.setKeyBundle(good);
    const QByteArray badSignature = publicBundleBytes(friendAccount.bundle, true);
    // The three kinds of damage fail at different depths: a whole record with a wrong signature, a
    // record cut in half, and bytes that never were one.
    for (const QByteArray &broken : {badSignature, good.left(good.size() / 2), QByteArray("garbage")}) {
        user.setKeyBundle(broken);
        EXPECT_EQ(user.keyBundle(), good);
        EXPECT_EQ(entry(QStringLiteral("user:u2:keyBundle")).toByteArray(), good);
    }

    // The next start: the store knows the account's own keys alone.
    store().clear();
    // Only the account's own keys go back in. The friend's identity key found below must therefore
    // come from the stored entry, which shows that no broken bundle had replaced it.
    ASSERT_TRUE(store().setPrivateKeyBundle(me_.address(), me_.bundle));
    Local::infoDbPut(QStringLiteral("user:u2:nickname"), QStringLiteral("Two"));
    User restored(QStringLiteral("u2"));
    ASSERT_TRUE(restored.loadAllProperties());
    EXPECT_EQ(identityInUse(QStringLiteral("u2")), friendAccount.bundle.identity.publicKey);
}

TEST_F(KeyBundleTest, BrokenGroupBundleLeavesTheEarlierKeysInUse)
{
    const PrivateKeyBundle groupKeys = generatePrivateKeyBundle(2);
    const QByteArray good = privateBundleBytes(groupKeys);
    Group group(QStringLiteral("u1_2"));
    group.setKeyBundle(good);
    const QByteArray headKey = store().headKey(QStringLiteral("u1_2"));
    // An empty head key would make the comparisons in the loop hold without proving anything.
    ASSERT_FALSE(headKey.isEmpty());

    QByteArray truncated = good.left(good.size() / 2);
    PrivateKeyBundle badKeys = groupKeys;
    // Shortened to 31 bytes, the key still fits into a record that parses, so the refusal has to
    // come from looking at the key itself.
    badKeys.identity.privateKey = badKeys.identity.privateKey.left(31);
    for (const QByteArray &broken : {truncated, privateBundleBytes(badKeys), QByteArray("garbage")}) {
        group.setKeyBundle(broken);
        EXPECT_EQ(group.keyBundle(), good);
        EXPECT_EQ(entry(QStringLiteral("group:u1_2:keyBundle")).toByteArray(), good);
        EXPECT_EQ(store().headKey(QStringLiteral("u1_2")), headKey);
    }

    // A sound bundle with other keys does replace the old one, so the refusals above aren't the
    // group simply ignoring a second bundle.
    const PrivateKeyBundle rotated = generatePrivateKeyBundle(2);
    group.setKeyBundle(privateBundleBytes(rotated));
    EXPECT_NE(store().headKey(QStringLiteral("u1_2")), headKey);
}

}  // namespace
