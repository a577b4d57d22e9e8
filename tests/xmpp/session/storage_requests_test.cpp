// Department member pages, storage space and upload tokens against the
// local organisation server: each answer form of the server, and what the
// server refuses.

#include "org_session.h"

#include "support/log_capture.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include "lang/langfill.h"

#include "protobuf/velkchat.pb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Xmpp::XmppManager;
using Fault = DevServer::IqFault;

// These paths pick the request that a fault applies to. The upload, seaweed and capacity paths are
// also appended to the server's namespace base when a test writes a raw request, so they have to
// match the namespaces the server answers.
const QString kUploadPath = QStringLiteral("/protocol/xmpp/iq/uploadtoken");
const QString kSeaweedPath = QStringLiteral("/protocol/xmpp/iq/seaweedfschunksuploadtoken");
const QString kCapacityPath = QStringLiteral("/protocol/xmpp/iq/seaweedfscapacity");
const QString kDepartmentPath = QStringLiteral("/protocol/xmpp/iq/publicuserdepartment");

// What our server signs into a token: the part before the dot.
QJsonObject tokenClaims(const QString &token)
{
    // The part before the first dot is base64url JSON. Text that does not decode gives an empty
    // object, so a bad token shows up as missing claims in the caller and not as an error here.
    const QByteArray body = token.section(QLatin1Char('.'), 0, 0).toLatin1();
    return QJsonDocument::fromJson(QByteArray::fromBase64(body, QByteArray::Base64UrlEncoding)).object();
}

class StorageRequests : public OrgSession
{
protected:
    // This hides the base class's static function of the same name, so the base has to be called
    // by hand, and first: the seeding below needs the running server.
    static void SetUpTestSuite()
    {
        OrgSession::SetUpTestSuite();
        // d30 holds two accounts, d31 one and d32 none, which gives the member counts 2, 1 and 0
        // in the page test. d31 and d32 share priority 2 on purpose of that test's order check.
        seeded = server->seed(QJsonObject{
            {"accounts", QJsonObject{{"u3001", QJsonObject{{"password", "demo-3001"}, {"nickname", "Farah Haddad"},
                                                           {"department", "d30"}}},
                                     {"u3002", QJsonObject{{"password", "demo-3002"}, {"nickname", "Goran Ilic"},
                                                           {"department", "d30"}}},
                                     {"u3101", QJsonObject{{"password", "demo-3101"}, {"department", "d31"}}}}},
            {"departments", QJsonObject{{"d30", QJsonObject{{"name", "Research"}, {"priority", 5}}},
                                        {"d31", QJsonObject{{"name", "Optics"}, {"parent", "d30"}, {"priority", 2}}},
                                        {"d32", QJsonObject{{"name", "Acoustics"}, {"parent", "d30"},
                                                            {"priority", 2}}}}}});
    }

    void SetUp() override
    {
        OrgSession::SetUp();
        // A failed seed stops each test here, before its body runs against accounts and
        // departments that do not exist.
        ASSERT_TRUE(seeded);
    }

    // Static because the seeding runs once for the suite, while gtest builds a new fixture object
    // for each test.
    static bool seeded;
};

bool StorageRequests::seeded = false;

// The arguments of one token callback. An absent callback is shown by the empty optional around
// this struct, not by its default values.
struct TokenAnswer
{
    bool success = false;
    QString token;
    int code = 0;
    QString text;
};

// Asks for a token and waits for the one callback.
std::optional<TokenAnswer> uploadToken(XmppManager *manager, const QString &receiver, bool *sent, int *calls)
{
    // Shared ownership, not locals by reference: if the wait below gives up, a late callback still
    // writes into live memory after this function has returned.
    auto answer = std::make_shared<std::optional<TokenAnswer>>();
    auto count = std::make_shared<int>(0);
    *sent = manager->requestUploadToken(receiver, QStringLiteral("{\"scope\":\"files\"}"), 2048,
                                        [answer, count](bool ok, const QString &token, int code, const QString &text) {
                                            ++*count;
                                            *answer = TokenAnswer{ok, token, code, text};
                                        });
    // The result of the wait is ignored, since a missing answer leaves the optional empty and the
    // caller asserts on it. The limit has to be longer than the client's own request timeout, or
    // the silence case would never see its code -2.
    waitUntil([&] { return answer->has_value(); }, 30000);
    // A second call would come right behind the first.
    waitUntil([] { return false; }, 50);
    *calls = *count;
    return *answer;
}

