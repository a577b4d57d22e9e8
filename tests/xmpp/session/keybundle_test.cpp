// The key-bundle queries against the organisation's stored bundles: the own
// bundle as a step of the sign-in, its retries, and the friend and group
// bundles that report success only when the keys are there.

#include "signin_fixture.h"

#include "key_bundle_records.h"

#include "kxmpp/stream/client_rig.h"
#include "protobuf/velkchat.pb.h"
#include "support/log_capture.h"
#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/smkeysstore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using Xmpp::XmppManager;

TEST_F(SignInSuite, AnOwnBundleTheServerRefusesIsTriedSevenTimesAndStopsTheSignIn)
{
    DevServer::IqFault fault;
    fault.path = QStringLiteral("/protocol/xmpp/iq/keysbundlequery");
    fault.kind = DevServer::FaultKind::ReturnCode;
    fault.returnCode = 5;
    fault.description = QStringLiteral("no bundle today");
    ASSERT_TRUE(server->setIqFault(fault));
    LogCapture log;
    SignInRecorder recorder(manager());
    manager()->passwordLogin(account(), password(), "desk", false);
    ASSERT_TRUE(recorder.waitFor("queryMyKeyBundleFiled")) << qPrintable(recorder.events.join(", "));
    EXPECT_EQ(log.text().count("start to query self key bundle"), 7);
    EXPECT_TRUE(log.contains("query my key bundle failed: no bundle today, 5"));
    EXPECT_TRUE(log.contains("query my key bundle! failed Times:6"));
    EXPECT_EQ(recorder.count("queryMyKeyBundleFiled"), 1);
    EXPECT_EQ(recorder.count("p6"), 0);
    EXPECT_EQ(recorder.count("loginSucceed"), 0);
    EXPECT_FALSE(manager()->hasPeerKeyBundle(account()));
}

TEST_F(SignInSuite, AnOwnBundleQueryThatIsNotAnsweredIsSentAgainThenTriedAgain)
{
    // The first try's send and resend go unanswered; the second try is.
    ASSERT_TRUE(server->setIqFault(DevServer::IqFault::unanswered(QStringLiteral("/protocol/xmpp/iq/keysbundlequery"), 2)));
    const auto bundleQueries = [] {
        int sends = 0;
        for (const QJsonValue &row : server->rows(QStringLiteral("received")))
            sends += row.toObject().value("stanza").toString().contains("keysbundlequery");
        return sends;
    };
    const int before = bundleQueries();
    // Thirty ticks a send: a few seconds in all.
    manager()->iqManager().setCountdownIntervalMs(50);
    LogCapture log;
    SignInRecorder recorder(manager());
    manager()->passwordLogin(account(), password(), "desk", false);
    const bool signedIn = recorder.waitFor("loginSucceed", 30000);
    manager()->iqManager().setCountdownIntervalMs(1000);
    ASSERT_TRUE(signedIn) << qPrintable(log.text().right(3000));
    EXPECT_TRUE(log.contains("query my key bundle timeout"));
    EXPECT_TRUE(log.contains("start to query self key bundle, times:1"));
    EXPECT_FALSE(log.contains("start to query self key bundle, times:2"));
    EXPECT_EQ(bundleQueries() - before, 3);
    EXPECT_EQ(recorder.count("queryMyKeyBundleFiled"), 0);
}

TEST_F(SignInSuite, AnOwnBundleMissingAOneTimePublicKeyIsAskedForAgain)
{
    LogCapture log;
    SignInRecorder recorder(manager());
    manager()->passwordLogin("u1003", "demo-1003", "desk", false);
    ASSERT_TRUE(recorder.waitFor("loginSucceed")) << qPrintable(log.text().right(3000));
    EXPECT_TRUE(log.contains("query key bundle failed, lack of ot public key 1."));
    EXPECT_TRUE(log.contains("start to query self key bundle, times:1"));
    // The keys before the missing one stayed.
    EXPECT_TRUE(manager()->hasPeerKeyBundle("u1003"));
}

