// Subscriptions and friend requests through prosody's roster between the
// manager (u1001) and accounts of their own, and a contact's online text
// from the resources a second account signs in with.

#include "group_test_support.h"
#include "session_fixture.h"

#include "devserver/org_rig.h"
#include "lang/langkeys.h"
#include "lang/langtext.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmpprosteriq.h"
#include "kxmpp/kxmpprostermanager.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Xmpp::XmppManager;

// The manager is one shared instance, so each test signs it in afresh in SetUp, and the count of
// requests belongs to the fixture object. The peers the tests play against sign in as accounts
// seeded once for the suite.
class ContactRequests : public SessionCore
{
protected:
    static void SetUpTestSuite()
    {
        SessionCore::SetUpTestSuite();
        QJsonObject accounts;
        // The password follows from the name, "u3001" giving "pw-u3001", and peer() builds it the
        // same way; change one and the other must follow.
        for (const char *name : {"u3001", "u3002", "u3003", "u3004", "u3005"})
            accounts.insert(QLatin1String(name), QJsonObject{{"password", QStringLiteral("pw-") + name}});
        ASSERT_TRUE(server->seed(QJsonObject{{"accounts", accounts}}));
    }

    void SetUp() override
    {
        SessionCore::SetUp();
        XmppServerInfo::instance()->xmppDomain = server->domain();
        ASSERT_TRUE(signIn());
        requests = 0;
        // Connected once signed in, so a signal emitted during the sign-in is not counted.
        watch = QObject::connect(&manager(), &XmppManager::userSubscribedReqeust, [this] { ++requests; });
    }
    // The lambda captures the fixture, while the manager lives on, so the connection has to be cut
    // before the fixture goes.
    void TearDown() override { QObject::disconnect(watch); }

    XmppManager &manager() { return *XmppManager::instance(); }

    // The caller owns the rig. A failed sign-in is recorded as a failure, but the rig is still
    // returned and the test goes on with it. OnlineTextByResource builds its rigs directly,
    // because u1002 has another form of password.
    std::unique_ptr<OrgRig> peer(const QString &account, const QString &resource = QStringLiteral("desktop_1"))
    {
        auto rig = std::make_unique<OrgRig>(*server, account, QStringLiteral("pw-") + account, resource);
        EXPECT_TRUE(rig->signedIn()) << qPrintable(account);
        return rig;
    }

    // Whether the rig received a subscription presence of that type from u1001.
    static bool receivedFromManager(OrgRig &rig, KXmppPresence::Type type)
    {
        for (const KXmppPresence &presence : rig.rig.presences) {
            // Matched by prefix, since the sender's address may end in a resource. The "@" keeps a
            // longer name such as u10010 from matching.
            if (presence.from().startsWith(QStringLiteral("u1001@")) && presence.type() == type)
                return true;
        }
        return false;
    }

    // Until the manager stored u's request.
    bool requestArrives(const QString &user)
    {
        // The request travels through the server, so tests wait for it here before they accept or
        // refuse it.
        return waitUntil([&] { return manager().hasFriendRequest(user); }, 10000);
    }

    int requests = 0;
    QMetaObject::Connection watch;
};

TEST_F(ContactRequests, AcceptWithAndWithoutSubscribingBack)
{
    auto first = peer(QStringLiteral("u3001"));
    // The request goes to the bare address, without a resource.
    ASSERT_TRUE(first->rig.client->rosterManager()->subscribe(QStringLiteral("u1001@") + server->domain(),
                                                             QStringLiteral("hello from 3001")));
    ASSERT_TRUE(requestArrives(QStringLiteral("u3001")));
    // Requests are keyed by the bare user name, with the text of the request as the value.
    EXPECT_EQ(manager().friendRequests().value(QStringLiteral("u3001")), QStringLiteral("hello from 3001"));
    EXPECT_EQ(requests, 1);

    // With false as the last argument the manager approves u3001 and asks for nothing in return:
    // Subscribed must reach the peer, and Subscribe must not.
    EXPECT_TRUE(manager().acceptSubscription(QStringLiteral("u3001"), QString(), false));
    EXPECT_FALSE(manager().hasFriendRequest(QStringLiteral("u3001")));
    EXPECT_TRUE(waitUntil([&] { return receivedFromManager(*first, KXmppPresence::Subscribed); }));
    // The condition is never true, so this lasts the whole second. It gives an unwanted Subscribe
    // time to arrive; without it the next check could pass merely by being early.
    waitUntil([] { return false; }, 1000);
    EXPECT_FALSE(receivedFromManager(*first, KXmppPresence::Subscribe));

    auto second = peer(QStringLiteral("u3002"));
    // A request without a text must be stored too, so hasFriendRequest cannot depend on the text
    // being filled.
    second->rig.client->rosterManager()->subscribe(QStringLiteral("u1001@") + server->domain(), QString());
    ASSERT_TRUE(requestArrives(QStringLiteral("u3002")));
    EXPECT_TRUE(manager().acceptSubscription(QStringLiteral("u3002"), QStringLiteral("back"), true));
    // With true the manager also sends a request of its own, which u3002 sees as Subscribe.
    EXPECT_TRUE(waitUntil([&] { return receivedFromManager(*second, KXmppPresence::Subscribe); }));

    // Removing the contact ends both directions.
    EXPECT_TRUE(manager().removeContact(QStringLiteral("u3001"), QString()));
    // Unsubscribed withdraws the approval given to u3001 above, so the same rig is used to see it.
    EXPECT_TRUE(waitUntil([&] { return receivedFromManager(*first, KXmppPresence::Unsubscribed); }));
}

