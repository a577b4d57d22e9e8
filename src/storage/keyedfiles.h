#pragma once

#include "storage/filekey.h"

#include <QString>

// Existence, allocation and removal of keyed files.
namespace Local {

// True when either disk copy of the logical name exists.
bool fileExists(const QString& name, FileOptions options);

// A fresh non-zero random key none of whose copies exists; 0 when storage is
// not working. The key is not reserved: record it before writing.
FileKey genKey(FileOptions options);

// Removes both copies of the key's file.
void clearKey(FileKey key, FileOptions options);

}  // namespace Local
