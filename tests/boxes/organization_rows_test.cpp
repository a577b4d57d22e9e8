// The department tree's rows and shape, without a server: the tree's
// insert and status-key order, and each kind of row painted at 100 % and
// 200 % (pictures in the build folder).
#include "app/media_setup.h"
#include "boxes/organization_node_tree.h"
#include "boxes/organization_nodes.h"
#include "gui_test_support.h"
#include "style_test_support.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

OrganizationNodeKey dep(qint64 id) {
    return {id, QString()};
}
OrganizationNodeKey user(const QString &name) {
    return {0, name};
}
OrganizationNodeKey status(qint64 id) {
    return {id, organizationStatusRowName};
}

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
                tree.appendNewChildren(step.parent, {step.key, user("b")});
            } else {
                tree.setStatusKey(step.parent, step.key);
            }
        }
        EXPECT_EQ(tree.children(dep(1)), c.children);
    }
    OrganizationNodeTree tree;
    tree.setStatusKey(dep(1), status(1));
    tree.insertChild(OrganizationNodeTree::rootKey(), dep(1));
    bool found = false;
    EXPECT_EQ(tree.statusKey(dep(1), &found), status(1));
    EXPECT_TRUE(found);
    tree.clear();
    EXPECT_TRUE(tree.children(OrganizationNodeTree::rootKey()).isEmpty());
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
    static const bool media = (startGuiAt(k100), App::initMedia(), true);
    Q_UNUSED(media);
    Xmpp::User bruno(QStringLiteral("u1002"));
    bruno.persist = false;
    bruno.setNickname(QStringLiteral("Bruno <b>Keller</b>"));
    bruno.setDepartment(QStringLiteral("Engineering"));
    Xmpp::PublicGroup team(QStringLiteral("u1001_1"));
    team.setNickname(QStringLiteral("Launch team"));
    const OrganizationPeerLookup lookup = [&](const QString &name) -> Xmpp::Peer * {
        return name == bruno.name() ? static_cast<Xmpp::Peer *>(&bruno)
                                    : name == team.name() ? static_cast<Xmpp::Peer *>(&team) : nullptr;
    };
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        startGuiAt(scale == 1 ? k100 : k200);
        auto folded = std::make_unique<OrganizationInnerOrgnization>(0, 11, QStringLiteral("Apps"), 300);
        folded->hasChildren = true;
        auto spread = std::make_unique<OrganizationInnerOrgnization>(1, 12, QStringLiteral("Quality"), 0);
        spread->hasChildren = true;
        spread->spread = true;
        auto leaf = std::make_unique<OrganizationInnerOrgnization>(1, 13, QStringLiteral("Leaf"), 0);
        auto person = std::make_unique<OrganizationInnerPeer>(bruno.name(), lookup);
        auto group = std::make_unique<OrganizationInnerGroup>(team.name(), lookup);
        auto gone = std::make_unique<OrganizationInnerPeer>(QStringLiteral("u9"), lookup);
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
        EXPECT_EQ(size.height(), 40 * scale);
        QImage sheet(size.width(), size.height() * int(std::size(rows)), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QHash<QString, QImage> painted;
        int y = 0;
        for (const Row &row : rows) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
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
        EXPECT_GT(inkWidth(painted["spread"]), inkWidth(painted["leaf"]) - 1);
        EXPECT_EQ(inkWidth(painted["gone"]), 0);
        EXPECT_EQ(painted["chosen"].pixelColor(1, size.height() / 2), dialogsActiveBg.color());
        EXPECT_EQ(painted["person"].pixelColor(1, size.height() / 2), QColor(Qt::white));
        // Spread and folded arrows differ where the arrow sits.
        const QRect arrow(int(orgTreeLeft), 0, int(orgArrowSize), size.height());
        EXPECT_NE(painted["spread"].copy(arrow), painted["folded"].copy(arrow));
        EXPECT_GT(inkWidth(painted["tips"]), 0);
        const QString folder = qEnvironmentVariable("TVX_BINARY_DIR", QDir::tempPath());
        EXPECT_TRUE(sheet.save(QStringLiteral("%1/organization_rows_%2.png").arg(folder).arg(scale * 100)));
    }
}

}  // namespace
