// The main widget's windows of their own and the conference box it holds.

#include "window/main_widget.h"

#include "app/main_widget_parts.h"
#include "boxes/abstract_box.h"
#include "boxes/channel_top_article_box.h"
#include "boxes/workspace_box.h"
#include "core/logs.h"
#include "lang/langtext.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/standalone_windows.h"
#include "xmpp/model/xmppserverinfo.h"

namespace {

using StandaloneWindows::Kind;

void openGroupWindow(Kind kind, const QString& groupName, qint64 id,
                     const std::function<QWidget*(const QString&, qint64)>& create) {
    if (!create) {
        LOG_WARNING(QStringLiteral("a group's window was asked for, but nothing makes it"));
        return;
    }
    StandaloneWindows::open(kind, groupName, [&] { return create(groupName, id); });
}

}  // namespace

void MainWidget::showGroupVote(const QString& groupName, qint64 voteId) {
    openGroupWindow(Kind::GroupVotes, groupName, voteId, App::mainWidgetParts().createGroupVoteWindow);
}

void MainWidget::showGroupReview(const QString& groupName, qint64 reviewId) {
    openGroupWindow(Kind::GroupReviews, groupName, reviewId, App::mainWidgetParts().createGroupReviewWindow);
}

void MainWidget::showTopArticle() {
    StandaloneWindows::open(Kind::TopArticles, QString(), [] { return new ChannelTopArticleBox; });
}

void MainWidget::showWorkspace() {
    XmppServerInfo::ensureCreated();
    const auto& params = XmppServerInfo::instance()->globalParams;
    if (!params.workspace_open) {
        return;
    }
    const QString title = params.workspace_name.isEmpty() ? langText(lng_menu_workspace) : params.workspace_name;
    StandaloneWindows::open(Kind::Workspace, QString(), [&title] { return new WorkspaceBox(title); });
}

void MainWidget::setVideoConference(AbstractBox* box) {
    conference_ = box;
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->updateTitleButtons();
    }
}

bool MainWidget::destoryVideoConference(AbstractBox* box) {
    if (!box || box != conference_) {
        return false;
    }
    conference_ = nullptr;
    return true;
}

void MainWidget::showVideoConference() {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!window) {
        return;
    }
    if (!conference_) {
        window->updateTitleButtons();
        return;
    }
    // The lock screen deletes a box it refuses: the conference stays held,
    // where it is, until the window is unlocked.
    if (window->passcodePage() && !conference_->showsOverLock()) {
        LOG_WARNING(QStringLiteral("the conference is not shown while the window is locked"));
        return;
    }
    // Out of the layer it may still be in first: a new layer would else take
    // it over from an old one that deletes what it held.
    if (BackgroundWidget* layer = window->layer()) {
        layer->releaseBox(conference_);
    }
    window->showLayer(conference_, false, true, true);
}
