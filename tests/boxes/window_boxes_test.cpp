// The two windows of their own against the local organisation server: the
// workspace lists the demo applications by kind, the top-article window
// the pinned article.
#include "boxes/channel_top_article_box.h"
#include "boxes/workspace_box.h"
#include "gui_test_support.h"
#include "live_box_fixture.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

TEST_F(LiveBoxes, WorkspaceListsTheApplicationsByKindAndOpensTheClickedOne) {
    WorkspaceBox box(QStringLiteral("Workspace"));
    EXPECT_EQ(box.parentWidget(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return box.loaded() || box.failed(); }, 15000));
    ASSERT_TRUE(box.loaded());
    // The desktop sees the applications for every platform and its own.
    QStringList seen;
    for (const WorkspaceBox::Kind &kind : box.kinds()) {
        QStringList names;
        for (const WorkspaceBox::Application &app : kind.applications) {
            names << app.name;
        }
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

TEST_F(LiveBoxes, TopArticleWindowListsThePinnedArticle) {
    ChannelTopArticleBox box;
    EXPECT_EQ(box.parentWidget(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return box.loaded() || box.failed(); }, 15000));
    ASSERT_TRUE(box.loaded());
    ASSERT_EQ(box.articles().size(), 1);
    EXPECT_EQ(box.articles()[0].title, QStringLiteral("Welcome"));
    EXPECT_EQ(box.articles()[0].digest, QStringLiteral("Start here"));
    EXPECT_TRUE(box.grab().save(TestEnvironment::binaryDir() + QStringLiteral("/boxes-top-articles-loaded.png")));
}

}  // namespace
