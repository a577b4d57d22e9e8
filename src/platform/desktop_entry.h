#pragma once

#include <QByteArray>
#include <QString>

// The freedesktop desktop entries through which the program registers with
// the desktop: what they hold and which program an existing one starts.

struct DesktopEntry {
    QString name;
    QString comment;
    QString program;    // absolute path
    QString arguments;  // after the program on the Exec line, as it stands there
    QString folder;     // the working folder; none when empty
    QString mimeTypes;  // "a/b;c/d;"
    QString categories;
    bool hidden = false;  // kept out of the menus
};

// The entry as a file, UTF-8. Values are escaped as desktop entry
// strings; the program is quoted on the Exec line when it holds a
// character the Exec rules reserve.
QByteArray desktopEntryText(const DesktopEntry& entry);

// The program of the Exec line of an entry's text; empty when the text has
// none or is not a desktop entry.
QString desktopEntryProgram(const QByteArray& text);

// Whether the program can stand on an Exec line at all (no control
// characters).
bool canStandOnExecLine(const QString& program);
