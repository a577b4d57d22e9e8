#pragma once

#include <QString>

// Where a downloaded file is saved: in the download folder the user chose,
// under a free name, or where the save dialog says when the user wants to
// be asked. GUI thread.

// The target path, or empty when the user cancelled the dialog. name is the
// file's own name as a sender gave it; it is made safe first
// (safeFileName). A name starting with "." (an extension alone) gets a
// dated name of prefix. directory "." means no folder of the file's own.
QString sanitizeFileName(const QString& title, const QString& filter, const QString& prefix, const QString& name,
                         bool savingAs, const QString& directory);

// The same for the file of a media record the caller holds on to: empty too
// when the chat data went while the user was asked, since the save dialog
// runs an event loop of its own, in which a reload of the chat data or the
// log-out frees every record.
QString sanitizeRecordFileName(const QString& title, const QString& filter, const QString& prefix,
                               const QString& name, bool savingAs, const QString& directory);

// The name with every character no file name may hold (separators, ":*?"<>|",
// controls and invisible format characters) replaced by "_", device names
// of Windows prefixed with "_", trailing dots and spaces dropped, and cut to
// 255 bytes keeping its extension.
QString safeFileName(const QString& name);

// The dialog filter with the name's extension offered first in its first
// section; empty when the extension is no plain word or the filter has no
// second section or no "(*." in its first.
QString filterWithExtensionFirst(const QString& filter, const QString& extension);
