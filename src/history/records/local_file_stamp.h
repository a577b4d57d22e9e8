#pragma once

#include "storage/localfilerecord.h"

// Whether the local copy a media record remembers is still that file: it
// exists with the recorded size and modification time. An empty path is
// false without asking the file system; a file of 2 GiB or more, whose size
// a record cannot hold, is never the recorded one.
namespace LocalFileStamp {
bool matchesDisk(const LocalFileRecord &record);
}  // namespace LocalFileStamp
