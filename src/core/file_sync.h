#pragma once

#include <QString>

class QFileDevice;
class QSaveFile;

// The steps that carry a written file through a power cut, not only a crash:
// the new bytes reach the disk, then the folder entry that names them, and
// only then does an older copy go. They run through one replaceable layer so
// that a test can see their order and a benchmark can leave them out.
class FileSyncLayer {
public:
    virtual ~FileSyncLayer() = default;

    // Forces the open file's written bytes to the disk (fsync).
    virtual bool syncFile(QFileDevice& file);
    // Forces the folder's entries, a new or a removed name, to the disk.
    virtual bool syncFolder(const QString& folder);
    virtual bool removeFile(const QString& path);
    // Renames the saved file over the file it replaces (QSaveFile::commit).
    virtual bool commit(QSaveFile& file);
};

// The layer in use: the real one unless a test or benchmark set another.
FileSyncLayer& fileSyncLayer();
// Installs layer (null: the real one again) and returns the one it replaces.
// Set it while no file is being written.
FileSyncLayer* setFileSyncLayer(FileSyncLayer* layer);

namespace FileSync {

// Flushes the open file and forces it, then its folder, to the disk, so that
// a copy it replaces may go. False when any step fails.
bool syncWritten(QFileDevice& file);

// Finishes a QSaveFile so that a power cut leaves either the old file or
// the new one whole: flush, force the new bytes to the disk, rename it over
// the old, then force the folder. On failure the old file stays.
bool commitDurably(QSaveFile& file);

}  // namespace FileSync
