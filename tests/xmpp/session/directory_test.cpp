// The public directory and the searches: answers as the server may send
// them read by the result slots (pages, totals, failure forms), the groups
// of a directory answer, and the server's own pages and switches.

#include "group_test_support.h"
#include "session_fixture.h"

#include "protobuf/serialization.h"
#include "storage/localdatabase.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/iq/searchiqs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/directoryresults.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

#include <QDomDocument>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using Xmpp::XmppManager;

// What one directory signal carried, read during the emission.
struct Page
{
    // The id of the query, by which a test tells its own answer from others when several searches
    // are under way.
    QString id;
    QStringList names;
    QList<bool> persisted;
    qulonglong total = 0;
    QString filter;
    // Stays -1 for the two query signals, which carry no result; the two search signals fill it
    // in.
    int result = -1;
    // Null once the peer is freed.
    QList<QPointer<Xmpp::Peer>> peers;
};

// Names and flags are copied while the peers are alive, because a page's peers may be freed once
// the signal has been delivered. The pointers are kept just to tell later which peers were.
Page pageOf(const QString &id, const QVector<Xmpp::Peer *> &peers)
{
    Page page;
    page.id = id;
    for (Xmpp::Peer *peer : peers) {
        page.names << peer->name();
        page.persisted << peer->persist;
        page.peers << peer;
    }
    return page;
}

// Has the query read an answer of that kind whose result text is the message.
template <typename Query>
void answer(Query &query, const char *kind, const google::protobuf::MessageLite *message)
{
    QDomDocument document;
    QDomElement iq = document.createElement(QStringLiteral("iq"));
    iq.setAttribute(QStringLiteral("type"), QLatin1String(kind));
    // The answer carries the query's own id, and below its own element name and namespace, so the
    // query can recognise it as its own.
    iq.setAttribute(QStringLiteral("id"), query.id());
    QDomElement payload = document.createElementNS(query.elementNamespace(), query.elementName());
    QDomElement result = document.createElement(QStringLiteral("result"));
    // Without a message the result element stays empty. This is how the tests make a success that
    // holds no data, and an error.
    if (message)
        result.appendChild(document.createTextNode(QString::fromLatin1(Protobuf::serializeToByteArray(*message))));
    payload.appendChild(result);
    iq.appendChild(payload);
    query.parse(iq);
}

// Four signals are gathered into one list in order of arrival, so a test reads its answers by
// index. Signing in is left to the tests that need the server; the others hand made-up answers to
// the code directly.
class Directory : public SessionCore
{
protected:
    void SetUp() override
    {
        SessionCore::SetUp();
        XmppServerInfo::instance()->xmppDomain = server->domain();
        // Connected before anything a test connects itself. Qt calls receivers in the order they
        // were connected, so the fixture sees a page whole even if a later receiver takes groups
        // out of it.
        watches << QObject::connect(&manager(), &XmppManager::publicUserQueryReceived,
                                    [this](const QString &id, QVector<Xmpp::Peer *> *users, qulonglong total,
                                           const QString &filter) {
                                        Page page = pageOf(id, *users);
                                        page.total = total;
                                        page.filter = filter;
                                        pages << page;
                                    })
                << QObject::connect(&manager(), &XmppManager::publicGroupQueryReceived,
                                    [this](const QString &id, QVector<Xmpp::Peer *> *groups, qulonglong total,
                                           const QString &filter) {
                                        Page page = pageOf(id, *groups);
                                        page.total = total;
                                        page.filter = filter;
                                        pages << page;
                                    })
                << QObject::connect(&manager(), &XmppManager::publicUsersSearchReceived,
                                    [this](const QString &id, Xmpp::XmppResult result,
                                           const QVector<Xmpp::Peer *> &users) {
                                        Page page = pageOf(id, users);
                                        page.result = result;
                                        pages << page;
                                    })
                << QObject::connect(&manager(), &XmppManager::publicGroupsSearchReceived,
                                    [this](const QString &id, Xmpp::XmppResult result,
                                           const QVector<Xmpp::Peer *> &groups) {
                                        Page page = pageOf(id, groups);
                                        page.result = result;
                                        pages << page;
                                    });
    }
    void TearDown() override
    {
        // These lambdas capture the fixture too, and the manager outlives it.
        for (const QMetaObject::Connection &watch : watches)
            QObject::disconnect(watch);
        // A fault left in the server would otherwise hit the requests of a later test.
        server->clearFaults();
    }

