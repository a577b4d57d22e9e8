/*
 * Decides and applies a requested switch of security mode: a side-effect-free function works out
 * the outcome, then the setter stores it, saves it and tells the main widget.
 */
#include "app/security_mode.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "xmpp/model/xmppserverinfo.h"

namespace App {

SecurityModeChange securityModeChange(bool leavingPermitted, bool current, bool requested) {
    SecurityModeChange change;
    change.value = current;
    if (leavingPermitted) {
        if (requested != current) {
            change.value = requested;
            change.write = true;
        }
    } else if (current) {
        // Without permission to leave, requested is ignored: current true with requested false
        // keeps value true and writes nothing.
        change.repaintOnly = true;
    } else {
        change.value = true;
        change.write = true;
    }
    return change;
}

bool securityMode() {
    return Local::settings().securityMode;
}

bool securityModeOffered() {
    XmppServerInfo::ensureCreated();
    return XmppServerInfo::instance()->globalSwitches[XmppServerInfo::kAllowLeaveSecurityMode];
}

void setSecurityMode(bool on) {
    const SecurityModeChange change = securityModeChange(securityModeOffered(), securityMode(), on);
    MainWidgetSeam* widget = mainWidget();
    if (change.repaintOnly) {
        if (widget) {
            widget->repaintChatList();
        }
        return;
    }
    if (!change.write) {
        return;
    }
    // Set before the widget is told, so whatever reacts to the change already reads the new mode
    // through securityMode().
    Local::settings().securityMode = change.value;
    Local::writeUserSettings();
    if (widget) {
        widget->securityModeChanged();
    }
}

}  // namespace App
