#include "window/window_hooks.h"

#include "app/window_pages.h"
#include "window/kwindow.h"
#include "window/title_widget.h"

void fillWindowHooks() {
    App::windowPages().createTitle = [](QWidget* window) -> App::WindowTitle* {
        auto* main = qobject_cast<KWindow*>(window);
        return main ? new TitleWidget(main) : nullptr;
    };
}