TEST_F(ContactRequests, RefusalsOfAStrangerAndOfAContact)
{
    auto stranger = peer(QStringLiteral("u3003"));
    stranger->rig.client->rosterManager()->subscribe(QStringLiteral("u1001@") + server->domain(), QString());
    ASSERT_TRUE(requestArrives(QStringLiteral("u3003")));
    // For a stranger the refusal returns true and is sent out, so the peer gets Unsubscribed.
    EXPECT_TRUE(manager().refuseSubscription(QStringLiteral("u3003"), QString()));
    EXPECT_FALSE(manager().hasFriendRequest(QStringLiteral("u3003")));
    EXPECT_TRUE(waitUntil([&] { return receivedFromManager(*stranger, KXmppPresence::Unsubscribed); }));

    // A contact's request is only dropped.
    Xmpp::XmppPeerStorage::instance()->setContactIds({"u1002"}, false);
    // One entry is held for each user: the second call replaces "old" with "new" rather than
    // adding to it.
    manager().addFriendRequest(QStringLiteral("u1002"), QStringLiteral("old"));
    manager().addFriendRequest(QStringLiteral("u1002"), QStringLiteral("new"));
    EXPECT_EQ(manager().friendRequests().value(QStringLiteral("u1002")), QStringLiteral("new"));
    // False here means that nothing was refused, yet the stored request is gone afterwards.
    EXPECT_FALSE(manager().refuseSubscription(QStringLiteral("u1002"), QString()));
    EXPECT_FALSE(manager().hasFriendRequest(QStringLiteral("u1002")));
}

TEST_F(ContactRequests, RequestersOnlyAccountsOfThisServer)
{
    const QString domain = server->domain();
    // In turn: another domain, two subdomains of this one, a name on the right domain that is not
    // of the user form, and an empty name.
    const QString refused[] = {QStringLiteral("u3004@elsewhere.test"), QStringLiteral("u1001_1@conference.") + domain,
                               QStringLiteral("mucmessagestatus.") + domain, QStringLiteral("bot_1@") + domain,
                               QStringLiteral("@") + domain};
    for (const QString &from : refused) {
        manager().takeSubscriptionRequest(from, QStringLiteral("x"));
        // The count runs on through the loop, so an address wrongly let through fails its own turn
        // and each later one; the first address reported is the culprit.
        EXPECT_EQ(requests, 0) << qPrintable(from);
    }
    // The last address has nothing before the "@" and must not have left an entry under the empty
    // name.
    EXPECT_FALSE(manager().hasFriendRequest(QString()));
    // The same user name as in the first refused address, so the domain alone makes the
    // difference.
    manager().takeSubscriptionRequest(QStringLiteral("u3004@") + domain, QStringLiteral("x"));
    EXPECT_TRUE(manager().hasFriendRequest(QStringLiteral("u3004")));
    // Taken out again so that the shared manager does not keep the request after the test.
    manager().removeFriendRequest(QStringLiteral("u3004"), false);
}

