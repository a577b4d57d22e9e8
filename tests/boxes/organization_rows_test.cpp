// The department tree's rows and shape, without a server: the tree's
// insert and status-key order, each kind of row painted at 100 % and 200 %
// (pictures in the build folder), the pages taken through the tree's result
// slot, the blocks of people's rows and the table of names the directory's
// answers fill.
#include "app/media_setup.h"
#include "boxes/directory_peers.h"
#include "boxes/organization_department_rows.h"
#include "boxes/organization_node_tree.h"
#include "boxes/organization_nodes.h"
#include "boxes/organization_people_rows.h"
#include "boxes/organization_tree_inner.h"
#include "gui/list_view.h"
#include "gui_test_support.h"
#include "support/log_capture.h"
#include "lang/langtext.h"
#include "style_test_support.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A key is an id with a name: a department has its id and an empty name, a person has id 0 and a
// name. So dep(0) is the key of the root, and a person without a name would have that same key.
OrganizationNodeKey dep(qint64 id) {
    return {id, QString()};
}
OrganizationNodeKey user(const QString &name) {
    return {0, name};
}
// The department's id with a reserved name, which keeps the status row's key apart from the key of
// the department itself.
OrganizationNodeKey status(qint64 id) {
    return {id, organizationStatusRowName};
}

