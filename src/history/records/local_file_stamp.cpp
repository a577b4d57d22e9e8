#include "history/records/local_file_stamp.h"

#include <QFileInfo>

namespace LocalFileStamp {

bool matchesDisk(const LocalFileRecord &record) {
    if (record.path.isEmpty()) {
        return false;
    }
    // Asked afresh every time: nothing of an earlier answer is kept.
    const QFileInfo info(record.path);
    if (!info.exists()) {
        return false;
    }
    return info.lastModified() == record.modified && record.sameSize(info.size());
}

}  // namespace LocalFileStamp
