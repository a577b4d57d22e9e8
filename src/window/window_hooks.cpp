#include "window/window_hooks.h"

#include "app/app_registry.h"
#include "app/main_widget_parts.h"
#include "gui/text/link_actions.h"
#include "app/window_pages.h"
#include "boxes/menu_boxes.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/passcode_widget.h"
#include "window/title_widget.h"
#include "window/top_bar_widget.h"

void fillWindowHooks() {
    // A "qv://" link clicked in a text.
    linkActions().openInternalLink = [](const QString& url) {
        if (auto* main = dynamic_cast<MainWidget*>(App::mainWidget())) {
            main->openInternalUrl(url);
        }
    };
    Boxes::MenuBoxes& menu = Boxes::menuBoxes();
    menu.openTopArticle = [] { MainWidget::showTopArticle(); };
    menu.openWorkspace = [] { MainWidget::showWorkspace(); };
    menu.conferenceRunning = [] {
        auto* main = dynamic_cast<MainWidget*>(App::mainWidget());
        return main && main->videoConference();
    };
    menu.showConference = [] {
        if (auto* main = dynamic_cast<MainWidget*>(App::mainWidget())) {
            main->showVideoConference();
        }
    };
    App::windowPages().createTitle = [](QWidget* window) -> App::WindowTitle* {
        auto* main = qobject_cast<KWindow*>(window);
        return main ? new TitleWidget(main) : nullptr;
    };
    App::windowPages().createPasscode = [](QWidget* window) -> App::WindowPage* {
        auto* main = qobject_cast<KWindow*>(window);
        return main ? new PasscodeWidget(main) : nullptr;
    };
    App::mainWidgetParts().createChatHeader = [](QWidget* mainWidget) -> App::ChatHeaderPart* {
        auto* main = qobject_cast<MainWidget*>(mainWidget);
        return main ? new TopBarWidget(main) : nullptr;
    };
}
