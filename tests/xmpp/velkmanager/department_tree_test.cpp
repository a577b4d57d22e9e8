/*
 * Tests the department tree: its display order, the chains of visible ancestors, the member
 * counts, and loading from JSON, from protobuf records and over https. The DepartmentTree tests
 * feed a manager directly, while the DepartmentLoaderTest ones ask a local server whose answer is
 * swapped between requests, and run the event loop until no request is pending. Results are read
 * back through departments(), visibleChain() and signal spies. The source of department names and
 * the extra certificates are shared by the whole process, so each is reset before the manager or
 * server behind it is destroyed.
 */
#include "protobuf/velkchat.pb.h"
#include "support/dev_server.h"
#include "support/log_capture.h"
#include "xmpp/model/peerseams.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslCertificate>

#include <limits>

namespace {

using Ids = QList<qint64>;

struct Row {
    qint64 id;
    qint64 parent;
    qint64 priority;
    const char *name;
    bool canShow;
};

// Count and is_virtual are the same in every record, so a Row holds just what the tests vary.
QByteArray treeJson(std::initializer_list<Row> rows)
{
    QJsonArray array;
    for (const Row &row : rows)
        array.append(QJsonObject{{"department_id", row.id},
                                 {"parent_department_id", row.parent},
                                 {"priority", row.priority},
                                 {"name", QString::fromUtf8(row.name)},
                                 {"count", 3},
                                 {"is_virtual", false},
                                 {"can_show", row.canShow}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// departments() is already flat and in display order, so comparing the ids checks both the sorting
// and the nesting.
Ids displayOrder(const DepartmentManager &manager)
{
    Ids ids;
    for (const DepartmentManager::Department &department : manager.departments())
        ids.append(department.id);
    return ids;
}

TEST(DepartmentTree, DisplayOrder)
{
    // In the cycle case 5 and 6 name each other as parent, so both become roots and sort by
    // priority: 6 (1), then 5 (2) with its child 7, then 8 (3), which is its own parent. In the
    // subtree case 3 (priority 0) comes before 2 (priority 1), and each is followed at once by its
    // own child, which gives 1, 3, 5, 2, 4.
    const struct {
        const char *what;
        QByteArray json;
        Ids order;
    } cases[] = {
        {"siblings by priority, equal ones in input order",
         treeJson({{1, 0, 0, "root", true}, {10, 1, 5, "a", false}, {11, 1, 1, "b", false}, {12, 1, 5, "c", false}}),
         {1, 11, 10, 12}},
        {"a child before its parent in the input",
         treeJson({{20, 2, 0, "child", false}, {2, 0, 0, "root", false}}), {2, 20}},
        {"a missing parent makes a root", treeJson({{3, 99, 2, "orphan", false}, {4, 0, 1, "root", false}}), {4, 3}},
        {"a parent cycle makes its members roots",
         treeJson({{5, 6, 2, "x", false}, {6, 5, 1, "y", false}, {7, 5, 0, "under x", false}, {8, 8, 3, "self", false}}),
         {6, 5, 7, 8}},
        {"id 0 is dropped; a later record replaces an earlier one",
         treeJson({{0, 0, 0, "none", false}, {9, 0, 0, "first", false}, {9, 0, 0, "second", false}}), {9}},
        {"subtrees stay together",
         treeJson({{1, 0, 0, "r", false}, {2, 1, 1, "a", false}, {3, 1, 0, "b", false}, {4, 2, 0, "a1", false},
                   {5, 3, 0, "b1", false}}),
         {1, 3, 5, 2, 4}},
        {"not an array", QByteArray("{\"department_id\": 1}"), {}},
        {"not JSON", QByteArray("<html>"), {}},
    };
    for (const auto &c : cases) {
        DepartmentManager manager;
        QSignalSpy loaded(&manager, &DepartmentManager::loadedDepartments);
        manager.loadFromJson(c.json);
        EXPECT_EQ(displayOrder(manager), c.order) << c.what;
        // One signal is expected for input that is no array or no JSON too: such a body counts as
        // a load of an empty tree, not as a failure.
        EXPECT_EQ(loaded.count(), 1) << c.what;
    }
    DepartmentManager manager;
    // The second record for 9 takes over the name, and the child 10 hangs under it once, not once
    // for each record.
    manager.loadFromJson(treeJson({{9, 0, 0, "first", false}, {9, 0, 0, "second", false}, {10, 9, 0, "c", false}}));
    EXPECT_EQ(manager.department(9), QStringLiteral("second"));
    EXPECT_EQ(manager.departments().first().children, Ids{10});
    EXPECT_EQ(manager.department(77), QString());
}

TEST(DepartmentTree, VisibleChainsStopAtTheShownAncestorOrAVisitedId)
{
    // Chains are listed from the top down and the climb ends at the first shown department. From 3
    // it goes over 2 to 1, which is shown, so the chain is 1, 2, 3. From 5 it goes to 6, whose
    // parent 5 was already visited, so it ends as 6, 5 with nothing found. The missing parent 99
    // ends the chain of 7, and the unknown id 42 gives an empty one.
    DepartmentManager manager;
    manager.loadFromJson(treeJson({{1, 0, 0, "org", true}, {2, 1, 0, "dept", false}, {3, 2, 0, "team", false},
                                   {5, 6, 0, "x", false}, {6, 5, 0, "y", false}, {7, 99, 0, "lost", false}}));
    const struct {
        qint64 id;
        Ids chain;
        bool found;
    } rows[] = {
        {1, {1}, true}, {3, {1, 2, 3}, true}, {5, {6, 5}, false}, {7, {7}, false}, {42, {}, false},
    };
    for (const auto &row : rows) {
        // Starts as the opposite of the expected value, so a call that leaves it untouched fails
        // the test.
        bool found = !row.found;
        EXPECT_EQ(manager.visibleChain(row.id, &found), row.chain) << row.id;
        EXPECT_EQ(found, row.found) << row.id;
    }
}

TEST(DepartmentTree, RecordFormSignalsAndMemberCounts)
{
    DepartmentManager manager;
    QSignalSpy first(&manager, &DepartmentManager::firstLoadedDepartments);
    QSignalSpy loaded(&manager, &DepartmentManager::loadedDepartments);
    // Counts can be set before any department is loaded. The second count for 13 replaces the
    // first, so the total is 40 + 5 = 45, not 47.
    manager.setMemberCount(12, 40);
    manager.setMemberCount(13, 2);
    manager.setMemberCount(13, 5);
    EXPECT_EQ(manager.totalMemberCount(), 45);

    PublicUserDepartmentResponse response;
    for (const auto &[id, parent, name] : {std::make_tuple(12, 0, "Sales"), std::make_tuple(13, 12, "East")}) {
        ::Department *department = response.add_department();
        department->set_departmentid(id);
        department->set_parentdepartmentid(parent);
        department->set_name(name);
        department->set_count(1);
    }
    manager.loadFromRecords(response);
    // The same records again: each load is signalled, but the first-load signal comes once in the
    // manager's life.
    manager.loadFromRecords(response);
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_EQ(displayOrder(manager), (Ids{12, 13}));
    EXPECT_EQ(manager.memberCount(12), 40) << "the session's count wins over the record's";
    // The records never say whether a department is shown, so it stays false, and the chain of 13
    // runs up to the root without finding a shown one.
    EXPECT_FALSE(manager.departments().first().canShow);
    bool found = true;
    EXPECT_EQ(manager.visibleChain(13, &found), (Ids{12, 13}));
    EXPECT_FALSE(found);

    // A user's label names its department through the tree.
    Xmpp::setDepartmentNames(&manager);
    Xmpp::User user(QStringLiteral("u7"));
    user.persist = false;
    user.setNickname(QStringLiteral("Li"));
    user.setDepartmentGroup(QStringLiteral("East"));
    user.setDepartmentID(12);
    // "Sales" is looked up in the tree by id 12, while "East" is the user's own group text and not
    // the name of department 13.
    EXPECT_EQ(user.fullName(), QStringLiteral("Sales - East - Li"));
    // The manager is local to this test, so the shared pointer to it must be dropped before it
    // goes out of scope.
    Xmpp::setDepartmentNames(nullptr);

    manager.clear();
    EXPECT_EQ(manager.department(12), QString());
    // Clearing drops the departments but keeps the member counts, so the total is still 45.
    EXPECT_EQ(manager.totalMemberCount(), 45);
}

// A member page brings the queried department's sub-departments only: the
// rest of the tree, and what the page cannot say (whether a department is
// shown), stays.
TEST(DepartmentTree, AMemberPageMergesItsDepartmentsIntoTheTree)
{
    DepartmentManager manager;
    manager.loadFromJson(treeJson({{1, 0, 0, "org", true}, {2, 1, 1, "Sales", false}, {3, 2, 0, "East", true},
                                   {4, 1, 2, "Research", false}}));
    // Made after the first load, so it counts the page alone.
    QSignalSpy loaded(&manager, &DepartmentManager::loadedDepartments);

    PublicUserDepartmentResponse page;
    // The page renames 3 and moves it to priority 1, adds 5 under 2, and has a record with id 0,
    // which must be dropped as in the JSON form.
    for (const auto &[id, parent, priority, name] :
         {std::make_tuple(3, 2, 1, "East Coast"), std::make_tuple(5, 2, 0, "West"), std::make_tuple(0, 2, 0, "none")}) {
        ::Department *department = page.add_department();
        department->set_departmentid(id);
        department->set_parentdepartmentid(parent);
        department->set_priority(priority);
        department->set_name(name);
        department->set_count(1);
    }
    manager.loadFromRecords(page);
    EXPECT_EQ(loaded.count(), 1);
    // Under 2 the new 5 (priority 0) now comes before 3 (priority 1); 4 is not on the page and
    // keeps its place after that subtree.
    EXPECT_EQ(displayOrder(manager), (Ids{1, 2, 5, 3, 4}));
    EXPECT_EQ(manager.department(4), QStringLiteral("Research"));
    EXPECT_EQ(manager.department(3), QStringLiteral("East Coast")) << "the page's record replaces the tree's";
    for (const DepartmentManager::Department &department : manager.departments()) {
        if (department.id == 2)
            EXPECT_EQ(department.children, (Ids{5, 3}));
    }
    bool found = false;
    // Department 3 was loaded as shown and the page does not say so. Its chain of one id proves
    // that the flag survived the replaced record; had it been lost, the climb would go on to 1.
    EXPECT_EQ(manager.visibleChain(3, &found), Ids{3});
    EXPECT_TRUE(found);
    EXPECT_EQ(manager.visibleChain(4, &found), (Ids{1, 4}));
    EXPECT_TRUE(found);

    Xmpp::setDepartmentNames(&manager);
    Xmpp::User user(QStringLiteral("u8"));
    user.persist = false;
    user.setNickname(QStringLiteral("Ana"));
    user.setDepartmentID(4);
    EXPECT_EQ(user.fullName(), QStringLiteral("Research - Ana"));
    Xmpp::setDepartmentNames(nullptr);

    // A whole tree from the application server still replaces everything.
    manager.loadFromJson(treeJson({{7, 0, 0, "new", false}}));
    EXPECT_EQ(displayOrder(manager), Ids{7});
}

// The counts are the server's: counts at the ends of the range add up to
// the nearest end, and the total comes back when they are replaced.
TEST(DepartmentTree, CountsAtTheEndsOfTheRangeDoNotOverflowTheTotal)
{
    DepartmentManager manager;
    const qint64 top = std::numeric_limits<qint64>::max(), bottom = std::numeric_limits<qint64>::min();
    manager.setMemberCount(1, top);
    manager.setMemberCount(2, top);
    EXPECT_EQ(manager.totalMemberCount(), top);
    manager.setMemberCount(3, bottom);
    manager.setMemberCount(4, bottom);
    manager.setMemberCount(5, bottom);
    // The exact sum of two highest and three lowest values is two below the lowest qint64, so the
    // total must stop at the bottom end.
    EXPECT_EQ(manager.totalMemberCount(), bottom);
    for (qint64 id = 1; id <= 5; ++id)
        manager.setMemberCount(id, id);
    // 1 + 2 + 3 + 4 + 5 = 15. This fails if the total is only adjusted from an earlier clamped
    // value, because what the clamping cut off is lost.
    EXPECT_EQ(manager.totalMemberCount(), 15);
}

// The list from the local organisation server's application server.
class DepartmentLoaderTest : public ::testing::Test
{
protected:
    static DevServer::Options options()
    {
        // The keys d1 to d3 arrive as the ids 1 to 3. The priorities put 3 (1) before 2 (2), so
        // the loaded tree reads 1, 3, 2.
        DevServer::Options options;
        options.data = QJsonObject{{"departments", QJsonObject{
            {"d1", QJsonObject{{"name", "org"}, {"priority", 0}, {"can_show", true}}},
            {"d2", QJsonObject{{"name", "b"}, {"parent", "d1"}, {"priority", 2}}},
            {"d3", QJsonObject{{"name", "a"}, {"parent", "d1"}, {"priority", 1}}},
        }}};
        return options;
    }
    void SetUp() override
    {
        // The start comes first, as the certificate and the port are those of the running server.
        // The manager finds the server through the shared XmppServerInfo.
        ASSERT_TRUE(server_.start()) << server_.errorString().toStdString();
        VelkNetWork::setExtraCaCertificates({server_.certificate()});
        XmppServerInfo::instance()->appServerIp = QStringLiteral("127.0.0.1");
        XmppServerInfo::instance()->appServerPort = server_.appPort();
    }
    void TearDown() override { VelkNetWork::setExtraCaCertificates({}); }

    // The body of the list's answers from now on.
    void answer(const QByteArray &body)
    {
        QString text = QString::fromUtf8(body);
        if (text.isNull())
            text = QLatin1String("");  // an empty answer, not JSON null
        const QJsonObject done =
            server_.control(QStringLiteral("app-answer"), {{"path", "/app/getdepartments"}, {"body", text}});
        ASSERT_TRUE(done.value(QStringLiteral("ok")).toBool());
    }
    // Asks and waits until the answer was handled.
    void request()
    {
        manager_.requestDepartments();
        waitForAnswers();
    }
    // Requests finish only while events are processed, so this runs the loop until none is pending
    // or a minute has passed. The last call handles events still queued when the count reached
    // zero.
    static void waitForAnswers()
    {
        QDeadlineTimer deadline(60000);
        while (VelkNetWork::pendingCount() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
    }

    // The order of these members matters: both spies are built on manager_, so it has to be
    // declared before them.
    DevServer server_{options()};
    DepartmentManager manager_;
    QSignalSpy loaded_{&manager_, &DepartmentManager::loadedDepartments};
    QSignalSpy failed_{&manager_, &DepartmentManager::loadedDepartmentsFailed};
};

TEST_F(DepartmentLoaderTest, LoadsTheTreeAndCountsEmptyAnswers)
{
    request();
    ASSERT_EQ(loaded_.count(), 1);
    EXPECT_EQ(displayOrder(manager_), (Ids{1, 3, 2}));
    EXPECT_EQ(manager_.department(3), QStringLiteral("a"));
    bool found = false;
    EXPECT_EQ(manager_.visibleChain(2, &found), (Ids{1, 2}));
    EXPECT_TRUE(found);

    answer(QByteArray());
    // Each empty answer is signalled as a failure with the number of failures in a row, here 1, 2
    // and 3.
    for (int times = 1; times <= 3; ++times) {
        request();
        ASSERT_EQ(failed_.count(), times);
        EXPECT_EQ(failed_.last().at(0).toInt(), times);
    }
    EXPECT_EQ(displayOrder(manager_), (Ids{1, 3, 2})) << "an empty answer keeps the tree";
    answer(treeJson({{4, 0, 0, "new", false}}));
    request();
    answer(QByteArray());
    request();
    EXPECT_EQ(failed_.last().at(0).toInt(), 1) << "a good load starts the count again";
    EXPECT_EQ(displayOrder(manager_), (Ids{4}));
}

// A body that is not JSON differs from an empty one: it counts as a load and replaces the tree
// with an empty one.
TEST_F(DepartmentLoaderTest, NonJsonGivesAnEmptyTreeAndACycleEndsAsRoots)
{
    answer("not json at all");
    request();
    EXPECT_EQ(loaded_.count(), 1);
    EXPECT_TRUE(manager_.departments().isEmpty());
    answer(treeJson({{5, 6, 1, "x", false}, {6, 5, 0, "y", false}}));
    request();
    EXPECT_EQ(displayOrder(manager_), (Ids{6, 5}));
    bool found = true;
    EXPECT_EQ(manager_.visibleChain(5, &found), (Ids{6, 5}));
    EXPECT_FALSE(found);
}

TEST_F(DepartmentLoaderTest, AnAnswerOnItsWayWhenTheServerChangesIsDropped)
{
    // Another server is chosen while the old one's answer is still coming:
    // the old tree must not come back as the new server's.
    struct Case {
        const char *what;
        QByteArray body;
    } cases[] = {{"a tree", treeJson({{7, 0, 0, "old server", true}})}, {"an empty answer", QByteArray()}};
    for (const Case &c : cases) {
        answer(c.body);
        manager_.requestDepartments();
        // No events have run since the request was made, so its answer cannot have been handled
        // yet. It arrives in waitForAnswers(), after the clearing, and must neither load a tree
        // nor count as a failure.
        manager_.clear();
        waitForAnswers();
        EXPECT_EQ(loaded_.count(), 0) << c.what;
        EXPECT_EQ(failed_.count(), 0) << c.what;
        EXPECT_TRUE(manager_.departments().isEmpty()) << c.what;
        EXPECT_EQ(manager_.department(7), QString()) << c.what;
    }
    answer(treeJson({{8, 0, 0, "new server", true}}));
    request();
    EXPECT_EQ(displayOrder(manager_), (Ids{8})) << "a request made after the change loads";
}

TEST_F(DepartmentLoaderTest, AnotherHostsCertificateIsRefusedAndTheTreeStays)
{
    request();
    ASSERT_EQ(loaded_.count(), 1);
    // The tree came from the right port first, so there is something to lose when the second
    // request goes to the port with the other certificate.
    XmppServerInfo::instance()->appServerPort = server_.appElsewherePort();
    answer(treeJson({{9, 0, 0, "forged", true}}));
    LogCapture log;
    request();
    EXPECT_TRUE(log.contains(QStringLiteral("DepartmentManager requestDepartment failed:")));
    EXPECT_EQ(loaded_.count(), 1);
    // A refused connection is only logged. The failure signal, which counts empty answers, stays
    // silent, and the tree loaded before is kept.
    EXPECT_EQ(failed_.count(), 0);
    EXPECT_EQ(displayOrder(manager_), (Ids{1, 3, 2}));
}

}  // namespace
