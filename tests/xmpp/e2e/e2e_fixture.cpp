#include "xmpp/e2e/e2e_fixture.h"

#include <QMutex>
#include <QMutexLocker>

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

namespace {

QMutex captureMutex;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("tvx.e2e")) {
        QMutexLocker lock(&captureMutex);
        captured.append(message);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

}  // namespace

E2eLogCapture::E2eLogCapture()
{
    QMutexLocker lock(&captureMutex);
    captured.clear();
    previousHandler = qInstallMessageHandler(captureHandler);
}

E2eLogCapture::~E2eLogCapture() { qInstallMessageHandler(previousHandler); }

QStringList E2eLogCapture::lines() const
{
    QMutexLocker lock(&captureMutex);
    return captured;
}