TEST_F(StorageRequests, UploadTokenNamesTheReceiversChatKind)
{
    struct Case
    {
        const char *receiver;
        int type;
    };
    // A person and the customer service name both give type 1, a name with an underscore and
    // number gives 0, a bot 4 and a channel 3.
    const Case cases[] = {{"u1002", 1}, {"u1001_1", 0}, {"customerservice", 1}, {"bot_news", 4}, {"c1", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.receiver);
        bool sent = false;
        int calls = 0;
        LogCapture log;
        const auto answer = uploadToken(manager, QString::fromLatin1(c.receiver), &sent, &calls);
        EXPECT_TRUE(sent);
        // An assertion and not an expectation, because the lines below dereference the optional.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(answer->success);
        EXPECT_EQ(answer->code, 0);
        EXPECT_FALSE(answer->text.isEmpty());
        const QJsonObject claims = tokenClaims(answer->token);
        EXPECT_EQ(claims.value("receiver").toString(), QString::fromLatin1(c.receiver));
        // The default of -1 keeps a missing claim apart from the real type 0 that u1001_1 expects.
        EXPECT_EQ(claims.value("type").toInt(-1), c.type);
        EXPECT_EQ(claims.value("size").toInt(), 2048);
        // The helper passes the size 2048 but no duration, so the 43200 seconds, 12 hours, do not
        // come from the test's call.
        EXPECT_EQ(claims.value("seconds").toInt(), 43200);
        // A token is a secret: never in the program log.
        EXPECT_FALSE(LogCapture::allText().contains(answer->token));
    }
}

