// The two windows of their own against the local organisation server: the
// workspace lists the demo applications by kind, the top-article window
// the pinned article.
#include "boxes/channel_top_article_box.h"
#include "boxes/workspace_box.h"
#include "gui/text/link_actions.h"
#include "gui_test_support.h"
#include "live_box_fixture.h"

#include "support/test_environment.h"

#include <QDesktopServices>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Takes the addresses handed to the desktop.
class AddressCatcher : public QObject {
    Q_OBJECT

public:
    // Each address is kept as text in the order it came, so comparing the whole list also shows a
    // missing, doubled or unexpected opening.
    QStringList addresses;

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
    // called "open" that takes a QUrl.
    void open(const QUrl &url) { addresses << url.toString(); }
};

TEST_F(LiveBoxes, WorkspaceListsTheApplicationsByKindAndOpensTheClickedOne) {
    WorkspaceBox box(QStringLiteral("Workspace"));
    EXPECT_EQ(box.parentWidget(), nullptr);
    // Waiting for either outcome lets a failed load end the wait at once; the assertion after it
    // then tells the two apart.
    ASSERT_TRUE(waitUntil([&] { return box.loaded() || box.failed(); }, 15000));
    ASSERT_TRUE(box.loaded());
    // The desktop sees the applications for every platform and its own.
    QStringList seen;
    for (const WorkspaceBox::Kind &kind : box.kinds()) {
        QStringList names;
        for (const WorkspaceBox::Application &app : kind.applications) {
            names << app.name;
        }
        // One text for each kind, so a single comparison covers the kinds, the names under them
        // and the order of both.
        seen << kind.name + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    EXPECT_EQ(seen, QStringList{QStringLiteral("Office: Room booking, Expenses")}) << seen.join(" | ").toStdString();
    box.resize(800, 600);
    box.show();
    Pointer::press(&box, box.kindRect(0).center());
    Pointer::release(&box, box.kindRect(0).center());
    EXPECT_EQ(box.chosenKind(), 0);
    EXPECT_TRUE(box.grab().save(TestEnvironment::binaryDir() + QStringLiteral("/boxes-workspace-loaded.png")));
}

// The server names the applications' addresses, the user sees their names:
// only a web address opens at once, any other waits for the question.
TEST_F(LiveBoxes, AWorkspaceApplicationOfAnotherSchemeIsAskedAbout) {
    // The added application carries the type "Office", so it joins the kind that the test opens at
    // index 0 below.
    ASSERT_TRUE(server->seed(QJsonObject{
        {"workspace", QJsonObject{{"9", QJsonObject{{"type_id", 1}, {"type_name", "Office"}, {"name", "Files"},
                                                     {"platform", 0}, {"url", "smb://files.tarno.test/share"},
                                                     {"priority", 3}}}}}}));
    AddressCatcher opened;
    for (const char *scheme : {"https", "smb"}) {
        // Both schemes lead to the catcher. An smb address that opened without a question would
        // show up in its list instead of reaching a real file manager.
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
    }
    QStringList asked;
    // Records the question and drops the function that came with it, which leaves the question
    // unanswered: nothing may open for that address.
    linkActions().confirmOpen = [&](const QString &url, std::function<void()>) { asked << url; };

    WorkspaceBox box(QStringLiteral("Workspace"));
    ASSERT_TRUE(waitUntil([&] { return box.loaded() || box.failed(); }, 15000));
    ASSERT_TRUE(box.loaded());
    box.resize(800, 600);
    box.show();
    // The kind is chosen first because applicationRect(i) is used below with indexes into this
    // kind's applications.
    box.chooseKind(0);
    const QVector<WorkspaceBox::Application> &apps = box.kinds().at(0).applications;
    for (int i = 0; i < apps.size(); ++i) {
        if (apps[i].name == QLatin1String("Files") || apps[i].name == QLatin1String("Room booking")) {
            Pointer::press(&box, box.applicationRect(i).center());
            Pointer::release(&box, box.applicationRect(i).center());
        }
    }
    // Each list must hold exactly one address: https went straight to the desktop, smb only to the
    // question.
    EXPECT_EQ(opened.addresses, QStringList{QStringLiteral("https://rooms.tarno.test")});
    EXPECT_EQ(asked, QStringList{QStringLiteral("smb://files.tarno.test/share")});
    // The function refers to a local list of this test, and the handlers below to the local
    // catcher, so all are taken back before these go.
    linkActions().confirmOpen = nullptr;
    for (const char *scheme : {"https", "smb"}) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
}

TEST_F(LiveBoxes, TopArticleWindowListsThePinnedArticle) {
    ChannelTopArticleBox box;
    EXPECT_EQ(box.parentWidget(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return box.loaded() || box.failed(); }, 15000));
    ASSERT_TRUE(box.loaded());
    // An assertion, not an expectation, because the next lines read the element at index 0.
    ASSERT_EQ(box.articles().size(), 1);
    EXPECT_EQ(box.articles()[0].title, QStringLiteral("Welcome"));
    EXPECT_EQ(box.articles()[0].digest, QStringLiteral("Start here"));
    EXPECT_TRUE(box.grab().save(TestEnvironment::binaryDir() + QStringLiteral("/boxes-top-articles-loaded.png")));
}

}  // namespace

#include "window_boxes_test.moc"
