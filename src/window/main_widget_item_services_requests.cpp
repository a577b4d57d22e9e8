// Small requests of the interface that the main widget turns into boxes or
// into the chooser: the object stores' lack of room, and a group vote's
// exported results to send into a chat.
#include "window/main_widget.h"

#include "app/app_registry.h"
#include "app/application.h"
#include "app/main_widget_parts.h"
#include "boxes/confirm_box.h"
#include "lang/langtext.h"
#include "window/kwindow.h"

void MainWidget::connectItemServices() {
    // Escape in the chat list; by signature, where the list has the signal.
    if (chatList_ && chatList_->widget()->metaObject()->indexOfSignal("cancelled()") >= 0) {
        connect(chatList_->widget(), SIGNAL(cancelled()), this, SLOT(dialogsCancelled()));
    }
    Application* application = App::app();
    if (!application) {
        return;
    }
    // A widget the window already let go shows nothing more.
    const auto whileCurrent = [this](void (MainWidget::*slot)(const QString&)) {
        return [this, slot](const QString& text) {
            if (isCurrent()) {
                (this->*slot)(text);
            }
        };
    };
    connect(application, &Application::seaweedCloudDiskFull, this, [this] {
        if (isCurrent()) {
            onSeaweedCloudDiskFull();
        }
    });
    connect(application, &Application::seaweedUploadFileError, this,
            whileCurrent(&MainWidget::onSeaweedUploadFileError));
    connect(application, &Application::seaweedGroupUploadFileError, this,
            whileCurrent(&MainWidget::onSeaweedGroupUploadFileError));
    connect(application, &Application::groupVoteExportFeedback, this,
            whileCurrent(&MainWidget::onGroupVoteExportFeedback));
}

void MainWidget::onSeaweedCloudDiskFull() {
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->showLayer(new InformBox(langText(lng_lack_of_velk_cloud_capacity)));
    }
}

void MainWidget::onSeaweedUploadFileError(const QString& error) {
    (void)error;
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->showLayer(new InformBox(langText(lng_lack_of_single_cloud_capacity)));
    }
}

void MainWidget::onSeaweedGroupUploadFileError(const QString& error) {
    (void)error;
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->showLayer(new InformBox(langText(lng_lack_of_group_cloud_capacity)));
    }
}

void MainWidget::onGroupVoteExportFeedback(const QString& fileList) {
    const App::MainWidgetParts& parts = App::mainWidgetParts();
    if (!parts.createFilesChooser) {
        return;
    }
    raise();
    showForwardLayer(parts.createFilesChooser(this, QStringList{fileList}));
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->activate();
    }
}