// Each row makes the request fail in another place, and in each the caller gets one callback with
// an empty token. The log line tells apart the failures that share a code and text.
TEST_F(StorageRequests, UploadTokenAnswerFormsReachTheCallbackOnce)
{
    struct Case
    {
        const char *name;
        // Empty means that the server answers by its own rules, with no fault set.
        std::optional<Fault> fault;
        const char *receiver;
        int code;
        QString text;
        QString line;  // %1 the request id, unused here
    };
    // Only a return code passes the server's own values on: 12 and "quota" arrive unchanged. The
    // text "store down" of the iq error does not arrive; the caller gets the general text for -1
    // there, as for a missing head or token. Silence has its own code, -2.
    const Case cases[] = {
        {"iq error", faults::error(kUploadPath, "store down"), "u1002", -1, serverErrorText(-1, -1),
         QStringLiteral("request upload token failed(1)")},
        {"silence", faults::silence(kUploadPath), "u1002", -2, serverErrorText(-2, -1),
         QStringLiteral("request upload token failed timeout(2)")},
        {"no result head", faults::clearing(kUploadPath, {"result"}), "u1002", -1, serverErrorText(-1, -1),
         QStringLiteral("request upload token failed !res.has_result()")},
        {"return code", faults::returnCode(kUploadPath, 12, "quota"), "u1002", 12, QStringLiteral("quota"),
         QStringLiteral("request upload token failed.")},
        {"no token", faults::clearing(kUploadPath, {"uploadToken"}), "u1002", -1, serverErrorText(-1, -1),
         QStringLiteral("request upload token failed.")},
        {"a group the account is not in", std::nullopt, "u1002_9", -1, serverErrorText(-1, -1),
         QStringLiteral("request upload token failed(1)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing of the previous case may carry over, above all into the last row, which sets no
        // fault and needs the server's own refusal.
        server->clearFaults();
        if (c.fault)
            ASSERT_TRUE(server->setIqFault(*c.fault));
        bool sent = false;
        int calls = 0;
        LogCapture log;
        const auto answer = uploadToken(manager, QString::fromLatin1(c.receiver), &sent, &calls);
        // The call reports only that the request went out. That it failed is told later, through
        // the callback.
        EXPECT_TRUE(sent);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(answer->success);
        EXPECT_TRUE(answer->token.isEmpty());
        EXPECT_EQ(answer->code, c.code);
        EXPECT_EQ(answer->text, c.text);
        EXPECT_TRUE(log.contains(c.line)) << qPrintable(log.text());
    }
}

// A refusal before sending still runs the callback once, so a caller can wait for it without
// looking at the return value. The server's count of received stanzas proves that nothing went
// out.
TEST_F(StorageRequests, UploadTokenForNoKnownKindOrWhileDisconnectedIsRefusedUnsent)
{
    // With the service renamed, "customerservice" is a name of no known kind, although the same
    // name gets type 1 in the first test.
    XmppManager::setCustomerServiceName(QStringLiteral("helpdesk"));
    int before = server->rows(QStringLiteral("received")).size();
    for (const char *receiver : {"", "customerservice"}) {
        SCOPED_TRACE(receiver);
        LogCapture log;
        bool sent = true;
        int calls = 0;
        const auto answer = uploadToken(manager, QString::fromLatin1(receiver), &sent, &calls);
        EXPECT_FALSE(sent);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(answer->success);
        EXPECT_EQ(answer->code, -1);
        // A local refusal has code -1 like many server failures, but no text, so a caller cannot
        // count on having one to show.
        EXPECT_TRUE(answer->text.isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("receiver of no known kind")));
    }
    EXPECT_EQ(server->rows(QStringLiteral("received")).size(), before);
    signOut();
    // Counted again after the sign-out, so that whatever the sign-out itself sends is not taken
    // for one of the requests below.
    before = server->rows(QStringLiteral("received")).size();
    bool sent = true;
    int calls = 0;
    const auto answer = uploadToken(manager, QStringLiteral("u1002"), &sent, &calls);
    EXPECT_FALSE(sent);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer->code, -1);
    // These two requests have no callback. They show the refusal by returning an empty request id.
    EXPECT_TRUE(manager->requestSeaweedUploadToken(QStringLiteral("u1002"), 10).isEmpty());
    EXPECT_TRUE(manager->queryAccountCapacity().isEmpty());
    EXPECT_EQ(server->rows(QStringLiteral("received")).size(), before);
    // Restores the signed-in state that signOut() above ended.
    ASSERT_TRUE(signIn());
}

// One answer from either of the two signals; ok tells which. A failure fills only the id, code and
// text, a success leaves code and text at their empty values.
struct SeaweedAnswer
{
    QString id;
    bool ok = false;
    int code = 0;
    QString text;
    QString url;
    QString fid;
    qulonglong chunkSize = 0;
    QStringList chunks;
};

QVector<SeaweedAnswer> seaweedToken(XmppManager *manager, const QString &peer, quint64 size, QString *id)
{
    // The lambdas below write to this vector by reference. It is declared before the scope object,
    // so scope is destroyed first and cuts the connections while the vector still exists.
    QVector<SeaweedAnswer> answers;
    QObject scope;
    QObject::connect(manager, &XmppManager::getSeaweedChunksUploadTokenSucc, &scope,
                     [&](const QString &i, const QString &url, const QString &fid, qulonglong chunkSize,
                         const QStringList &chunks) { answers << SeaweedAnswer{i, true, 0, {}, url, fid, chunkSize, chunks}; });
    QObject::connect(manager, &XmppManager::getSeaweedChunksUploadTokenFailed, &scope,
                     [&](const QString &i, int code, const QString &text) { answers << SeaweedAnswer{i, false, code, text, {}, {}, 0, {}}; });
    *id = manager->requestSeaweedUploadToken(peer, size);
    // An empty id means the request was not sent and no signal will follow, so waiting would only
    // use up the whole limit.
    if (!id->isEmpty())
        waitUntil([&] { return !answers.isEmpty(); }, 30000);
    return answers;
}

