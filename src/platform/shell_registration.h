#pragma once

#include <QString>

// The program's registration with this user's desktop, as freedesktop
// entries the program writes itself:
// - "tarnovelix.desktop" among the applications: the menu entry and the
//   application's id, the handler of "tarnovelix:" links (the link comes
//   after "--", so it never reads as an option) and the default for them in
//   "mimeapps.list";
// - the autostart entry with "-autostart" and the send-to entry, a hidden
//   entry with "-sendpath" for the files chosen, switched from the settings.
// An entry is removed only when it starts this very program.

// Where the entries go and what they start.
struct ShellPlaces {
    QString program;             // absolute path of the program
    QString workingFolder;       // the entries' working folder, ending in "/"
    QString applicationsFolder;  // $XDG_DATA_HOME/applications
    QString autostartFolder;     // $XDG_CONFIG_HOME/autostart
    QString mimeappsPath;        // $XDG_CONFIG_HOME/mimeapps.list

    // The running program (working in its own folder) and this user's
    // folders as the environment names them.
    static ShellPlaces ofThisUser();
};

enum class ShellFolder { Startup, SendTo };

QString autorunLinkArguments();
QString autorunLinkDescription();
QString sendToLinkArguments();
QString sendToLinkDescription();

// The settings page's switches: writes (create) or removes the entry of the
// folder. Failures are logged unless silent; switching off what is not
// there is no failure.
void psManageShellLink(bool silent, bool create, ShellFolder folder, const QString& arguments,
                       const QString& description, const ShellPlaces& places = ShellPlaces::ofThisUser());

// Writes the main entry and makes it the default for "tarnovelix:" links,
// keeping every other line of mimeapps.list.
void psRegisterUrlScheme(const ShellPlaces& places = ShellPlaces::ofThisUser());

// Removes the autostart, send-to and main entries of this program and its
// default for the links. Silent.
void psClearRegistrations(const ShellPlaces& places = ShellPlaces::ofThisUser());

// The one-shot runs of "-fixprevious" and "-cleanup"; they never throw.
void psRunFixPrevious();
void psRunCleanup();

// Before the notifications are prepared: makes sure the main entry exists.
// False without notifications, or when an entry of that name starts another
// program (it is left alone).
bool psEnsureStartMenuLink(bool toastsAvailable, const ShellPlaces& places = ShellPlaces::ofThisUser());

// The scheme's type and the main entry's id.
QString urlSchemeMimeType();
QString mainDesktopId();
