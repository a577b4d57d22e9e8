#pragma once

#include <QString>

// The process-wide folder of the system's files (the log folder and the data
// folders lie below it). Set on the main thread during start-up, read later.

// Ends in "/" once set by the log start; empty before.
QString workingFolder();

// Stores the folder; a non-empty one is created with its missing parents.
void setWorkingFolder(const QString& folder);
