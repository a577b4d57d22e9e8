#pragma once

#include "core/file_sync.h"

#include <QStringList>

#include <functional>

// While it lives, every durability step goes through it and is recorded as
// "syncFile <file name>", "syncFolder <folder name>", "remove <file name>" or
// "commit <file name>" (last path parts only), then done by the real layer.
// failSyncFile makes the file step fail, as on an I/O error; beforeRemove
// runs just before a file is removed, the last moment both copies exist.
class FileSyncRecorder : public FileSyncLayer {
public:
    FileSyncRecorder();
    ~FileSyncRecorder() override;
    FileSyncRecorder(const FileSyncRecorder&) = delete;
    FileSyncRecorder& operator=(const FileSyncRecorder&) = delete;

    bool syncFile(QFileDevice& file) override;
    bool syncFolder(const QString& folder) override;
    bool removeFile(const QString& path) override;
    bool commit(QSaveFile& file) override;

    QStringList calls;
    bool failSyncFile = false;
    std::function<void(const QString& path)> beforeRemove;

private:
    FileSyncLayer real_;
    FileSyncLayer* previous_;
};
