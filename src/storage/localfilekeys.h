#pragma once

#include "storage/localfilerecord.h"

#include <QString>

// The local copies of cloud files, in the info database under
// "localfilekey::" + the cloud key text. Any thread (the database lock
// guards them).
namespace Local {

// Remembers the record; a record without a path is never stored.
void setLocalFilePath(const QString& cloudKey, const LocalFileRecord& record);

// The record remembered, or the empty one. With checkStale a record whose
// file is gone, or whose time or size changed (not compared for office
// documents, which their editors touch on opening), is forgotten and the
// empty record returned. The check only reads the file's time and size; it
// never opens or removes the file.
LocalFileRecord localFilePath(const QString& cloudKey, bool checkStale);

// True for "doc", "docx", "xls", "xlsx", "ppt" and "pptx", exactly.
bool isOfficeSuffix(const QString& suffix);

}  // namespace Local
