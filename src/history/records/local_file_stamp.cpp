#include "history/records/local_file_stamp.h"

#include <QFileInfo>

#include <limits>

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
    const qint64 size = info.size();
    if (size < 0 || size > std::numeric_limits<qint32>::max()) {
        return false;
    }
    return info.lastModified() == record.modified && qint32(size) == record.size;
}

}  // namespace LocalFileStamp
