#include "intro/intro_hooks.h"

#include "app/window_pages.h"
#include "gui/gui_hooks.h"
#include "intro/intro_widget.h"
#include "intro/phone_groups.h"

void fillIntroHooks() {
    guiHooks().phoneGroupLengths = [](const QString& code) { return Intro::phoneGroupLengths(code); };
    App::windowPages().createIntro = [](QWidget* window) -> App::WindowPage* { return new IntroWidget(window); };
}
