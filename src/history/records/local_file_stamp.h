#pragma once

#include "storage/localfilerecord.h"

// Whether the local copy a media record remembers is still that file: it
// exists with the recorded size and modification time. An empty path is
// false without asking the file system.
namespace LocalFileStamp {
bool matchesDisk(const LocalFileRecord &record);
}  // namespace LocalFileStamp
