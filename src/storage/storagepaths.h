#pragma once

#include "storage/filekey.h"

#include <QString>

// The folders local storage writes to. All paths end in "/". They are set on
// the GUI thread before any worker reads them.
namespace Local {

// The working folder the data folder hangs off ("" until start-up sets it).
QString workingDir();
void setWorkingDir(const QString& path);

// workingDir + "kdata/", once the settings have been read.
QString basePath();
void setBasePath(const QString& path);

// The per-user folder, once the map has been read.
QString userBasePath();
void setUserBasePath(const QString& path);

// workingDir + "kdata/kvld/": temporary downloads.
QString tempDownloadsPath();

// True between start and stop of local storage.
bool isRunning();
void setRunning(bool running);

// Storage works for these options: it runs and the folder they name is known.
bool isWorking(FileOptions options);

// The folder of files with these options.
QString folderFor(FileOptions options);

// Folder + name + "0"/"1".
QString diskName(const QString& name, FileOptions options, int copy);

}  // namespace Local
