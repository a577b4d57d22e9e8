/*
 * Connects the toolkit and the main window to the login screens through stored functions, so
 * neither has to include them.
 */
#include "intro/intro_hooks.h"

#include "app/window_pages.h"
#include "gui/gui_hooks.h"
#include "intro/enterprise_box.h"
#include "intro/intro_widget.h"
#include "intro/phone_groups.h"
#include "intro/server_ready.h"
#include "xmpp/model/xmppserverinfo.h"

void fillIntroHooks() {
    guiHooks().phoneGroupLengths = [](const QString& code) { return Intro::phoneGroupLengths(code); };
    guiHooks().createEnterpriseBox = []() -> QWidget* { return new EnterpriseBox; };
    guiHooks().enterpriseServerName = [] {
        // Made sure of first, so the name is not asked for before the server information exists.
        XmppServerInfo::ensureCreated();
        return chosenServerName();
    };
    App::windowPages().createIntro = [](QWidget* window) -> App::WindowPage* { return new IntroWidget(window); };
}