    XmppManager &manager() { return *XmppManager::instance(); }

    // A result slot called by name, as the result pattern calls it.
    void callSlot(const char *slot, Xmpp::XmppResult result, KXmppStanza *iq)
    {
        // The direct connection runs the slot before invokeMethod returns, so callers can check
        // the pages at once, without waiting. The slot is found by its name and argument types at
        // run time: a renamed slot still compiles and fails here. The assertion leaves just this
        // helper, not the test that called it.
        ASSERT_TRUE(QMetaObject::invokeMethod(&manager(), slot, Qt::DirectConnection, Q_ARG(Xmpp::XmppResult, result),
                                              Q_ARG(KXmppStanza *, iq)));
    }

    bool nextPage(int count)
    {
        // The count is of all pages since the test began or last cleared the list, not of new
        // ones: after two answers the next wait is for 3.
        return waitUntil([&] { return pages.size() >= count; }, 15000);
    }

    QList<Page> pages;
    QList<QMetaObject::Connection> watches;
};

// Builds an answer with the given return code and the users u800, u801 and so on. The users are
// put in whatever the code, so a failing answer still carries data that the reader has to ignore.
PublicUserGetResponse usersAnswer(int code, int count, bool withTotal)
{
    PublicUserGetResponse response;
    response.mutable_result()->set_return_code(code);
    response.mutable_result()->set_description("");
    // Left unset, the field is missing from the answer, which the reader must report as a total of
    // 0.
    if (withTotal)
        response.set_totalcount(200);
    for (int i = 0; i < count; ++i) {
        StrangerInfo *user = response.add_publicuserlist();
        user->set_username("u80" + std::to_string(i));
        user->set_nickname("Page user");
    }
    return response;
}

TEST_F(Directory, UserPagesTotalsAndFailureForms)
{
    // The first two cases differ in the total alone, 200 or 0. The third carries two users and a
    // total of 200 under return code 7, and must give an empty page with total 0. The last two
    // have no message: one is a success with nothing in it, the other an error.
    struct Case
    {
        const char *kind;
        bool withMessage;
        int code;
        bool withTotal;
        QStringList names;
        qulonglong total;
    } const cases[] = {
        {"result", true, 0, true, {"u800", "u801"}, 200},
        {"result", true, 0, false, {"u800", "u801"}, 0},
        {"result", true, 7, true, {}, 0},
        {"result", false, 0, true, {}, 0},
        {"error", false, 0, true, {}, 0},
    };
    for (const Case &c : cases) {
        pages.clear();
        Xmpp::PublicPeerQuery query(Xmpp::PublicPeerQuery::PublicUsers, QStringLiteral("Page"));
        const PublicUserGetResponse response = usersAnswer(c.code, 2, c.withTotal);
        answer(query, c.kind, c.withMessage ? &response : nullptr);
        callSlot("onPublicUserQueryResult",
                 QLatin1String(c.kind) == QLatin1String("error") ? Xmpp::XmppResultError : Xmpp::XmppResultSuccess,
                 &query);
        // Failures must answer as well, and exactly once; a screen waiting for its page would
        // otherwise wait on.
        ASSERT_EQ(pages.size(), 1) << c.kind << c.code;
        EXPECT_EQ(pages[0].names, c.names) << c.kind << c.code;
        EXPECT_EQ(pages[0].total, c.total) << c.kind << c.code;
        // The filter comes back just with a page that could be read: "Page" for the first two
        // cases, empty for the other three.
        EXPECT_EQ(pages[0].filter, c.code == 0 && c.withMessage ? QStringLiteral("Page") : QString());
        // A page is shown, not kept.
        for (bool persisted : pages[0].persisted)
            EXPECT_FALSE(persisted);
    }

    // A time-out of a search still answers, with its failure.
    pages.clear();
    // This query never gets an answer to parse, so the slot must cope with an empty one. It
    // reports the time-out as a plain error.
    Xmpp::PublicPeerQuery search(Xmpp::PublicPeerQuery::PublicUsers, QString());
    callSlot("onPublicUsersSearchResult", Xmpp::XmppResultTimeout, &search);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].result, Xmpp::XmppResultError);
}

