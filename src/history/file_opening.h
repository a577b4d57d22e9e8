#pragma once

#include <QString>

// Opening a downloaded file with one click. A file a peer sent may be a
// program in disguise: programs, scripts, shortcuts and desktop entries are
// never started that way but shown in their folder, where the user decides.

// By its extension, its content's type or an executable bit.
bool isRunnableFile(const QString& path);

// The default program opens the file, or the file manager shows a runnable
// one.
void openDownloadedFile(const QString& path);

// The programs that open the file, in a menu at the pointer; the desktop's
// own choice when no menu can be shown.
void offerOpenWith(const QString& path);