// Unlike the upload token, this request answers through signals, and the request id is what ties
// an answer to its call.
TEST_F(StorageRequests, SeaweedTokenAnswerForms)
{
    struct Case
    {
        const char *name;
        std::optional<Fault> fault;
        const char *peer;
        quint64 size;
        bool ok;
        int code;
        QString text;
        int chunks;
        QString line;
    };
    const quint64 mib = 1024 * 1024;
    // A file of 1000 is stored whole: no chunk ids and chunk size 0. One of 10 MiB is split at 4
    // MiB into 4, 4 and 2, hence three chunks. An answer that lacks either the file id or the
    // public address counts as a failure with -1, even though the server reported none.
    const Case cases[] = {
        {"whole file", std::nullopt, "u1002", 1000, true, 0, {}, 0, {}},
        {"three chunks", std::nullopt, "u1001_1", 10 * mib, true, 0, {}, 3, {}},
        {"iq error", faults::error(kSeaweedPath), "u1002", 10, false, -1, serverErrorText(-1, -1), 0,
         QStringLiteral("request seaweed fid failed(1)")},
        {"silence", faults::silence(kSeaweedPath), "u1002", 10, false, -2, serverErrorText(-2, -1), 0,
         QStringLiteral("request seaweed fid failed timeout(2)")},
        {"no result head", faults::clearing(kSeaweedPath, {"result"}), "u1002", 10, false, -1, serverErrorText(-1, -1), 0,
         QStringLiteral("request seaweed fid failed !res.has_result()")},
        {"return code", faults::returnCode(kSeaweedPath, 5, "full"), "u1002", 10, false, 5, QStringLiteral("full"), 0,
         QStringLiteral("request seaweed fid failed.")},
        {"no file id", faults::clearing(kSeaweedPath, {"fid"}), "u1002", 10, false, -1, serverErrorText(-1, -1), 0,
         QStringLiteral("request seaweed fid failed.")},
        {"no public address", faults::clearing(kSeaweedPath, {"publicUrl"}), "u1002", 10, false, -1,
         serverErrorText(-1, -1), 0, QStringLiteral("request seaweed fid failed.")},
        {"a group the account is not in", std::nullopt, "u1002_9", 10, false, -1, serverErrorText(-1, -1), 0,
         QStringLiteral("request seaweed fid failed(1)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->clearFaults();
        if (c.fault)
            ASSERT_TRUE(server->setIqFault(*c.fault));
        LogCapture log;
        QString id;
        const QVector<SeaweedAnswer> answers = seaweedToken(manager, QString::fromLatin1(c.peer), c.size, &id);
        // Failing cases have an id as well, since they fail only after the request was sent.
        ASSERT_FALSE(id.isEmpty());
        // Has to stop the test on an empty list, because first() below needs an element.
        ASSERT_EQ(answers.size(), 1);
        const SeaweedAnswer &a = answers.first();
        EXPECT_EQ(a.id, id);
        EXPECT_EQ(a.ok, c.ok);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.text, c.text);
        if (c.ok) {
            // The chunk store's address, without a scheme.
            EXPECT_TRUE(a.url.startsWith(QLatin1String("127.0.0.1:")));
            EXPECT_FALSE(a.fid.isEmpty());
            EXPECT_EQ(a.chunks.size(), c.chunks);
            // For the three-chunk case this is 4 * 1048576 = 4194304. The whole file has no chunk
            // size at all.
            EXPECT_EQ(a.chunkSize, c.chunks ? 4 * mib : 0);
            // File ids are secrets of the store as tokens are.
            EXPECT_FALSE(LogCapture::allText().contains(a.fid));
        } else {
            EXPECT_TRUE(log.contains(c.line)) << qPrintable(log.text());
        }
    }
}

// One signal serves three queries: the space of a chat, of the cloud notes and of the account. The
// test follows which user record and which pair of values each answer sets.
TEST_F(StorageRequests, CapacityLandsOnThePeerTheSessionIdNames)
{
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    // Both records have to be in the store before the first query, as an answer for a peer the
    // store does not hold is dropped. The end of this test shows that.
    for (const QString &id : {account(), QStringLiteral("u1003")}) {
        Xmpp::User record(id);
        record.persist = false;
        store->addUser(record, false);
    }
    // What the server counts: sizes it handed file ids for.
    QString id;
    // These sizes give the lower bounds below: 700 for the chat with u1003, 300 for the notes, and
    // 700 + 300 = 1000 for the account. They are bounds and not exact values because requests of
    // other tests on the same server may count too.
    ASSERT_EQ(seaweedToken(manager, QStringLiteral("u1003"), 700, &id).size(), 1);
    ASSERT_EQ(seaweedToken(manager, account(), 300, &id).size(), 1);

    struct Update
    {
        bool ok;
        QString peer;
        QString info;
    };
    QVector<Update> updates;
    QObject scope;
    QObject::connect(manager, &XmppManager::sessionVelkCloudCapacityUpdate, &scope,
                     [&](bool ok, const QString &peer, const QString &info) {
                         updates << Update{ok, peer, info};
                         return QString();
                     });
    // The query is the argument, so it has been sent before this body clears the list. That loses
    // no answer as long as answers are delivered only while waitUntil runs.
    auto ask = [&](const QString &requestId) {
        updates.clear();
        EXPECT_FALSE(requestId.isEmpty());
        EXPECT_TRUE(waitUntil([&] { return !updates.isEmpty(); }, 30000));
    };
    // These pointers are used to the end of the test, so each update has to change the stored
    // record in place for the checks to see it.
    Xmpp::User *own = store->user(account());
    Xmpp::User *peer = store->user(QStringLiteral("u1003"));
    ASSERT_TRUE(own && peer);

    ask(manager->querySessionCapacity(QStringLiteral("u1003")));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_TRUE(updates[0].ok);
    EXPECT_EQ(updates[0].peer, QStringLiteral("u1003"));
    EXPECT_GE(peer->sessionCapacity(), 700u);
    // 2ull << 30 is 2147483648, the limit of one chat. The account's limit below is ten times
    // that.
    EXPECT_EQ(peer->sessionCapacityLimit(), 2ull << 30);

    // The cloud notes set the own user's chat values, not the account's.
    ask(manager->queryCloudNotesCapacity());
    // value(0) gives a default entry if no update came, so a missing answer fails the expectations
    // without reading past the end of the list.
    EXPECT_TRUE(updates.value(0).ok);
    EXPECT_EQ(updates.value(0).peer, account());
    EXPECT_GE(own->sessionCapacity(), 300u);
    // Still zero here because the account query has not run yet. The order of the queries matters
    // for this check.
    EXPECT_EQ(own->accountCapacity(), 0u);

    ask(manager->queryAccountCapacity());
    EXPECT_TRUE(updates.value(0).ok);
    EXPECT_GE(own->accountCapacity(), 1000u);
    EXPECT_EQ(own->accountCapacityLimit(), 20ull << 30);

    // Only the limit in the answer: the used value stays.
    peer->setSessionCapacity(42);
    ASSERT_TRUE(server->setIqFault(faults::clearing(kCapacityPath, {"currentcapacity"})));
    ask(manager->querySessionCapacity(QStringLiteral("u1003")));
    EXPECT_TRUE(updates.value(0).ok);
    // 42 lies far below the 700 or more that the server counted, so a value taken from the server,
    // or a reset to zero, would be noticed.
    EXPECT_EQ(peer->sessionCapacity(), 42u);

    // Failures name the peer; a session id of four parts names none.
    ASSERT_TRUE(server->setIqFault(faults::returnCode(kCapacityPath, 3, "no store")));
    ask(manager->querySessionCapacity(QStringLiteral("u1003")));
    EXPECT_FALSE(updates.value(0).ok);
    EXPECT_EQ(updates.value(0).peer, QStringLiteral("u1003"));
    EXPECT_EQ(updates.value(0).info, QStringLiteral("no store"));
    {
        LogCapture log;
        // Joined with the own account, a_b_c makes a session id of four parts. The signal still
        // comes, with an empty peer, so a receiver has to expect that.
        ask(manager->querySessionCapacity(QStringLiteral("a_b_c")));
        EXPECT_FALSE(updates.value(0).ok);
        EXPECT_TRUE(updates.value(0).peer.isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("query Velk Cloud Capacity failed! peerName null")));
    }

    // A peer the store does not hold: dropped without a signal.
    updates.clear();
    // The query itself is accepted and returns an id; the caller is not told that the answer was
    // dropped.
    EXPECT_FALSE(manager->querySessionCapacity(QStringLiteral("u2002")).isEmpty());
    // Absence has no event to wait for, so this always takes the full 1500.
    EXPECT_FALSE(waitUntil([&] { return !updates.isEmpty(); }, 1500));
}