TEST_F(Directory, GroupsListTheUserOnceAndStoreTheirOwners)
{
    const AccountStores stores(server->domain());
    PublicMucGetResponse response;
    response.mutable_result()->set_return_code(0);
    // Whether the user is a member and whether the member list names them are set apart, because
    // an answer can say the one without the other.
    const auto add = [&](const char *id, bool member, const char *owner, bool listsSelf,
                         const char *ownerNickname = "Owner nickname") {
        MucroomBasicSearchInfo *found = response.add_publicmuclist();
        MucRoomInfo *room = found->mutable_mucroom();
        room->set_mucroommname(id);
        room->set_versioncode(1);
        room->set_subject("Room");
        room->set_owner(owner);
        room->set_membercount(12);
        if (listsSelf)
            room->add_memberinfolist()->set_username("u1001");
        found->set_ismember(member);
        found->mutable_owner()->set_username(owner);
        found->mutable_owner()->set_nickname(ownerNickname);
    };
    // The first group says it both ways, and the user must still be listed once. The second has
    // the flag alone, and the user must be added. The third has neither, and the user must stay
    // out.
    add("u7001_1", true, "u7001", true);
    add("u7001_2", true, "u7001", false, "Owner renamed");
    add("u7002_1", false, "u7002", false);
    // An owner named in another form keys no user.
    add("u7003_1", false, "u7003_1", false);

    int added = 0;
    // Watched during the one call below and cut right after it, so that the count covers nothing
    // else.
    const QMetaObject::Connection watch =
        QObject::connect(&manager(), &XmppManager::peersUserAdded, [&](Xmpp::User *) { ++added; });
    const QVector<Xmpp::Peer *> groups = Xmpp::directoryGroups(response, false, QStringLiteral("u1001"));
    QObject::disconnect(watch);
    EXPECT_EQ(added, 0);
    ASSERT_EQ(groups.size(), 4);
    // Just the owner is left out: the group itself is still among the four returned.
    EXPECT_FALSE(Xmpp::XmppPeerStorage::instance()->user(QStringLiteral("u7003_1")));
    const auto *first = static_cast<Xmpp::PublicGroup *>(groups[0]);
    EXPECT_EQ(first->members().count(QStringLiteral("u1001")), 1);
    // The count is the one the answer states, 12, although the member list holds a single name.
    EXPECT_EQ(first->memberCount, 12);
    EXPECT_FALSE(first->persist);
    EXPECT_EQ(static_cast<Xmpp::Group *>(groups[1])->members().count(QStringLiteral("u1001")), 1);
    EXPECT_FALSE(static_cast<Xmpp::Group *>(groups[2])->hasMember(QStringLiteral("u1001")));
    // Owners not held before are stored, quietly: no signal adds them to
    // the contact list.
    Xmpp::User *owner = Xmpp::XmppPeerStorage::instance()->user(QStringLiteral("u7002"));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->nickname(), QStringLiteral("Owner nickname"));
    // An owner of two groups of the page is stored by its later card.
    EXPECT_EQ(Xmpp::XmppPeerStorage::instance()->user(QStringLiteral("u7001"))->nickname(),
              QStringLiteral("Owner renamed"));
    // The later nickname must have reached the local records as well as the user in memory, even
    // though the groups were read with false.
    EXPECT_EQ(Local::infoDbGet(QStringLiteral("user:u7001:nickname"), false).toString(), QStringLiteral("Owner renamed"));
    // The groups returned belong to the caller, who has to free them.
    qDeleteAll(groups);

    // The same answer read with true: now the groups are marked to be kept.
    const QVector<Xmpp::Peer *> kept = Xmpp::directoryGroups(response, true, QStringLiteral("u1001"));
    EXPECT_TRUE(kept[0]->persist);
    qDeleteAll(kept);
}

