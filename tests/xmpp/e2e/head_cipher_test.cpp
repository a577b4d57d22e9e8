/*
 * Seals message heads and quoted replies in one account's store and opens them in another's, then
 * damages the sealed form and expects an empty result. The fixture exchanges public keys both ways
 * first, since each side derives the pair's head key from its own private keys and the other's
 * public ones. Captured log lines are checked for count, wording and the absence of keys.
 */
#include "xmpp/e2e/e2e_fixture.h"
#include "xmpp/e2e/e2eheadcipher.h"

#include <gtest/gtest.h>

namespace {

class HeadCipher : public ::testing::Test {
protected:
    HeadCipher()
    {
        alice.publishTo(*bob.store);
        bob.publishTo(*alice.store);
    }
    TestAccount alice{QStringLiteral("alice")};
    TestAccount bob{QStringLiteral("bob")};
};

TEST_F(HeadCipher, HeadRoundTripAndTampering)
{
    const QByteArray head = QByteArray::fromHex("08011002") + QByteArray(150, 'h');
    const QByteArray sealed = e2eMessageHeadEncryption(*alice.store, "alice", "bob", head);
    ASSERT_FALSE(sealed.isEmpty());
    // Sealing the same head twice gives different bytes, so sealed heads cannot be compared to
    // tell whether their contents match.
    EXPECT_NE(sealed, e2eMessageHeadEncryption(*alice.store, "alice", "bob", head));
    EXPECT_EQ(e2eMessageHeadDecryption(*bob.store, "bob", "alice", sealed), head);
    // The key belongs to the pair, so the sender can open its own sealed head too.
    EXPECT_EQ(e2eMessageHeadDecryption(*alice.store, "alice", "bob", sealed), head);

    TestAccount carol(QStringLiteral("carol"));
    // Carol gets alice's public keys, so the refusal below comes from the key of another pair, not
    // from a missing one.
    alice.publishTo(*carol.store);
    QStringList refusals;
    for (int at : {0, 20, sealed.size() - 40, sealed.size() - 1}) {
        QByteArray bad = sealed;
        bad[at] = char(bad.at(at) ^ 0x80);
        // A fresh capture in each round holds that round's refusal alone: one line per damaged
        // head.
        E2eLogCapture logs;
        EXPECT_TRUE(e2eMessageHeadDecryption(*bob.store, "bob", "alice", bad).isEmpty()) << at;
        EXPECT_EQ(logs.lines().size(), 1);
    }
    for (const QByteArray &bad : {sealed.left(sealed.size() - 1), sealed.left(63), QByteArray(),
                                  sealed + QByteArray(16, 'x')})
        EXPECT_TRUE(e2eMessageHeadDecryption(*bob.store, "bob", "alice", bad).isEmpty()) << bad.size();
    EXPECT_TRUE(e2eMessageHeadDecryption(*carol.store, "carol", "alice", sealed).isEmpty());
}

TEST_F(HeadCipher, ReplyIsLowercaseHexAndChecked)
{
    const QString quoted = QStringLiteral("quoted \u00e9t\u00e9 text");
    const QString hex = e2eMessageReplyEncryption(*alice.store, "alice", "bob", quoted);
    ASSERT_FALSE(hex.isEmpty());
    EXPECT_EQ(hex, hex.toLower());
    EXPECT_EQ(e2eMessageReplyDecryption(*bob.store, "bob", "alice", hex), quoted);
    EXPECT_TRUE(e2eMessageReplyDecryption(*bob.store, "bob", "alice", hex.toUpper() + "zz").isEmpty());
    // Two digits are one whole byte, so what is left is still valid hex and has to be refused when
    // it is opened.
    EXPECT_TRUE(e2eMessageReplyDecryption(*bob.store, "bob", "alice", hex.left(hex.size() - 2)).isEmpty());
    EXPECT_TRUE(e2eMessageReplyDecryption(*bob.store, "bob", "alice", "plain text").isEmpty());

    E2eLogCapture logs;
    EXPECT_TRUE(e2eMessageReplyEncryption(*alice.store, "alice", "nobody", quoted).isEmpty());
    EXPECT_EQ(logs.lines(),
              QStringList{"messageReplyEncryption faild, head key empty. self:alice, other:nobody"});
}

TEST_F(HeadCipher, LogsCarryNoKeyMaterial)
{
    E2eLogCapture logs;
    const QByteArray headKey = alice.store->headKey("alice", "bob");
    const QByteArray sealed = e2eMessageHeadEncryption(*alice.store, "alice", "bob", "head bytes");
    QByteArray bad = sealed;
    bad[5] = char(bad.at(5) ^ 1);
    e2eMessageHeadDecryption(*bob.store, "bob", "alice", bad);
    e2eMessageReplyDecryption(*bob.store, "bob", "alice", QString::fromLatin1(bad.toHex()));
    const QList<QByteArray> secrets = {headKey, alice.bundle.identity.privateKey.toByteArray(),
                                       bob.bundle.identity.privateKey.toByteArray(), sealed.right(32)};
    // Without a line to look at, the loops below would pass having checked nothing.
    ASSERT_FALSE(logs.lines().isEmpty());
    for (const QString &line : logs.lines()) {
        for (const QByteArray &secret : secrets) {
            EXPECT_FALSE(line.contains(QString::fromLatin1(secret.toHex()), Qt::CaseInsensitive)) << line.toStdString();
            EXPECT_FALSE(line.contains(QString::fromLatin1(secret.toBase64()))) << line.toStdString();
            // The first 8 bytes, 16 hex digits, also catch a key logged in shortened form.
            EXPECT_FALSE(line.contains(QString::fromLatin1(secret.left(8).toHex()), Qt::CaseInsensitive));
        }
    }
}

}  // namespace
