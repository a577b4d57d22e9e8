#include "core/file_sync.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

FileSyncLayer& realLayer() {
    static FileSyncLayer layer;
    return layer;
}

std::atomic<FileSyncLayer*> installedLayer{nullptr};

}  // namespace

bool FileSyncLayer::syncFile(QFileDevice& file) {
    return file.flush() && file.handle() >= 0 && ::fsync(file.handle()) == 0;
}

bool FileSyncLayer::syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Some file systems cannot sync a folder and say so with EINVAL; their
    // entries are as safe as they will get.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

bool FileSyncLayer::removeFile(const QString& path) {
    return QFile::remove(path);
}

bool FileSyncLayer::commit(QSaveFile& file) {
    return file.commit();
}

FileSyncLayer& fileSyncLayer() {
    FileSyncLayer* layer = installedLayer.load();
    return layer ? *layer : realLayer();
}

FileSyncLayer* setFileSyncLayer(FileSyncLayer* layer) {
    return installedLayer.exchange(layer);
}

namespace FileSync {

bool syncWritten(QFileDevice& file) {
    FileSyncLayer& layer = fileSyncLayer();
    return layer.syncFile(file) && layer.syncFolder(QFileInfo(file.fileName()).absolutePath());
}

bool commitDurably(QSaveFile& file) {
    FileSyncLayer& layer = fileSyncLayer();
    if (!layer.syncFile(file)) {
        // Bytes that may not be on the disk never replace the old file.
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!layer.commit(file)) {
        return false;
    }
    return layer.syncFolder(QFileInfo(file.fileName()).absolutePath());
}

}  // namespace FileSync