// The names a directory answer gives key its peers; a name of another form
// would be taken for a peer of another kind by every lookup, and a stored
// search answer would write records under it.
TEST_F(Directory, RecordsUnderNamesOfAnotherFormMakeNoPeer)
{
    const AccountStores stores(server->domain());
    PublicUserGetResponse users;
    users.mutable_result()->set_return_code(0);
    // A name of the group form, an empty one and one with another prefix come before the good one,
    // so a bad record must be skipped without ending the reading.
    for (const char *name : {"u7401_1", "", "bot_7401", "u7402"}) {
        StrangerInfo *user = users.add_publicuserlist();
        user->set_username(name);
        user->set_nickname("Listed");
    }
    const QVector<Xmpp::Peer *> found = Xmpp::directoryUsers(users, true);
    QStringList names;
    for (const Xmpp::Peer *peer : found)
        names << peer->name();
    EXPECT_EQ(names, QStringList{QStringLiteral("u7402")});
    EXPECT_EQ(Local::infoDbGet(QStringLiteral("user:u7402:nickname"), false).toString(), QStringLiteral("Listed"));
    // An invalid value means that no record exists. The peer must be missing from the result and
    // must also have left nothing behind in the database.
    EXPECT_FALSE(Local::infoDbGet(QStringLiteral("user:u7401_1:nickname"), false).isValid());
    qDeleteAll(found);

    PublicMucGetResponse groups;
    groups.mutable_result()->set_return_code(0);
    // The reverse of the users' case: here the plain user name is the wrong form, and u7403_1 is
    // the one that passes.
    for (const char *name : {"u7403", "", "u7403_1"}) {
        MucroomBasicSearchInfo *record = groups.add_publicmuclist();
        record->mutable_mucroom()->set_mucroommname(name);
        record->mutable_mucroom()->set_versioncode(1);
        record->mutable_mucroom()->set_subject("Listed room");
        record->set_ismember(true);
    }
    const QVector<Xmpp::Peer *> rooms = Xmpp::directoryGroups(groups, true, QStringLiteral("u1001"));
    names.clear();
    for (const Xmpp::Peer *peer : rooms)
        names << peer->name();
    // A filter that dropped too much would fail here as surely as one that let the others in.
    EXPECT_EQ(names, QStringList{QStringLiteral("u7403_1")});
    EXPECT_TRUE(Local::infoDbGet(QStringLiteral("group:u7403_1:members"), false).isValid());
    EXPECT_FALSE(Local::infoDbGet(QStringLiteral("group:u7403:members"), false).isValid());
    qDeleteAll(rooms);
}

// A search answer is written under the group's own records: for a group the
// account holds, the member list it writes must still be the group's.
TEST_F(Directory, ASearchAnswerKeepsTheStoredMembersOfAHeldGroup)
{
    const AccountStores stores(server->domain());
    const QStringList members{QStringLiteral("u1001"), QStringLiteral("u1002"), QStringLiteral("u1003")};
    // Put in the store with three members before the search, so that there is a list to lose.
    Xmpp::Group held(QStringLiteral("u7501_1"));
    held.setMembers(members);
    ASSERT_TRUE(Xmpp::XmppPeerStorage::instance()->addGroup(held, false));

    PublicMucGetResponse response;
    response.mutable_result()->set_return_code(0);
    // Neither record carries a member list; each says just that the user is a member. Written as
    // it stands, that would cut the held group down to u1001 alone.
    for (const char *id : {"u7501_1", "u7502_1"}) {
        MucroomBasicSearchInfo *found = response.add_publicmuclist();
        found->mutable_mucroom()->set_mucroommname(id);
        found->mutable_mucroom()->set_subject("Found room");
        found->set_ismember(true);
    }
    const QVector<Xmpp::Peer *> groups = Xmpp::directoryGroups(response, true, QStringLiteral("u1001"));
    ASSERT_EQ(groups.size(), 2);
    const auto *found = static_cast<Xmpp::Group *>(groups[0]);
    EXPECT_EQ(found->members().count(QStringLiteral("u1001")), 1);
    // All three members are still there, in their order.
    EXPECT_EQ(Local::infoDbGet(QStringLiteral("group:u7501_1:members"), false).toStringList(), members);
    // The answer does replace the name, so the group's record is not simply left untouched: just
    // the members are protected.
    EXPECT_EQ(Local::infoDbGet(QStringLiteral("group:u7501_1:nickname"), false).toString(), QStringLiteral("Found room"));
    // A group not held lists the user alone, as before.
    EXPECT_EQ(Local::infoDbGet(QStringLiteral("group:u7502_1:members"), false).toStringList(),
              QStringList{QStringLiteral("u1001")});
    qDeleteAll(groups);
}

