#pragma once

#include <QString>

#include <functional>

class QUrl;

// What a click on a link may ask of the window, its boxes and the platform.
// The window sets these; an unset one skips its step, so without a window a
// click opens nothing.
struct LinkActions {
    // The main widget's handler of "qv://" links; it confirms joins and adds
    // before acting on them.
    std::function<void(const QString &url)> openInternalLink;
    // Whether the address names a file to download by its extension.
    std::function<bool(const QString &url)> hasKnownFileExtension;
    // The link confirmation box in the window's layer, showing the full
    // address; `confirmed` runs when the user agrees.
    std::function<void(const QString &url, std::function<void()> confirmed)> confirmOpen;
    // The system's default handler; false when it could not open the address.
    std::function<bool(const QUrl &url)> openUrl;
    // The shell's file opening with the choice of program.
    std::function<void(const QString &target)> openFile;
    // The browser program, with its own check of the runtime it needs; false
    // when its files are missing, and the system's handler opens the address.
    std::function<bool(const QString &url)> openInBrowser;
    // The user of that name: the profile when known, else a lookup.
    std::function<void(const QString &name)> openMention;
    // The topic panel for the tag in the conversation of the message whose
    // link was pressed.
    std::function<void(const QString &tag)> showHashtag;

    // The public host whose invitation, user, share and sticker-set links
    // become internal ones.
    QString linkHost = QStringLiteral("link.tarnovelix.net");
    // The two outside services whose profile and tag pages mentions and
    // hashtags open when a text asks for them.
    QString profileServiceA = QStringLiteral("https://twitter.com/");
    QString profileServiceB = QStringLiteral("https://www.instagram.com/");
};

LinkActions &linkActions();

// The address of a public-host link in the internal scheme, or the address
// unchanged.
QString internalLinkFor(const QString &url);

// Opens an address of a link. Only http, https and ftp reach the browser or
// the system's handler at once, and mailto the system's; internal links go
// to the main widget; any other scheme and executable file types wait for
// the confirmation box, which `confirmed` says was already shown.
void openLinkAddress(const QString &url, bool confirmed = false);

// Shows the confirmation box for the address; agreeing opens it.
void confirmLinkAddress(const QString &url);

// Asks the system to write a mail to the address, falling back to the shell.
void openMailTo(const QString &address);
