#include "window/window_hooks.h"

#include "app/main_widget_parts.h"
#include "app/window_pages.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/passcode_widget.h"
#include "window/title_widget.h"
#include "window/top_bar_widget.h"

void fillWindowHooks() {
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