TEST_F(Directory, AGroupPageLeavesTheGroupsAReceiverTookAndFreesTheRest)
{
    const AccountStores stores(server->domain());
    PublicMucGetResponse response;
    response.mutable_result()->set_return_code(0);
    for (const char *id : {"u7001_1", "u7001_2"}) {
        MucRoomInfo *room = response.add_publicmuclist()->mutable_mucroom();
        room->set_mucroommname(id);
        room->set_owner("u7001");
    }
    // A screen keeps the first group by taking it out of the page.
    QVector<Xmpp::Peer *> kept;
    // The context of the connection below. It is declared after the list that the lambda fills, so
    // it is destroyed first and the connection ends before the list does.
    QObject screen;
    // The signal passes a pointer to the page's own list. Taking a group out of it is how a
    // receiver claims the group; what is left in the list is freed after the signal.
    QObject::connect(&manager(), &XmppManager::publicGroupQueryReceived, &screen,
                     [&](const QString &, QVector<Xmpp::Peer *> *groups) { kept << groups->takeFirst(); });
    Xmpp::PublicPeerQuery query(Xmpp::PublicPeerQuery::PublicGroups, QString());
    answer(query, "result", &response);
    callSlot("onPublicGroupQueryResult", Xmpp::XmppResultSuccess, &query);
    ASSERT_EQ(pages.size(), 1);
    // The fixture's watch ran first and saw both groups, so there are pointers to the one taken
    // and to the one left.
    ASSERT_EQ(pages[0].peers.size(), 2);
    EXPECT_FALSE(pages[0].peers[0].isNull());
    // Freed by the time the slot has returned, without a turn of the event loop.
    EXPECT_TRUE(pages[0].peers[1].isNull());
    EXPECT_EQ(kept, QVector<Xmpp::Peer *>{pages[0].peers[0].data()});
    // What was taken out is now owned here.
    qDeleteAll(kept);
}

// The record a found user is read into writes nothing itself; the store's
// user takes its flag in the merge and stores the card.
TEST_F(Directory, UsersFoundBySearchAreStored)
{
    const AccountStores stores(server->domain());
    UserBasicGetResponse response;
    response.mutable_result()->set_return_code(0);
    StrangerInfo *card = response.add_users()->mutable_user();
    card->set_username("u7101");
    card->set_nickname("Found");
    // The text searched for does not matter, as no server is asked; the answer is the one built
    // above.
    Xmpp::UsersSearchIq search(QStringLiteral("Fou"));
    answer(search, "result", &response);
    // Reading the answer is enough to fill the peers and store the card: no result slot is called
    // in this test.
    ASSERT_EQ(search.peers().size(), 1);
    EXPECT_TRUE(search.peers()[0]->persist);
    EXPECT_EQ(Local::infoDbGet(QStringLiteral("user:u7101:nickname"), false).toString(), QStringLiteral("Found"));
}

TEST_F(Directory, ServerPagesFromTheirIndexBases)
{
    ASSERT_TRUE(signIn());
    // Users count from 0: the first page of everyone holds the first account.
    manager().queryPublicUser(0, 30, QString());
    ASSERT_TRUE(nextPage(1));
    EXPECT_EQ(pages[0].names.value(0), QStringLiteral("u1001"));
    // The total counts all matches, independent of the 30 asked for in one page.
    EXPECT_EQ(pages[0].total, 5u);
    // Filtered to nobody.
    manager().queryPublicUser(0, 200, QStringLiteral("nobody by this name"));
    ASSERT_TRUE(nextPage(2));
    EXPECT_TRUE(pages[1].names.isEmpty());
    // The total follows the filter: with nobody found it is 0, not the 5 of everyone.
    EXPECT_EQ(pages[1].total, 0u);

    // Groups count from 1 and list only public ones; the search lists all,
    // and finds names whatever their case, as users are found.
    manager().queryPublicGroup(1, 30, QString());
    ASSERT_TRUE(nextPage(3));
    // The one group the next search finds is missing here, which shows that the page and the
    // search draw on different sets.
    EXPECT_TRUE(pages[2].names.isEmpty());
    manager().searchPublicGroups(QStringLiteral("launch"));
    ASSERT_TRUE(nextPage(4));
    EXPECT_EQ(pages[3].names, QStringList{"u1001_1"});
    EXPECT_EQ(pages[3].result, Xmpp::XmppResultSuccess);

    DevServer::IqFault failing;
    failing.path = QStringLiteral("/protocol/xmpp/iq/publicuser");
    // One request fails, and then the fault is used up: the first user search below gets the error
    // and the second goes through.
    failing.count = 1;
    ASSERT_TRUE(server->setIqFault(failing));
    manager().searchPublicUsers(QStringLiteral("Ada"));
    ASSERT_TRUE(nextPage(5));
    EXPECT_EQ(pages[4].result, Xmpp::XmppResultError);
    manager().searchPublicUsers(QStringLiteral("ada LIND"));
    ASSERT_TRUE(nextPage(6));
    // "ada LIND" finds the user with the case mixed in both words.
    EXPECT_EQ(pages[5].names, QStringList{"u1001"});
}

