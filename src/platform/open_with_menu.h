#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The menu of programs that can open a file, as the desktop's application
// database (GIO) lists them for the file's type: sorted by name, item k + 1
// for the k-th, then a separator and the item that asks the desktop for
// another program (id count + 1). GUI thread.
struct OpenWithEntry {
    int id = 0;
    QString name;  // at most 512 characters
    QString iconName;
};

// The programs for the file's type, in menu order with their ids.
QList<OpenWithEntry> openWithEntries(const QString& path);

// The menu's choice: 0 for none, an entry's id, or the last item's id.
using OpenWithChooser =
    std::function<int(const QList<OpenWithEntry>& entries, const QString& chooseText, QWidget* owner, int x, int y)>;

// Shows the menu at (x, y) on the screen, owned by owner, and starts the
// program chosen with the file. True when nothing more is to be done (no
// choice, or the program started); false without an owner or programs, or
// when the last item was chosen: the caller then opens the desktop's own
// choice (psOpenFile with openWith).
bool psShowOpenWithMenu(int x, int y, const QString& path, QWidget* owner, const QString& chooseText,
                        const OpenWithChooser& chooser = OpenWithChooser());