// Each case runs its steps on a fresh tree and then compares the children of dep(1) alone. The
// order is what matters: inserting u1, u2 and u1 again has to give u2, u1, since the second insert
// moves the child instead of repeating it.
TEST(OrganizationNodeTree, ChildrenKeepTheirOrderAndTheStatusKeyStaysLast) {
    struct Step {
        enum { Insert, Append, Status } what;
        OrganizationNodeKey parent, key;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        QVector<OrganizationNodeKey> children;  // of dep(1)
    };
    const Case cases[] = {
        {"appended in order", {{Step::Insert, dep(1), dep(2)}, {Step::Insert, dep(1), user("u1")}},
         {dep(2), user("u1")}},
        {"an earlier place is dropped",
         {{Step::Insert, dep(1), user("u1")}, {Step::Insert, dep(1), user("u2")}, {Step::Insert, dep(1), user("u1")}},
         {user("u2"), user("u1")}},
        {"a child after the status key goes before it",
         {{Step::Insert, dep(1), user("u1")}, {Step::Status, dep(1), status(1)}, {Step::Insert, dep(1), user("u2")}},
         {user("u1"), user("u2"), status(1)}},
        {"a new status key replaces the old one at the end",
         {{Step::Status, dep(1), status(1)}, {Step::Insert, dep(1), user("u1")}, {Step::Status, dep(1), status(7)}},
         {user("u1"), status(7)}},
        {"setting the same status key again keeps one",
         {{Step::Status, dep(1), status(1)}, {Step::Status, dep(1), status(1)}}, {status(1)}},
        {"a block of new children goes before the status key",
         {{Step::Insert, dep(1), user("u1")}, {Step::Status, dep(1), status(1)}, {Step::Append, dep(1), user("u2")}},
         {user("u1"), user("u2"), user("b"), status(1)}},
        {"a block without a status key is appended",
         {{Step::Insert, dep(1), dep(2)}, {Step::Append, dep(1), user("u2")}}, {dep(2), user("u2"), user("b")}},
        {"a block is all of a parent's first children", {{Step::Append, dep(1), user("u2")}}, {user("u2"), user("b")}},
        {"another parent's children stay apart",
         {{Step::Insert, dep(2), user("u1")}, {Step::Insert, dep(1), user("u2")}}, {user("u2")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrganizationNodeTree tree;
        for (const Step &step : c.steps) {
            if (step.what == Step::Insert) {
                tree.insertChild(step.parent, step.key);
            } else if (step.what == Step::Append) {
                // A block is the step's key followed by a fixed second person, so each Append case
                // also checks the order within the block.
                tree.appendNewChildren(step.parent, {step.key, user("b")});
            } else {
                tree.setStatusKey(step.parent, step.key);
            }
        }
        EXPECT_EQ(tree.children(dep(1)), c.children);
    }
    OrganizationNodeTree tree;
    // The status key is set before dep(1) itself is placed under the root: the tree takes a parent
    // it has not seen as a child yet.
    tree.setStatusKey(dep(1), status(1));
    tree.insertChild(OrganizationNodeTree::rootKey(), dep(1));
    bool found = false;
    EXPECT_EQ(tree.statusKey(dep(1), &found), status(1));
    EXPECT_TRUE(found);
    tree.clear();
    EXPECT_TRUE(tree.children(OrganizationNodeTree::rootKey()).isEmpty());
    // The returned key is ignored here, because found alone says whether there was one.
    tree.statusKey(dep(1), &found);
    EXPECT_FALSE(found);
}

// Columns of the painted row holding anything but the background.
int inkWidth(const QImage &row) {
    int columns = 0;
    for (int x = 0; x < row.width(); ++x) {
        for (int y = 0; y < row.height(); ++y) {
            if (row.pixelColor(x, y) != QColor(Qt::white)) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

TEST(OrganizationNodes, EveryKindPaintsItsPartsAtBothScales) {
    // The comma operator starts the GUI before the media set-up, and the static makes both run
    // once even when the test is repeated in the same process.
    static const bool media = (startGuiAt(k100), App::initMedia(), true);
    Q_UNUSED(media);
    Xmpp::User bruno(QStringLiteral("u1002"));
    bruno.persist = false;
    bruno.setNickname(QStringLiteral("Bruno <b>Keller</b>"));
    bruno.setDepartment(QStringLiteral("Engineering"));
    Xmpp::PublicGroup team(QStringLiteral("u1001_1"));
    team.setNickname(QStringLiteral("Launch team"));
    // Answers null for a name it does not know, which is how the row of "u9" below comes to have
    // no peer. The rows are given this object's address, so it has to outlive them.
    const OrganizationPeerLookup lookup = [&](const QString &name) -> Xmpp::Peer * {
        return name == bruno.name() ? static_cast<Xmpp::Peer *>(&bruno)
                                    : name == team.name() ? static_cast<Xmpp::Peer *>(&team) : nullptr;
    };
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        // The scale is set before the rows are built and before any size is read from the styles,
        // so all of them belong to the same scale.
        startGuiAt(scale == 1 ? k100 : k200);
        auto folded = std::make_unique<OrganizationInnerOrgnization>(0, 11, QStringLiteral("Apps"), 300);
        folded->hasChildren = true;
        auto spread = std::make_unique<OrganizationInnerOrgnization>(1, 12, QStringLiteral("Quality"), 0);
        spread->hasChildren = true;
        spread->spread = true;
        auto leaf = std::make_unique<OrganizationInnerOrgnization>(1, 13, QStringLiteral("Leaf"), 0);
        auto person = std::make_unique<OrganizationInnerPeer>(bruno.name(), &lookup);
        auto group = std::make_unique<OrganizationInnerGroup>(team.name(), &lookup);
        auto gone = std::make_unique<OrganizationInnerPeer>(QStringLiteral("u9"), &lookup);
        auto tips = std::make_unique<OrganizationInnerTips>(11, QStringLiteral("Load more"));
        EXPECT_EQ(group->group(), &team);
        EXPECT_EQ(group->kind(), OrganizationInnerNode::Group);
        EXPECT_FALSE(tips->selectable());

        struct Row {
            const char *name;
            const OrganizationInnerNode *node;
            bool chosen, search;
        };
        const Row rows[] = {{"folded", folded.get(), false, false}, {"spread", spread.get(), false, false},
                            {"leaf", leaf.get(), false, false},     {"person", person.get(), false, true},
                            {"chosen", person.get(), true, false},  {"group", group.get(), false, false},
                            {"gone", gone.get(), false, false},     {"tips", tips.get(), false, false}};
        const QSize size(int(orgRowHeight) * 8, int(orgRowHeight));
        // 40 pixels at 100 % and 80 at 200 %.
        EXPECT_EQ(size.height(), 40 * scale);
        // One picture with the rows below each other: eight rows of 320 by 40 make 320 by 320
        // pixels at 100 %, and twice that each way at 200 %.
        QImage sheet(size.width(), size.height() * int(std::size(rows)), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QHash<QString, QImage> painted;
        int y = 0;
        for (const Row &row : rows) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                // The braces end the painter before the image is copied into the table and onto
                // the sheet.
                QPainter p(&image);
                row.node->paint(p, int(orgTreeLeft), size, row.chosen, row.search);
            }
            painted.insert(row.name, image);
            QPainter(&sheet).drawImage(0, y, image);
            y += size.height();
        }
        // The count shows only when positive, the arrow only where the
        // department can open, an unknown peer paints nothing.
        EXPECT_GT(inkWidth(painted["folded"]), inkWidth(painted["spread"]));
        // For whole numbers this means at least as wide as the leaf, which has no arrow.
        EXPECT_GT(inkWidth(painted["spread"]), inkWidth(painted["leaf"]) - 1);
        EXPECT_EQ(inkWidth(painted["gone"]), 0);
        // The second pixel from the left lies outside the row's text, so it tells whether the
        // background is filled out to the edge.
        EXPECT_EQ(painted["chosen"].pixelColor(1, size.height() / 2), dialogsActiveBg.color());
        EXPECT_EQ(painted["person"].pixelColor(1, size.height() / 2), QColor(Qt::white));
        // Spread and folded arrows differ where the arrow sits.
        const QRect arrow(int(orgTreeLeft), 0, int(orgArrowSize), size.height());
        EXPECT_NE(painted["spread"].copy(arrow), painted["folded"].copy(arrow));
        EXPECT_GT(inkWidth(painted["tips"]), 0);
        const QString folder = qEnvironmentVariable("TVX_BINARY_DIR", QDir::tempPath());
        // A picture that cannot be written fails the test; the folder is the temporary one when
        // the variable is not set.
        EXPECT_TRUE(sheet.save(QStringLiteral("%1/organization_rows_%2.png").arg(folder).arg(scale * 100)));
    }
}

// A found user's department, at the row's right, is drawn whole when there
// is room for it: the same pixels as the text drawn alone at that place.
TEST(OrganizationNodes, AFoundUsersDepartmentIsDrawnWholeWhenItFits) {
    static const bool media = (startGuiAt(k100), App::initMedia(), true);
    Q_UNUSED(media);
    for (int scale : {1, 2}) {
        startGuiAt(scale == 1 ? k100 : k200);
        const QSize size(int(orgRowHeight) * 8, int(orgRowHeight));
        const int right = size.width() - int(orgRowRight);
        for (const char *department : {"Engineering", "Sales", "Quality assurance", "Research", "Operations",
                                       "Finance", "Human resources", "Legal", "Marketing", "Support"}) {
            SCOPED_TRACE(testing::Message() << scale << " " << department);
            Xmpp::User found(QStringLiteral("u1"));
            found.persist = false;
            found.setNickname(QStringLiteral("Ada"));
            found.setDepartment(QString::fromLatin1(department));
            // Returns the same user for any name; the row keeps only the lookup's address, so the
            // lookup is declared before the row and outlives it.
            const OrganizationPeerLookup lookup = [&](const QString &) -> Xmpp::Peer * { return &found; };
            const OrganizationInnerPeer row(found.name(), &lookup);
            QImage painted(size, QImage::Format_RGB32);
            painted.fill(Qt::white);
            {
                QPainter p(&painted);
                row.paint(p, int(orgTreeLeft), size, false, true);
            }
            const QString text = found.department();
            // The width is the text's advance at this scale. The words differ in length and
            // letters, so a row that reserves a little less than a text needs is caught by one of
            // them.
            const int width = baseRowDateFont->metrics.horizontalAdvance(text);
            QImage alone(size, QImage::Format_RGB32);
            alone.fill(Qt::white);
            {
                QPainter p(&alone);
                p.setFont(baseRowDateFont->font);
                p.setPen(baseRowDateColor.pen());
                // drawText takes the baseline: the top of a line centred in the row is half of
                // what the font's height leaves free, and the ascent leads from there down to the
                // baseline.
                p.drawText(right - width, (size.height() - baseRowDateFont->height) / 2 + baseRowDateFont->ascent,
                           text);
            }
            // The strip the department takes, ending orgRowRight before the row's edge. The user's
            // name stands elsewhere in the row and is missing from the second image, so whole rows
            // could not be equal.
            const QRect place(right - width, 0, width, size.height());
            EXPECT_EQ(painted.copy(place), alone.copy(place));
        }
    }
}

// Allocated here and not deleted by the tests: the user is handed on to the tree's result slot or
// to DirectoryPeers. Only the department's id is set, so a department name found on it later was
// filled in by the tree.
Xmpp::User *userOf(const QString &name, quint64 department) {
    auto *user = new Xmpp::User(name);
    user->persist = false;
    user->setDepartmentID(department);
    return user;
}

// Engineering (1) over Platform (10) and Apps (11), then Sales (2).
class TreePages : public ::testing::Test {
protected:
    // The order matters: departments, clock and query function must be in place before onRefresh,
    // which asks for the root's page at once. That first request is the "0 0 300" at the head of
    // asked.
    void SetUp() override {
        QJsonArray records;
        const auto add = [&](int id, int parent, const char *name) {
            // The priority equals the id, so 1 comes before 2 and 10 before 11 by either of them.
            records.append(QJsonObject{{"department_id", id}, {"parent_department_id", parent}, {"name", name},
                                       {"priority", id}, {"count", 0}});
        };
        add(1, 0, "Engineering");
        add(2, 0, "Sales");
        add(10, 1, "Platform");
        add(11, 1, "Apps");
        DepartmentManager::instance()->loadFromJson(QJsonDocument(records).toJson());
        tree.resize(364, 600);
        // Time is the test's own: now moves only where a test adds to it, so no test waits for
        // actionGapMs to pass.
        tree.setClock([this] { return now; });
        now += OrganizationTreeInner::actionGapMs;
        tree.queryDepartmentPage = [this](quint64 department, quint64 start, quint64 length) {
            // Appended before the id is made from the size, so the requests are numbered from 1
            // and no two share an id.
            asked << QStringLiteral("%1 %2 %3").arg(department).arg(start).arg(length);
            const QString id = QString::number(asked.size());
            requests.insert(department, id);
            return id;
        };
        tree.onRefresh();
    }
    // The manager is one object for the whole process; without this the departments would still be
    // there for the next test.
    void TearDown() override { DepartmentManager::instance()->clear(); }

    // Answers the newest request of the department, with the id the query function returned for
    // it, as a server's answer would name the request it belongs to.
    void answer(quint64 department, QVector<Xmpp::User *> users) {
        tree.onQueryDepartmentPublicUserResult(true, department, users, 0, QString(), requests.value(department));
    }
    // n people of the department, named p<department>_<i> from the first.
    static QVector<Xmpp::User *> page(quint64 department, int first, int n) {
        // The numbers run from first to first + n - 1: page(11, 300, 2) holds p11_300 and p11_301.
        QVector<Xmpp::User *> users;
        for (int i = first; i < first + n; ++i) {
            users << userOf(QStringLiteral("p%1_%2").arg(department).arg(i), department);
        }
        return users;
    }
    // The rows directly below the key's own. mid() stops at the end of the list, so fewer than
    // count come back near the last row.
    QVector<OrganizationNodeKey> rowsAfter(const OrganizationNodeKey &key, int count) const {
        return tree.rowKeys().mid(tree.rowOf(key) + 1, count);
    }
    // A missing row is null and stays null through the cast, which gives an empty text. The cast
    // itself relies on a status key leading to a tips row and to no other kind.
    QString statusRowText(qint64 department) const {
        const auto *row = static_cast<const OrganizationInnerTips *>(tree.node(status(department)));
        return row ? row->text : QString();
    }

    qint64 now = 0;
    OrganizationTreeInner tree;
    // Every request in turn, as "department start length".
    QStringList asked;
    // The id of each department's latest request; a newer request replaces the older id.
    QHash<quint64, QString> requests;
};

TEST_F(TreePages, APageGoesUnderItsDepartmentAndIsFoundByNameAfterwards) {
    // The root page: people under their departments, one of the root's
    // own, one of a department the tree does not hold.
    answer(0, {userOf("u1", 1), userOf("u10", 10), userOf("u0", 0), userOf("lost", 99)});
    EXPECT_EQ(tree.rowKeys(), (QVector<OrganizationNodeKey>{dep(1), dep(2), user("u0")}));
    EXPECT_EQ(tree.node(user("lost")), nullptr);

    tree.onSpreadAll();
    // Spreading asks only for departments that have nobody yet. The root's page already brought u1
    // for 1 and u10 for 10, which leaves 11 and 2, each from the start with a page of 300.
    EXPECT_EQ(asked, (QStringList{"0 0 300", "11 0 300", "2 0 300"}));
    EXPECT_EQ(tree.rowKeys(), (QVector<OrganizationNodeKey>{dep(1), user("u1"), dep(10), user("u10"), dep(11),
                                                             dep(2), user("u0")}));

    // A full page: its people in order after the department, "Load more",
    // then what followed.
    answer(11, page(11, 0, OrganizationTreeInner::pageSize));
    const int apps = tree.rowOf(dep(11));
    EXPECT_EQ(tree.rowKeys().value(apps + 1), user("p11_0"));
    EXPECT_EQ(tree.rowKeys().value(apps + 300), user("p11_299"));
    // Of the 302 rows below Apps the first 300 are its people, so what is left is the status row
    // and the next department.
    EXPECT_EQ(rowsAfter(dep(11), 302).mid(300), (QVector<OrganizationNodeKey>{status(11), dep(2)}));
    // A page of the full 300 may have more behind it, so the row offers to load on; the short page
    // in the next test ends in the finished text instead.
    EXPECT_EQ(statusRowText(11), langText(lng_public_load_more));
    // The list keeps a row count of its own, which has to follow the tree's rows after every
    // change.
    EXPECT_EQ(tree.listView()->inner().count(), tree.rowKeys().size());
    const OrganizationInnerOrgnization *appsNode = tree.department(11);
    // Asserted because the line below reads place 299.
    ASSERT_EQ(appsNode->loadedNames.size(), 300);
    EXPECT_EQ(appsNode->loadedNames.at(299), QStringLiteral("p11_299"));
    for (const QString &name : {QStringLiteral("p11_0"), QStringLiteral("p11_150"), QStringLiteral("p11_299")}) {
        SCOPED_TRACE(qPrintable(name));
        const OrganizationInnerNode *row = tree.node(user(name));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind(), OrganizationInnerNode::User);
        EXPECT_EQ(row->level(), appsNode->level() + 1);
        Xmpp::Peer *peer = static_cast<const OrganizationInnerPeer *>(row)->peer();
        ASSERT_NE(peer, nullptr);
        EXPECT_EQ(peer->name(), name);
        // userOf set only the id 11; the name comes from the department the person was put under.
        EXPECT_EQ(peer->asUser()->department(), QStringLiteral("Apps"));
    }
    EXPECT_EQ(tree.node(user("p11_300")), nullptr);
    EXPECT_EQ(tree.node(dep(11)), appsNode);
}

TEST_F(TreePages, ANameThatComesAgainKeepsItsFirstRowAndANameWithoutOneGetsIt) {
    // Nobody can see this person yet: department 99 is not in the tree. Its name comes back in the
    // page for Sales below, and must not be refused there as already known.
    answer(0, {userOf("moved", 99)});
    tree.onSpreadAll();
    answer(11, page(11, 0, OrganizationTreeInner::pageSize));
    // Kept to compare the pointer later: the row must go on showing this very object, not the copy
    // that comes with the next page.
    const Xmpp::Peer *first = static_cast<const OrganizationInnerPeer *>(tree.node(user("p11_7")))->peer();

    // The next page repeats a name (now said to be in Sales) and brings the
    // one the root page could not place.
    tree.itemEvent(tree.listView(), tree.rowOf(status(11)), Click);
    EXPECT_EQ(asked.last(), QStringLiteral("11 300 300"));
    EXPECT_EQ(statusRowText(11), langText(lng_public_load_excute));
    QVector<Xmpp::User *> next = page(11, 300, 2);
    // Put between the two newcomers, so the page reads p11_300, p11_7, p11_301 and the repeat has
    // to be skipped in mid-page.
    next.insert(1, userOf("p11_7", 2));
    answer(11, next);
    answer(2, {userOf("moved", 2)});

    // The first 300 of these rows are p11_0 to p11_299, so the part from place 299 starts with the
    // last of them. The two newcomers and the status row follow, with no row for the repeat
    // between them.
    EXPECT_EQ(rowsAfter(dep(11), 303).mid(299),
              (QVector<OrganizationNodeKey>{user("p11_299"), user("p11_300"), user("p11_301"), status(11)}));
    // Three people are fewer than a page of 300, so nothing is left to ask for.
    EXPECT_EQ(statusRowText(11), langText(lng_public_load_finished));
    EXPECT_EQ(tree.department(11)->loadedNames.count(QStringLiteral("p11_7")), 1);
    EXPECT_EQ(tree.department(2)->loadedNames, QStringList{"moved"});
    EXPECT_EQ(static_cast<const OrganizationInnerPeer *>(tree.node(user("p11_7")))->peer(), first);
    // Each kept person is named after its own department, not the copy's;
    // one the tree lacked has none.
    EXPECT_EQ(static_cast<const OrganizationInnerPeer *>(tree.node(user("p11_7")))->peer()->asUser()->department(),
              QStringLiteral("Apps"));
    const auto *moved = static_cast<const OrganizationInnerPeer *>(tree.node(user("moved")));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->peer()->asUser()->department(), QString());
    EXPECT_EQ(rowsAfter(dep(2), 1), QVector<OrganizationNodeKey>{user("moved")});
    // One below Sales, which stands at the top with level 0.
    EXPECT_EQ(tree.node(user("moved"))->level(), 1);
    EXPECT_EQ(tree.listView()->inner().count(), tree.rowKeys().size());

    // Refresh forgets every row.
    tree.onRefresh();
    EXPECT_EQ(tree.node(user("p11_7")), nullptr);
}

// A page may bring people of other departments after the queried one's:
// when one of those is shown above the queried department, its rows push
// the queried department's status row down before that row is placed.
TEST_F(TreePages, AStatusRowStaysOnceAfterItsPeopleWhenAPageAlsoFillsADepartmentAbove) {
    // The department above must be spread for its newcomers to take rows, which is why onSpreadAll
    // runs before the pages are answered.
    struct Case {
        const char *name;
        quint64 queried;
        quint64 above;  // shown above the queried department's people
    };
    const Case cases[] = {{"the root's next page", 0, 1}, {"a department's pages", 11, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tree.onRefresh();
        // The root gets a full page only when it is the one being paged, as its status row must
        // then offer more. Otherwise it has no people of its own.
        answer(0, c.queried == 0 ? page(0, 0, OrganizationTreeInner::pageSize) : QVector<Xmpp::User *>());
        tree.onSpreadAll();
        if (c.queried != 0) {
            QVector<Xmpp::User *> first = page(c.queried, 0, OrganizationTreeInner::pageSize);
            // One person of department 10 comes after the 300 of department 11, so already the
            // first answer pushes the queried rows down by one.
            first << userOf(QStringLiteral("a%1_0").arg(c.above), c.above);
            answer(c.queried, first);
        }
        // Two more pages, each ending with a newcomer of the department above.
        for (int next = 1; next <= 2; ++next) {
            SCOPED_TRACE(next);
            ASSERT_GE(tree.rowOf(status(qint64(c.queried))), 0);
            tree.itemEvent(tree.listView(), tree.rowOf(status(qint64(c.queried))), Click);
            // Moves the clock on by the gap between actions, so the click of the next round does
            // not come too soon after this one.
            now += OrganizationTreeInner::actionGapMs;
            // The first round brings 300 people, so the row still offers more and can be clicked
            // again; the second brings one and ends the paging.
            QVector<Xmpp::User *> more = page(c.queried, next * OrganizationTreeInner::pageSize,
                                              next == 1 ? OrganizationTreeInner::pageSize : 1);
            more << userOf(QStringLiteral("a%1_%2").arg(c.above).arg(next), c.above);
            answer(c.queried, more);
            const QVector<OrganizationNodeKey> rows = tree.rowKeys();
            // A status row placed by a position that has gone out of date would leave a second one
            // behind, or stand among the people.
            EXPECT_EQ(rows.count(status(qint64(c.queried))), 1);
            // loadedNames holds the queried department's people only, so its last name is the one
            // the status row must follow, not the newcomer at the end of the page.
            const QString last = tree.department(qint64(c.queried))->loadedNames.last();
            EXPECT_EQ(rows.value(rows.indexOf(user(last)) + 1), status(qint64(c.queried)));
            EXPECT_EQ(tree.listView()->inner().count(), rows.size());
        }
        EXPECT_EQ(statusRowText(qint64(c.queried)), langText(lng_public_load_finished));
    }
}

// A server may nest its departments as deep as it likes: opening, closing
// and paging such a chain must not run the program out of stack.
TEST(OrganizationTreeDepth, AChainOfDepartmentsTooDeepForTheStackOpensFoldsAndTakesPages) {
    constexpr int depth = 200000;
    QJsonArray records;
    for (int id = 1; id <= depth; ++id) {
        // Each department's parent is the one before it, and the first hangs under the root, 0:
        // one chain with no side branches.
        records.append(QJsonObject{{"department_id", id}, {"parent_department_id", id - 1}, {"name", "D"},
                                   {"priority", 0}, {"count", 0}});
    }
    DepartmentManager::instance()->loadFromJson(QJsonDocument(records).toJson());
    OrganizationTreeInner tree;
    tree.resize(364, 600);
    QHash<quint64, QString> requests;
    tree.queryDepartmentPage = [&](quint64 department, quint64, quint64) {
        // Numbers the requests by how many departments have asked, which keeps the ids apart as
        // long as each department asks once.
        const QString id = QString::number(requests.size() + 1);
        requests.insert(department, id);
        return id;
    };
    tree.onRefresh();
    QVector<Xmpp::User *> none;
    tree.onQueryDepartmentPublicUserResult(true, 0, none, 0, QString(), requests.value(0));
    tree.onSpreadAll();
    // No department has been answered yet apart from the root, so the rows are the departments
    // alone.
    EXPECT_EQ(tree.rowKeys().size(), depth);
    // One request for each department and one for the root.
    EXPECT_EQ(requests.size(), depth + 1);
    // The deepest department's people go under it, at the end.
    QVector<Xmpp::User *> users{userOf(QStringLiteral("deep"), depth)};
    tree.onQueryDepartmentPublicUserResult(true, depth, users, 0, QString(), requests.value(depth));
    EXPECT_EQ(tree.rowKeys().last(), user("deep"));
    // The whole chain goes back to its top department.
    tree.onFoldAll();
    EXPECT_EQ(tree.rowKeys(), QVector<OrganizationNodeKey>{dep(1)});
    tree.onSpreadAll();
    // Row 0 is the top department, so folding this single row has to take all 199,999 departments
    // below it out of the list.
    tree.itemEvent(tree.listView(), 0, Click);
    EXPECT_EQ(tree.rowKeys(), QVector<OrganizationNodeKey>{dep(1)});
    EXPECT_EQ(tree.listView()->inner().count(), 1);
    // No fixture clears the manager here, and the chain would otherwise stay for the tests that
    // follow.
    DepartmentManager::instance()->clear();
}

TEST(OrganizationDepartmentRows, EachDepartmentsRowFollowsTheRowsThatComeAndGoAroundIt) {
    // Each step changes the rows and tells the index; then every
    // department's row must be where a scan finds it.
    struct Step {
        enum { Insert, Remove, Replace } what;
        int index;
        QVector<OrganizationNodeKey> keys;
    };
    const QVector<OrganizationNodeKey> start{dep(1), user("a"), dep(2), status(2), dep(3)};
    const std::vector<Step> steps{
        {Step::Insert, 1, {user("b"), user("c")}},  // right after a department: it stays
        {Step::Insert, 3, {user("d")}},             // between people, before dep(2)
        {Step::Insert, 5, {user("e")}},             // at dep(2)'s own row: it moves on
        {Step::Insert, 9, {user("f")}},             // after the last one: nothing moves
        {Step::Remove, 0, {}},                      // a department goes: read again
        {Step::Remove, 0, {}},                      // a person at the top
        {Step::Remove, 4, {}},                      // the row right after dep(2)
        {Step::Insert, 0, {dep(7), user("g")}},     // a department comes: read again
        {Step::Insert, 2, {status(7)}},
        {Step::Replace, 0, {dep(3), user("h"), dep(1)}},
        {Step::Remove, 1, {}},
    };
    // Traced through the first steps: dep(2) starts at row 2, moves to 4 when b and c come above
    // it, to 5 with d and to 6 with e, while dep(1) stays at 0.
    QVector<OrganizationNodeKey> rows = start;
    OrganizationDepartmentRows index;
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        // Department 9 never appears, so both sides must say -1 each time; 7 is missing at first
        // and comes in later.
        for (qint64 id : {1, 2, 3, 7, 9}) {
            // The plain search through the rows is the reference, and the index has to agree with
            // it after each step.
            EXPECT_EQ(index.rowOf(id, rows), rows.indexOf(dep(id))) << id;
        }
    };
    // Asks for every id before the first step, so the steps meet an index that has already been
    // used.
    check("at the start");
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        SCOPED_TRACE(i);
        if (step.what == Step::Insert) {
            for (int k = 0; k < step.keys.size(); ++k) {
                // One at a time with a growing place, so the new rows stand in the order of keys.
                rows.insert(step.index + k, step.keys[k]);
            }
            // Told after the rows have changed: it gets the new rows, the first new place and how
            // many came.
            index.inserted(rows, step.index, step.keys.size());
        } else if (step.what == Step::Remove) {
            // Told before the row is taken out, because the key that goes is read from its old
            // place. After remove() another key would stand there.
            index.removed(step.index, rows.at(step.index));
            rows.remove(step.index);
        } else {
            rows = step.keys;
            // With all rows exchanged there is no single place to report, so the index has to drop
            // what it knows.
            index.invalidate();
        }
        check("after the step");
    }
}

