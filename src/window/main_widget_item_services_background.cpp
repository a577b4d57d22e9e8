// The wallpaper chosen in the gallery becoming the chat background, and the
// fit of the background picture in use to a chat area.
#include "window/main_widget.h"

#include "app/chat_background.h"
#include "painting/background_fit.h"

#include <QTimer>

void MainWidget::setChatBackground(const App::WallPaper& paper) {
    pendingBackground_ = std::make_unique<App::WallPaper>(paper);
    checkChatBackground();
}

void MainWidget::checkChatBackground() {
    if (!pendingBackground_) {
        return;
    }
    const qint32 id = pendingBackground_->id;
    const bool builtIn = id == App::kDefaultBackgroundId || id == App::kInitialBackgroundId;
    // A wallpaper of its own is its picture; until that is there it waits.
    if (!builtIn && pendingBackground_->thumb.isNull()) {
        return;
    }
    // A null picture makes initBackground take the built-in one of the id.
    const QImage picture = builtIn ? QImage() : pendingBackground_->thumb.toImage();
    pendingBackground_.reset();
    App::initBackground(id, picture);
    // The cache was made of the old picture.
    cachedBackground_ = QPixmap();
    cachedFor_ = QRect();
    backgroundTimer_.stop();
    QTimer::singleShot(0, this, [this] { update(); });
}

void backgroundFitRects(const QRect& area, QRect& source, QRect& target) {
    const QPixmap& picture = App::chatBackground().picture;
    const App::BackgroundFit fit = App::fitBackground(area.size(), picture.size());
    source = fit.source;
    target = fit.target;
}
