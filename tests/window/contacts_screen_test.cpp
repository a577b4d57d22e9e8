// The contacts box in the signed-in window on a real X screen under
// openbox: opened by the title bar's Contacts entry, Engineering spread and
// Bruno Keller double-clicked with xdotool as a user does it, and his chat
// opens. Pictures of the box go to the build folder
// (screenshots/contacts-*-<scale>.png).
#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "boxes/menu_boxes.h"
#include "boxes/organization_contact_box.h"
#include "boxes/organization_tree_inner.h"
#include "gui/flat_button.h"
#include "gui/list_view.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "main_widget_fixture.h"
#include "page_doubles.h"
#include "style/style_constants.h"
#include "window/kwindow.h"
#include "window/title_widget.h"
#include "window/window_hooks.h"

namespace {

// Waits for the tool to end and takes its exit code. A tool that cannot be started yields a
// negative result, so it counts as a failed click.
bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Moves the pointer to the widget's point and clicks there, twice when asked.
bool clickAt(QWidget* widget, const QPoint& local, int times = 1) {
    // xdotool works in screen coordinates, so the point is mapped out of the widget first. A true
    // result says only that xdotool ran: the events reach the widget once the event loop turns
    // again, so callers wait for the effect.
    const QPoint global = widget->mapToGlobal(local);
    if (!xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())})) {
        return false;
    }
    // Keeps the event loop running, so the widget can take in the pointer's arrival before the
    // button goes down.
    QTest::qWait(200);
    // Two clicks 80 ms apart are close enough to count as a double click.
    return xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
                    QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

}  // namespace

class ContactsScreenTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        fillWindowHooks();
        MainWidgetTest::SetUpTestSuite();
        fillWindowHooks();
        installPageDoubles(&log);
        // Seeding here puts the organisation on the server before any test's SetUp.
        ASSERT_TRUE(server->seed(QJsonObject{{"set", "organisation"}}));
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        Boxes::menuBoxes().createContactsBox = []() -> LayeredWidget* {
            return new OrganizationContactBox(int(baseBoxWideWidth));
        };
    }
    void TearDown() override {
        // A fresh value drops every hook of the struct, so the box set in SetUp does not reach a
        // later test.
        Boxes::menuBoxes() = Boxes::MenuBoxes();
        MainWidgetTest::TearDown();
    }

    static void picture(QWidget* widget, const QString& name) {
        const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        const QString scale = qEnvironmentVariable("TVX_SCREEN_SCALE", QStringLiteral("100"));
        settle(400);
        EXPECT_TRUE(widget->grab().save(QStringLiteral("%1/contacts-%2-%3.png").arg(folder, name, scale)));
    }
    static TitleWidget* title() { return dynamic_cast<TitleWidget*>(window()->titleBar()); }
    // The middle of a shown row of the tree.
    static QPoint rowCentre(OrganizationTreeInner* tree, int row) {
        // A third of the way across and halfway down, in the list's own coordinates: a row with
        // top 80, height 40 and width 300 gives (100, 100). A row without an item gives (0, 0).
        const ListViewItem* item = tree->listView()->inner().item(row);
        return item ? QPoint(item->width / 3, item->top + item->height / 2) : QPoint();
    }
};

TEST_F(ContactsScreenTest, TheContactsEntryOpensTheTreeAndADoubleClickOpensTheChat) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    ASSERT_TRUE(waitUntil([] { return title()->nameShown(); }, 10000));
    FlatButton* entry = nullptr;
    for (FlatButton* button : title()->findChildren<FlatButton*>()) {
        if (!button->isHidden() && button->text() == langText(lng_menu_contacts)) {
            entry = button;
        }
    }
    ASSERT_TRUE(entry);
    ASSERT_TRUE(clickAt(entry, entry->rect().center()));
    auto* box = qobject_cast<OrganizationContactBox*>(shownBox());
    // The first cast may still find nothing, so the wait assigns box again and leaves it non-null
    // on success.
    ASSERT_TRUE(waitUntil([&] { return (box = qobject_cast<OrganizationContactBox*>(shownBox())) != nullptr; }, 5000));
    OrganizationTreeInner* tree = box->tree();
    // Nothing pending is not enough, since that can also hold before the first rows arrive.
    ASSERT_TRUE(waitUntil([&] { return tree->pendingDepartments().isEmpty() && !tree->rowKeys().isEmpty(); }, 20000));
    settle(600);
    picture(window(), QStringLiteral("tree"));

    ListViewScrollInner* rows = &tree->listView()->inner();
    ASSERT_EQ(tree->rowOf({1, QString()}), 0);
    ASSERT_TRUE(clickAt(rows, rowCentre(tree, 0)));
    // Row 0 is the department just clicked, so a listed member must be below it.
    ASSERT_TRUE(waitUntil([&] { return tree->rowOf({0, QStringLiteral("u1002")}) > 0; }, 5000));
    settle(400);
    picture(box, QStringLiteral("engineering"));

    const int bruno = tree->rowOf({0, QStringLiteral("u1002")});
    ASSERT_TRUE(clickAt(rows, rowCentre(tree, bruno), 2));
    ASSERT_TRUE(waitUntil([&] { return chatPage()->open == QStringLiteral("u1002"); }, 5000));
    // The box goes with the double click, so neither box nor tree is used from here on.
    EXPECT_TRUE(waitUntil([] { return !qobject_cast<OrganizationContactBox*>(shownBox()); }, 5000));
    settle(400);
    picture(window(), QStringLiteral("chat"));
}
