#pragma once

// Whether the interface runs in security mode (saved with the user settings).
namespace App {

// What one request to change the mode does.
struct SecurityModeChange {
    bool value = true;       // the mode afterwards
    bool write = false;      // the user settings are written and the main widget told
    bool repaintOnly = false;  // nothing changes; the chat list is repainted
};

// The server may withdraw the user's permission to leave security mode;
// the request is then read as "on".
SecurityModeChange securityModeChange(bool leavingPermitted, bool current, bool requested);

bool securityMode();
// Whether the server lets the user switch between security and plain mode
// (it follows the server's "support_plain_mode", on until it says otherwise).
bool securityModeOffered();
// Applies securityModeChange with the server's current permission.
void setSecurityMode(bool on);

}  // namespace App
