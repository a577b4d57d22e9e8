#include "intro/intro_hooks.h"

#include "gui/gui_hooks.h"
#include "intro/phone_groups.h"

void fillIntroHooks() {
    guiHooks().phoneGroupLengths = [](const QString& code) { return Intro::phoneGroupLengths(code); };
}