TEST(OrganizationPeopleRows, RowsStayWhereTheyAreAndAnswerTheirNumberAcrossBlocks) {
    OrganizationPeopleRows rows;
    constexpr int count = 2500;  // past two blocks
    std::vector<const OrganizationInnerPeer *> places;
    for (int i = 0; i < count; ++i) {
        // add() returns the row itself, and its address is kept. Rows stored in one growing array
        // would move as more are added, and the addresses compared below would no longer match.
        OrganizationInnerPeer &row = rows.add(QStringLiteral("p%1").arg(i), nullptr);
        // Levels repeat as 0, 1, 2, 3, so rows mixed up at the edge of a block would show in the
        // level as well as in the name.
        row.setLevel(i % 4);
        places.push_back(&row);
    }
    // Asserted first, because the loop below reads every place up to count.
    ASSERT_EQ(rows.size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(&rows[size_t(i)], places[size_t(i)]) << i;
        EXPECT_EQ(rows[size_t(i)].name, QStringLiteral("p%1").arg(i));
        EXPECT_EQ(rows[size_t(i)].level(), i % 4);
    }
    rows.clear();
    EXPECT_EQ(rows.size(), 0u);
    // After clear() the numbering starts again from 0.
    EXPECT_EQ(rows.add(QStringLiteral("again"), nullptr).name, QStringLiteral("again"));
    EXPECT_EQ(rows[0].name, QStringLiteral("again"));
}

