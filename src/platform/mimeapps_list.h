#pragma once

#include <QByteArray>

// Edits of "mimeapps.list", the file in which the desktop keeps each
// type's default program. Other programs write it too: every line that is
// not the changed type's entry in a "[Default Applications]" group stays as
// it was, in its place, byte for byte.

// Makes desktopId the type's default, ahead of the programs already listed
// there (which stay, once each). Adds the group at the end when missing.
QByteArray withMimeDefault(const QByteArray& text, const QByteArray& mimeType, const QByteArray& desktopId);

// Takes desktopId out of the type's defaults; an entry left empty goes.
QByteArray withoutMimeDefault(const QByteArray& text, const QByteArray& mimeType, const QByteArray& desktopId);

// The programs the type's entries in the default groups name, in order.
QList<QByteArray> mimeDefaults(const QByteArray& text, const QByteArray& mimeType);