TEST_F(Directory, SearchAnswersAreFreedUnlessAReceiverKeepsThem)
{
    ASSERT_TRUE(signIn());
    // One screen keeps the answer to its own search; the answer whose
    // screen has gone is only looked at, by the fixture's watch.
    QString keptId;
    QVector<Xmpp::Peer *> kept;
    QObject screen;
    QObject::connect(&manager(), &XmppManager::publicUsersSearchReceived, &screen,
                     [&](const QString &id, Xmpp::XmppResult, const QVector<Xmpp::Peer *> &users) {
                         // The id is known once the call that sends the search has returned, so
                         // this relies on the answer being delivered later than that.
                         if (id == keptId) {
                             // Has to be called while the signal is being delivered, as the users
                             // are freed after it otherwise. From then on the receiver owns them.
                             manager().keepSearchAnswer();
                             kept = users;
                         }
                     });
    keptId = manager().searchPublicUsers(QStringLiteral("Ada"));
    // Three searches are under way at once and may be answered in any order, so the pages are told
    // apart below by id and not by index.
    manager().searchPublicUsers(QStringLiteral("Bruno"));
    manager().searchPublicGroups(QStringLiteral("launch"));
    ASSERT_TRUE(nextPage(3));
    ASSERT_EQ(kept.size(), 1);
    for (const Page &page : qAsConst(pages)) {
        SCOPED_TRACE(qPrintable(page.names.join(QLatin1Char(' '))));
        ASSERT_EQ(page.peers.size(), 1);
        // One check covers both outcomes: the peers of the kept answer must be alive, and those of
        // the other two must be gone.
        EXPECT_EQ(page.peers[0].isNull(), page.id != keptId);
    }
    qDeleteAll(kept);
}

TEST_F(Directory, GroupCardSearchRemembersMissingGroups)
{
    ASSERT_TRUE(signIn());
    // The groups are held by pointers that turn null when their group is freed, because they are
    // looked at after the signal has ended.
    struct Seen
    {
        QString key;
        bool found;
        QList<QPointer<Xmpp::Peer>> groups;
    };
    QList<Seen> seen;
    const QMetaObject::Connection watch = QObject::connect(
        &manager(), &XmppManager::groupsSearchedForCardMsg,
        [&](const QString &key, Xmpp::XmppResult, const QVector<Xmpp::Peer *> &groups, bool found) {
            seen.append({key, found, {groups.begin(), groups.end()}});
        });
    manager().searchGroupsForCardMsg(QStringLiteral("u1001_1"));
    // An id that no group has. It must still be answered, with found false, or whoever asked would
    // wait on.
    manager().searchGroupsForCardMsg(QStringLiteral("u1001_999"));
    // The checks below take the answers in the order the searches were sent.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }, 15000));
    QObject::disconnect(watch);
    EXPECT_TRUE(seen[0].found);
    ASSERT_EQ(seen[0].groups.size(), 1);
    // The card's page only reads them: the groups go with their answer.
    EXPECT_TRUE(seen[0].groups[0].isNull());
    EXPECT_FALSE(seen[1].found);
    // The missing id is remembered in the store as looked up, while the id that was found must not
    // be marked so.
    EXPECT_TRUE(Xmpp::XmppPeerStorage::instance()->isLookedUpGroup(QStringLiteral("u1001_999")));
    EXPECT_FALSE(Xmpp::XmppPeerStorage::instance()->isLookedUpGroup(QStringLiteral("u1001_1")));
}

}  // namespace