TEST(DirectoryPeers, TheFirstOfEachNameIsFoundAmongThousandsAndCopiesAreFreed) {
    DirectoryPeers peers;
    // Names that differ only at their end, enough to grow the table often.
    constexpr int count = 5000;
    QVector<Xmpp::Peer *> firsts;
    for (int i = 0; i < count; ++i) {
        // Room for a page made at once keeps what the earlier names hold.
        if (i == 1000) {
            peers.reserve(3000);
        }
        Xmpp::Peer *user = userOf(QStringLiteral("user_%1").arg(i), 0);
        // Starts as the opposite of the expected answer, here and in the repeat loop, so keep()
        // has to write it.
        bool added = false;
        // A reference into the table: the row number set through it is what row() finds later. It
        // is used only until the next keep(), which may make the table grow.
        DirectoryPeers::Kept &kept = peers.keep(user, &added);
        ASSERT_TRUE(added) << i;
        EXPECT_EQ(kept.peer, user);
        EXPECT_EQ(kept.row, -1);
        // Every third name gets a row number, 0, 3, 6 and so on; the others keep -1, the value for
        // no row.
        kept.row = i % 3 == 0 ? i : -1;
        firsts << user;
    }
    // Offers every seventh name twice more, each time as a new object. Both forms of keep() must
    // refuse it, and the first also returns the entry with the original user. The copies are not
    // touched again here, as they were given away with the call.
    for (int i = 0; i < count; i += 7) {
        const QString name = QStringLiteral("user_%1").arg(i);
        bool added = true;
        EXPECT_EQ(peers.keep(userOf(name, 0), &added).peer, firsts[i]);
        EXPECT_FALSE(added);
        EXPECT_FALSE(peers.keep(userOf(name, 0)));
    }
    // Runs after the repeats, so it also shows that they changed neither the kept user nor the row
    // number.
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("user_%1").arg(i);
        ASSERT_EQ(peers.peer(name), firsts[i]) << i;
        EXPECT_EQ(peers.row(name), i % 3 == 0 ? i : -1);
    }
    // The empty name, the common beginning of all names, and the first number past the last one,
    // user_4999.
    for (const QString &missing : {QString(), QStringLiteral("user_"), QStringLiteral("user_5000")}) {
        EXPECT_FALSE(peers.contains(missing));
        EXPECT_EQ(peers.peer(missing), nullptr);
        EXPECT_EQ(peers.row(missing), -1);
    }
    peers.clear();
    EXPECT_FALSE(peers.contains(QStringLiteral("user_0")));
    // After clear() the name counts as new again.
    EXPECT_TRUE(peers.keep(userOf(QStringLiteral("user_0"), 0)));
}

