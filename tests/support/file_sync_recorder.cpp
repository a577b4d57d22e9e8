/*
 * Puts a recorder in front of the file sync layer for its own lifetime: the constructor installs
 * it and keeps the layer it replaced, which the destructor puts back. Recorders that overlap must
 * therefore end in reverse order of creation.
 */
#include "support/file_sync_recorder.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString lastPart(const QString& path) {
    return QFileInfo(path).fileName();
}

}  // namespace

FileSyncRecorder::FileSyncRecorder() : previous_(setFileSyncLayer(this)) {}

FileSyncRecorder::~FileSyncRecorder() {
    setFileSyncLayer(previous_);
}

bool FileSyncRecorder::syncFile(QFileDevice& file) {
    calls << QStringLiteral("syncFile ") + lastPart(file.fileName());
    // With failSyncFile set the real layer is not reached, yet the call is in the list.
    return !failSyncFile && real_.syncFile(file);
}

bool FileSyncRecorder::syncFolder(const QString& folder) {
    calls << QStringLiteral("syncFolder ") + lastPart(folder);
    return real_.syncFolder(folder);
}

bool FileSyncRecorder::removeFile(const QString& path) {
    calls << QStringLiteral("remove ") + lastPart(path);
    if (beforeRemove) {
        beforeRemove(path);
    }
    return real_.removeFile(path);
}

bool FileSyncRecorder::commit(QSaveFile& file) {
    calls << QStringLiteral("commit ") + lastPart(file.fileName());
    return real_.commit(file);
}