// The requests are written by hand on a second account's connection, so that the server's own
// checks are tested and not those of the manager.
TEST_F(StorageRequests, TheServerRefusesAnotherAccountsSpaceAndChats)
{
    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("refused"));
    ASSERT_TRUE(bruno.signedIn());
    const QString ns = server->namespaceBase();
    auto refused = [&](const QString &element, const QString &path, const google::protobuf::MessageLite &request) {
        // The arg() call with several values replaces all markers in one pass, so nothing inside
        // the inserted request text is taken for a marker.
        const QString id = bruno.sendIq(QStringLiteral("get"), QStringLiteral("<%1 xmlns='%2%3'><req>%4</req></%1>")
                                                                   .arg(element, ns, path, requestText(request)));
        const QDomElement answer = bruno.waitForIq(id);
        // Only an error with a forbidden element counts. If no answer came, the element is null,
        // its type is empty and this gives false, so silence is not taken for a refusal.
        return answer.attribute(QStringLiteral("type")) == QLatin1String("error")
               && !answer.firstChildElement(QStringLiteral("error")).firstChildElement(QStringLiteral("forbidden")).isNull();
    };
    // The sender is u1002: the first id is a chat between two others, the second the account of
    // another.
    GetSeaweedfsCapacityRequest capacity;
    capacity.set_sessionid("u1001_u1003");
    EXPECT_TRUE(refused(QStringLiteral("seaweedfscapacity"), kCapacityPath, capacity));
    capacity.set_sessionid("u1001");
    EXPECT_TRUE(refused(QStringLiteral("seaweedfscapacity"), kCapacityPath, capacity));
    GetSeaweedfsUploadTokenRequest seaweed;
    // This id does name the sender, as its second part, and is refused all the same. Being named
    // in the id is not enough.
    seaweed.set_sessionid("u1001_u1002");
    seaweed.set_size(10);
    EXPECT_TRUE(refused(QStringLiteral("seaweedfschunksuploadtoken"), kSeaweedPath, seaweed));
    GetUploadTokeRequest token;
    token.set_policy("{}");
    // A raw request has to carry the duration and the type itself; requestUploadToken() takes
    // neither as an argument.
    token.set_duration(43200);
    token.set_receiver("u1003_5");
    token.set_type(GroupChat);
    EXPECT_TRUE(refused(QStringLiteral("uploadtoken"), kUploadPath, token));
}