TEST_F(TreePages, APersonWithoutANameIsLeftOutAndStillCounted) {
    // Created before the answer, so that the line logged while the page is taken in is caught.
    LogCapture logs;
    // One named person and one without a name for department 1, and one without a name for the
    // root itself.
    answer(0, {userOf("u1", 1), userOf("", 1), userOf("", 0)});
    // A nameless row would have the root's key: spreading would then walk
    // from the root back into it without end.
    tree.onSpreadAll();
    // Folding and spreading once more walks the tree again from the state the first walk left.
    tree.onFoldAll();
    tree.onSpreadAll();
    for (const OrganizationNodeKey &row : tree.rowKeys()) {
        EXPECT_FALSE(row.id == 0 && row.name.isEmpty());
    }
    EXPECT_EQ(rowsAfter(dep(1), 1), QVector<OrganizationNodeKey>{user("u1")});
    EXPECT_EQ(tree.department(1)->loadedNames, QStringList{"u1"});
    EXPECT_TRUE(tree.department(0)->loadedNames.isEmpty());
    // The server counted them: the next page starts after all three.
    EXPECT_EQ(tree.department(0)->pagedCount, 3);
    // Both are logged under department 0, the one whose page was asked for, though one of them
    // belongs to department 1.
    EXPECT_TRUE(logs.contains(QStringLiteral("department 0 page: people without a name left out: 2")));
    EXPECT_EQ(tree.listView()->inner().count(), tree.rowKeys().size());
}

}  // namespace