// Without its signed pre-key the account reads no message sent to it: a
// bundle whose signed key is missing or refused is asked for again, by a
// query that goes out, and the sign-in stops when none comes whole.
TEST_F(SignInSuite, AnOwnBundleWithoutASoundSignedKeyIsAskedForAgainAndStopsTheSignIn)
{
    const auto hex = [](const QByteArray &bundle) { return QString::fromLatin1(bundle.toHex()); };
    const auto bundleQueries = [] {
        int sends = 0;
        for (const QJsonValue &row : server->rows(QStringLiteral("received")))
            sends += row.toObject().value("stanza").toString().contains("keysbundlequery");
        return sends;
    };
    const std::string strangerKey = generatePrivateKeyBundle(0).signedPreKey.privateKey.toByteArray().toStdString();
    const struct {
        const char *what;
        std::string signedPrivateKey;
    } cases[] = {{"missing", std::string()}, {"of another pair", strangerKey}};
    for (const auto &c : cases) {
        E2EKeysPrivateBundle record;
        ASSERT_TRUE(record.ParseFromString(privateBundleRecord().toStdString()));
        record.mutable_signedkey()->set_privatekey(c.signedPrivateKey);
        ASSERT_TRUE(server->seed({{"key_bundles", QJsonObject{{"u1003", hex(QByteArray::fromStdString(
                                                                              record.SerializePartialAsString()))}}}}));
        const int before = bundleQueries();
        LogCapture log;
        SignInRecorder recorder(manager());
        manager()->passwordLogin("u1003", "demo-1003", "desk", false);
        ASSERT_TRUE(recorder.waitFor("queryMyKeyBundleFiled")) << c.what << qPrintable(recorder.events.join(", "));
        // Each try went out (the server's record of them may trail behind).
        EXPECT_TRUE(waitUntil([&] { return bundleQueries() - before >= 7; })) << c.what;
        EXPECT_TRUE(log.contains("query my key bundle! failed Times:6")) << c.what;
        EXPECT_EQ(recorder.count("loginSucceed"), 0) << c.what;
        EXPECT_FALSE(manager()->hasPeerKeyBundle("u1003")) << c.what;
        signOut();
    }
    // u1003's bundle as the suite seeded it.
    ASSERT_TRUE(server->seed({{"key_bundles", QJsonObject{{"u1003", hex(privateBundleRecord(nullptr, 1))}}}}));
}

TEST_F(SignInSuite, FriendAndGroupBundlesSaySoOnlyWhenTheKeysAreThere)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    QStringList answers;
    QObject watcher;
    QObject::connect(manager(), &XmppManager::peerBundleKeyQueried, &watcher,
                     [&](bool ok, const QString &name) { answers << QStringLiteral("%1 %2").arg(name).arg(ok); });
    // Neither the friend nor the group is a known peer yet: an account's
    // public keys are kept in the key store alone (a group member need be
    // no contact), a group's need its record.
    EXPECT_FALSE(manager()->hasPeerKeyBundle("u1002"));
    manager()->queryPeerKeyBundle("u1002");
    manager()->queryPeerKeyBundle("u1002");
    manager()->queryPeerKeyBundle("u1001_1");
    ASSERT_TRUE(waitUntil([&] { return answers.size() >= 2; }));
    settle(300);
    EXPECT_EQ(answers, QStringList({"u1002 1", "u1001_1 0"}));
    EXPECT_TRUE(manager()->hasPeerKeyBundle("u1002"));
    EXPECT_FALSE(SMKeysStore::instance()->isQueryPending("u1002"));

    // A group the account is not in is refused by the server: seven tries.
    LogCapture log;
    answers.clear();
    manager()->queryPeerKeyBundle("u2002_9");
    ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }, 30000));
    EXPECT_EQ(answers, QStringList{"u2002_9 0"});
    EXPECT_TRUE(log.contains("query muc room key bundle! failed Times:6"));

    manager()->logout();
    ASSERT_TRUE(waitUntil([&] { return manager()->connectState() == XmppManager::NotConnected; }));
    EXPECT_FALSE(manager()->queryFriendKeyBundle("u1002", 0));
    // Without a connection no query goes out, so none is answered: what
    // waits for those keys (a message typed meanwhile) is told at once.
    answers.clear();
    manager()->queryPeerKeyBundle("u1003");
    manager()->queryPeerKeyBundle("u1001_2");
    EXPECT_EQ(answers, QStringList({"u1003 0", "u1001_2 0"}));
    EXPECT_FALSE(SMKeysStore::instance()->isQueryPending("u1003"));
}

TEST_F(SignInSuite, WhichPeersHaveTheirBundle)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    XmppManager::setCustomerServiceName("u9000");
    const struct
    {
        const char *name;
        bool has;
    } cases[] = {
        {"", false},       {"u1001", true},         {"u1002", false}, {"u1001_1", false},
        {"bot_weather", true}, {"c1", true},         {"customerservice", true}, {"u9000", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(manager()->hasPeerKeyBundle(c.name), c.has) << c.name;
    XmppManager::setCustomerServiceName(QString());
}

}  // namespace