// A page copied into plain values, because the slot deletes the User objects before the test looks
// at the result. The users and nicknames lists run in parallel.
struct DepartmentPage
{
    bool ok = false;
    qulonglong department = 0;
    QStringList users;
    QStringList nicknames;
    qulonglong total = 0;
    QString filter;
    QString info;
};

TEST_F(StorageRequests, DepartmentPagesFillTheTreeAndLeaveThePeerStoreAlone)
{
    QVector<DepartmentPage> pages;
    QObject scope;
    QObject::connect(manager, &XmppManager::queryDepartmentPublicUserResult, &scope,
                     [&](bool ok, qulonglong department, QVector<Xmpp::User *> &users, qulonglong total,
                         const QString &filter, const QString &info) {
                         DepartmentPage page{ok, department, {}, {}, total, filter, info};
                         for (Xmpp::User *user : users) {
                             page.users << user->name();
                             page.nicknames << user->nickname();
                         }
                         // The receiver may take the users out of the page and then owns them. The
                         // vector has to be emptied after the delete, since users left in it are
                         // freed after the signal and would be deleted twice.
                         qDeleteAll(users);
                         users.clear();
                         pages << page;
                     });
    auto ask = [&](quint64 department, quint64 index, quint64 length, const QString &filter) {
        pages.clear();
        const QString id = manager->queryDepartmentPublicUsers(department, index, length, filter);
        EXPECT_FALSE(id.isEmpty());
        EXPECT_TRUE(waitUntil([&] { return !pages.isEmpty(); }, 30000));
        return id;
    };
    DepartmentManager *tree = DepartmentManager::instance();
    // The application server's tree holds a department this organisation
    // server lists on no page; a page must not take it away.
    tree->loadFromJson(R"([{"department_id": 29, "parent_department_id": 0, "name": "Board", "can_show": true}])");

    // Both Farah and Goran contain "ra", so the filter keeps both members.
    const QString id = ask(30, 0, 300, QStringLiteral("ra"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].ok);
    EXPECT_EQ(pages[0].department, 30u);
    EXPECT_EQ(pages[0].users, (QStringList{"u3001", "u3002"}));
    EXPECT_EQ(pages[0].nicknames, (QStringList{"Farah Haddad", "Goran Ilic"}));
    EXPECT_EQ(pages[0].total, 2u);
    EXPECT_EQ(pages[0].filter, QStringLiteral("ra"));
    // On success the info is the request id; on failure, as in the cases below, it is the error
    // text.
    EXPECT_EQ(pages[0].info, id);
    // Only direct members count: the one account in d31 is not added to its parent, which stays at
    // 2.
    EXPECT_EQ(tree->memberCount(30), 2);
    EXPECT_EQ(tree->memberCount(31), 1);
    EXPECT_EQ(tree->memberCount(32), 0);
    EXPECT_EQ(tree->department(31), QStringLiteral("Optics"));
    EXPECT_EQ(tree->department(29), QStringLiteral("Board"));
    // Equal priorities keep the server's order.
    QList<qint64> children;
    for (const DepartmentManager::Department &d : tree->departments())
        if (d.id == 30)
            children = d.children;
    EXPECT_EQ(children, (QList<qint64>{31, 32}));
    // The page's users belong to the receiver alone and never enter the peer store.
    EXPECT_EQ(Xmpp::XmppPeerStorage::instance()->user(QStringLiteral("u3001")), nullptr);

    // Starting at index 1 skips u3001. The total stays 2, because it counts all matches and not
    // the length of the page.
    ask(30, 1, 300, QString());
    EXPECT_EQ(pages.value(0).users, QStringList{"u3002"});
    EXPECT_EQ(pages.value(0).total, 2u);

    // A failed page leaves tree and counts as they were.
    const int departments = tree->departments().size();
    struct Case
    {
        const char *name;
        std::optional<Fault> fault;
        quint64 department;
        QString info;
    };
    // Department 999 needs no fault, as the server itself does not know it. The other rows ask for
    // 30, which exists, so that only the fault can make them fail.
    const Case failures[] = {
        {"unknown department", std::nullopt, 999, serverErrorText(-1, -1)},
        {"return code", faults::returnCode(kDepartmentPath, 9, "directory closed"), 30, QStringLiteral("directory closed")},
        {"no result head", faults::clearing(kDepartmentPath, {"result"}), 30, serverErrorText(-1, -1)},
        {"silence", faults::silence(kDepartmentPath), 30, serverErrorText(-2, -1)},
    };
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        server->clearFaults();
        if (c.fault)
            ASSERT_TRUE(server->setIqFault(*c.fault));
        ask(c.department, 0, 300, QStringLiteral("f"));
        ASSERT_EQ(pages.size(), 1);
        EXPECT_FALSE(pages[0].ok);
        // Department and filter come back on a failure too, so a receiver can tell which of its
        // requests failed.
        EXPECT_EQ(pages[0].department, c.department);
        EXPECT_TRUE(pages[0].users.isEmpty());
        EXPECT_EQ(pages[0].total, 0u);
        EXPECT_EQ(pages[0].filter, QStringLiteral("f"));
        EXPECT_EQ(pages[0].info, c.info);
        EXPECT_EQ(tree->departments().size(), departments);
        EXPECT_EQ(tree->memberCount(30), 2);
    }
}