TEST_F(ContactRequests, OnlineTextByResource)
{
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    store->setContactIds({"u1002", "u1003"}, false);
    const QString offline = langText(lng_user_online_unavailable);
    // u1003 is a contact with no rig signed in here, which gives the offline text.
    EXPECT_EQ(manager().onlineStatus(QStringLiteral("u1003")), qMakePair(false, offline));

    OrgRig mobile(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("mobile"));
    ASSERT_TRUE(mobile.signedIn());
    EXPECT_TRUE(waitUntil([&] { return manager().isUserOnline(QStringLiteral("u1002")); }));
    EXPECT_EQ(manager().onlineStatus(QStringLiteral("u1002")),
              qMakePair(true, langText(lng_user_online_mobile_available)));

    // The mobile rig is still signed in, so u1002 now has two resources, and the desktop's text
    // must win over the mobile's.
    OrgRig desktop(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("desktop_1"));
    ASSERT_TRUE(desktop.signedIn());
    // The wait is for the text, because isUserOnline has been true since the mobile signed in and
    // would not show that the desktop's presence had arrived.
    EXPECT_TRUE(waitUntil([&] { return manager().onlineStatus(QStringLiteral("u1002")).second
                                       == langText(lng_user_online_available); }));

    // Not a contact: offline whatever the roster holds.
    store->setContactIds({"u1003"}, false);
    // Both rigs are still online at this point; taking u1002 out of the contact ids is enough to
    // change the answer.
    EXPECT_EQ(manager().onlineStatus(QStringLiteral("u1002")), qMakePair(false, offline));
    EXPECT_FALSE(manager().isUserOnline(QStringLiteral("u1002")));
}

TEST_F(ContactRequests, AutoAddRefusedWhileDisconnected)
{
    signOut();
    EXPECT_FALSE(manager().autoAddUser(QStringLiteral("u3004")));
    EXPECT_FALSE(manager().autoAddUser(QString()));
}

TEST_F(ContactRequests, AddingAFriendMakesTheRosterFriendshipOnBothSides)
{
    // Signed in before the friendship is made, so that its own roster can be watched as well as
    // the manager's.
    auto friendToBe = peer(QStringLiteral("u3005"));
    const QString mine = QStringLiteral("u3005@") + server->domain();
    const QString theirs = QStringLiteral("u1001@") + server->domain();
    Xmpp::setSignedInUser(account());
    ASSERT_TRUE(manager().autoAddUser(QStringLiteral("u3005")));
    // Both means that each side receives the other's presence. The client is a parameter, so one
    // check serves the two rosters.
    const auto both = [](KXmppClient &client, const QString &jid) {
        return client.rosterManager()->getRosterEntry(jid).subscriptionType() == KXmppRosterIq::Item::Both;
    };
    EXPECT_TRUE(waitUntil([&] { return both(manager().client(), mine); }, 15000));
    EXPECT_TRUE(waitUntil([&] { return both(*friendToBe->rig.client, theirs); }, 15000));
    // The peer's resource showing up proves that presence really flows over the new subscription,
    // beyond what the roster entry says.
    EXPECT_TRUE(waitUntil([&] { return manager().client().rosterManager()->getResources(mine).contains("desktop_1"); },
                          10000));
    // Each account must find the other in its own list of changes, not just the one that did the
    // adding.
    EXPECT_TRUE(syncChanges(*server, account(), 3).contains(QStringLiteral("u3005 add")));
    EXPECT_TRUE(syncChanges(*server, QStringLiteral("u3005"), 3).contains(QStringLiteral("u1001 add")));
    // No subscription request was needed on either side.
    EXPECT_EQ(requests, 0);
    EXPECT_FALSE(receivedFromManager(*friendToBe, KXmppPresence::Subscribe));
}

TEST_F(ContactRequests, PushStatesPerUserAndGroup)
{
    Xmpp::setSignedInUser(account());
    ASSERT_TRUE(manager().setPushState(QStringLiteral("u1002"), false));
    ASSERT_TRUE(manager().setPushState(QStringLiteral("u1001_1"), true));
    const auto state = [&](const QString &peerName) {
        for (const QJsonValue &row : server->rows(QStringLiteral("push_states"))) {
            if (row[QStringLiteral("account")].toString() == account()
                && row[QStringLiteral("peer")].toString() == peerName)
                return row[QStringLiteral("open")].toInt();
        }
        // No row gives -1, which keeps "not stored yet" apart from a stored 0.
        return -1;
    };
    // The group's state was set last, so the wait is for its row, and the user's row is then read
    // without waiting.
    EXPECT_TRUE(waitUntil([&] { return state(QStringLiteral("u1001_1")) == 1; }, 15000));
    EXPECT_EQ(state(QStringLiteral("u1002")), 0);

    // The account's private settings bring them back.
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    ASSERT_TRUE(manager().syncPrivateInfoWithVersion(0));
    EXPECT_TRUE(waitUntil([&] {
        // The store may not hold the user yet, so a null is taken as "not there yet" and the wait
        // goes on.
        const Xmpp::User *user = store->user(QStringLiteral("u1002"));
        return user && !user->pushState();
    }, 15000));
}

}  // namespace
