#include "model_fixture.h"

#include "core/crypto_random.h"
#include "kxmpp/kxmppstanza.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QDomDocument>

namespace {

class CryptoEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initOpenSsl(); }
};

const auto *cryptoEnvironment = ::testing::AddGlobalTestEnvironment(new CryptoEnvironment);

const QByteArray kHeadKey(32, '\x5a');

void storePrivateBundle(SMKeysStore &store, const QString &name, const PrivateKeyBundle &bundle)
{
    EXPECT_TRUE(store.setUserIdentityKeyPair(name, bundle.identity.privateKey, bundle.identity.publicKey));
    EXPECT_TRUE(store.setUserSignedKeyPair(name, bundle.signedPreKey.privateKey,
                                           signedPreKeyWireForm(bundle.identity, bundle.signedPreKey.publicKey)));
    for (auto it = bundle.oneTimeKeys.cbegin(); it != bundle.oneTimeKeys.cend(); ++it)
        EXPECT_TRUE(store.setUserOneTimeKeyPair(name, it.key(), it->privateKey, it->publicKey));
}

}  // namespace

TestSession::TestSession(const QString &accountName)
    : name(accountName), bundle(generatePrivateKeyBundle(3))
{
    storePrivateBundle(*store, address(), bundle);
}

void TestSession::publishTo(TestSession &other) const
{
    EXPECT_TRUE(other.store->setIdentityPublicKey(address(), bundle.identity.publicKey));
    EXPECT_TRUE(other.store->setSignedPublicKey(address(), signedPreKeyWireForm(bundle.identity, bundle.signedPreKey.publicKey)));
    for (auto it = bundle.oneTimeKeys.cbegin(); it != bundle.oneTimeKeys.cend(); ++it)
        EXPECT_TRUE(other.store->setOneTimePublicKey(address(), it.key(), it->publicKey));
}

void TestSession::shareGroup(const QString &group, TestSession &a, TestSession &b)
{
    const PrivateKeyBundle groupBundle = generatePrivateKeyBundle(3);
    storePrivateBundle(*a.store, group, groupBundle);
    storePrivateBundle(*b.store, group, groupBundle);
}

void ModelTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    Local::setWorkingDir(dir_.path() + QLatin1Char('/'));
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
    ASSERT_TRUE(Local::openDb(QStringLiteral("u1001@tarnovelix.test"), kHeadKey));
    signIn(me_);
}

void ModelTest::TearDown()
{
    Xmpp::setSessionContext(nullptr);
    Local::closeDb();
    Local::setWorkingDir(QString());
}

void ModelTest::reopenDatabases()
{
    Local::closeDb();
    ASSERT_TRUE(Local::openDb(QStringLiteral("u1001@tarnovelix.test"), kHeadKey));
}

void ModelTest::signIn(TestSession &session) { Xmpp::setSessionContext(&session); }

QDomElement elementOf(const QString &xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml, true)) << xml.toStdString();
    return document.documentElement();
}

QSharedPointer<Xmpp::ChatMessage> receive(const QString &xml)
{
    auto stanza = QSharedPointer<Xmpp::ChatMessage>::create();
    stanza->parse(elementOf(xml));
    return stanza;
}
