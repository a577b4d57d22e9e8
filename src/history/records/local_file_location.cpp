/*
 * Takes the time and size from one QFileInfo, and leaves the defaults when nothing exists at the
 * path.
 */
#include "history/records/local_file_location.h"

#include <QFileInfo>

LocalFileLocation::LocalFileLocation(const QString& filePath) {
    const QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.exists()) {
        return;
    }
    path = filePath;
    modified = info.lastModified();
    size = info.size();
}
