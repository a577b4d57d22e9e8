#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

// The bytes of the first chosen item of an open dialog that has no
// file-system path but can be read as a stream (on Windows, say, an item of a
// phone or a shell folder). Empty when every chosen item is an ordinary
// file. The dialogs on Linux only ever choose file-system items, so there it
// is always empty.
QByteArray fileDialogRemoteContent(const QList<QUrl> &selected);
