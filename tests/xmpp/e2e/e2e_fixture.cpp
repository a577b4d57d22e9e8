/*
 * Sets up accounts with freshly generated keys and picks the end-to-end messages out of the
 * process log. The constructor files an account's private keys in its own store, and publishTo
 * later gives the matching public halves to another store. A capture notes how many messages exist
 * when it is made and returns only later ones, so captures can follow one another in a test.
 */
#include "xmpp/e2e/e2e_fixture.h"

#include "core/log_format.h"

#include <gtest/gtest.h>

TestAccount::TestAccount(const QString &accountName, int oneTimeKeys)
    : name(accountName), bundle(generatePrivateKeyBundle(oneTimeKeys))
{
    EXPECT_FALSE(bundle.identity.isNull());
    EXPECT_TRUE(store->setUserIdentityKeyPair(name, bundle.identity.privateKey, bundle.identity.publicKey));
    EXPECT_TRUE(store->setUserSignedKeyPair(name, bundle.signedPreKey.privateKey, publishedSignedKey()));
    for (auto it = bundle.oneTimeKeys.cbegin(); it != bundle.oneTimeKeys.cend(); ++it)
        EXPECT_TRUE(store->setUserOneTimeKeyPair(name, it.key(), it->privateKey, it->publicKey));
}

QByteArray TestAccount::publishedSignedKey() const
{
    return signedPreKeyWireForm(bundle.identity, bundle.signedPreKey.publicKey);
}

void TestAccount::publishTo(SMKeysStore &other) const
{
    EXPECT_TRUE(other.setIdentityPublicKey(name, bundle.identity.publicKey));
    EXPECT_TRUE(other.setSignedPublicKey(name, publishedSignedKey()));
    for (auto it = bundle.oneTimeKeys.cbegin(); it != bundle.oneTimeKeys.cend(); ++it)
        EXPECT_TRUE(other.setOneTimePublicKey(name, it.key(), it->publicKey));
}

// m_log is declared before m_start, so the log is open before its messages are counted.
E2eLogCapture::E2eLogCapture() : m_start(allMessages().size()) {}

QStringList E2eLogCapture::lines() const { return allMessages().mid(m_start); }

QStringList E2eLogCapture::allMessages()
{
    const QString marker = LogFormat::categoryTag(LogCategory::DataEncrypt) + QLatin1Char(' ');
    QStringList messages;
    for (const QString &line : LogCapture::allText().split(QLatin1Char('\n'))) {
        const int start = line.indexOf(marker);
        // The message ends at the last opening bracket, which starts the line's trailing part, so
        // brackets inside the message itself are kept.
        const int end = line.lastIndexOf(QLatin1String(" ("));
        if (start >= 0 && end > start)
            messages.append(line.mid(start + marker.size(), end - start - marker.size()));
    }
    return messages;
}