TEST_F(StorageRequests, APageNoReceiverKeepsIsFreedAfterItsSignal)
{
    // A receiver that keeps people takes them out of the page. This one only
    // looks, as the address book does at a page of a box already closed.
    QVector<QPointer<Xmpp::User>> seen;
    QObject scope;
    QObject::connect(manager, &XmppManager::queryDepartmentPublicUserResult, &scope,
                     [&](bool, qulonglong, QVector<Xmpp::User *> &users, qulonglong, const QString &,
                         const QString &) {
                         for (Xmpp::User *user : users)
                             seen << user;
                     });
    EXPECT_FALSE(manager->queryDepartmentPublicUsers(30, 0, 300, QString()).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }, 30000));
    // Without this count, an empty list would let the loop below pass without checking anything.
    EXPECT_EQ(seen.size(), 2);
    // A QPointer turns null when its object is destroyed, so the test can see the deletion without
    // touching freed memory.
    for (const QPointer<Xmpp::User> &user : qAsConst(seen))
        EXPECT_TRUE(user.isNull());
}

TEST_F(StorageRequests, AStanzaOfAnotherClassEmitsTheFailureForms)
{
    // Each entry is true if ok, the department or the filter was set. The single false expected
    // below therefore stands for a failure with all three empty.
    QVector<bool> departmentResults;
    QVector<QString> capacityPeers;
    QObject scope;
    QObject::connect(manager, &XmppManager::queryDepartmentPublicUserResult, &scope,
                     [&](bool ok, qulonglong department, QVector<Xmpp::User *> &, qulonglong, const QString &filter,
                         const QString &) { departmentResults << (ok || department || !filter.isEmpty()); });
    QObject::connect(manager, &XmppManager::sessionVelkCloudCapacityUpdate, &scope,
                     [&](bool, const QString &peer, const QString &) {
                         capacityPeers << peer;
                         return QString();
                     });
    // A plain iq is not of the query classes the slots expect, so they have nothing to read the
    // department or session from, even though the result kind says success.
    KXmppIq foreign(KXmppIq::Result);
    LogCapture log;
    // The slot is found by name at run time. A renamed slot would still compile, but would not be
    // called, and the lists below would stay empty.
    QMetaObject::invokeMethod(manager, "onQueryDepartmentPublicUserResult", Q_ARG(Xmpp::XmppResult, Xmpp::XmppResultSuccess),
                              Q_ARG(KXmppStanza *, &foreign));
    QMetaObject::invokeMethod(manager, "onQueryVelkCloudCapacityResult", Q_ARG(Xmpp::XmppResult, Xmpp::XmppResultSuccess),
                              Q_ARG(KXmppStanza *, &foreign));
    // One entry each: the slots must still emit their signal once, or a receiver would wait for
    // ever.
    EXPECT_EQ(departmentResults, QVector<bool>{false});
    EXPECT_EQ(capacityPeers, QVector<QString>{QString()});
    EXPECT_TRUE(log.contains(QStringLiteral("query department public user Result failed! resultIq null")));
    EXPECT_TRUE(log.contains(QStringLiteral("query Velk Cloud Capacity failed! resultIq null")));
}

}  // namespace
