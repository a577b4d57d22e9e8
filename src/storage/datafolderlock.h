#pragma once

#include <QString>

namespace Local {

// The exclusive hold of one copy of the program on its data folder, for the
// life of the process. A second copy, whatever its user session or runtime
// folder, finds the folder taken and touches no storage: it hands its
// command over or says the folder is in use. The lock is an flock on
// "<data folder>/.lock"; the system drops it when the process ends, however.
class DataFolderLock {
public:
    enum Outcome {
        Held,      // this copy owns the folder
        InUse,     // another running copy owns it
        Refused,   // a link, another user's folder, or no lock file could be made
    };

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Checks the folder (a folder others may enter is closed to them, with a
    // log line), creates it when missing and takes the lock without waiting.
    Outcome take(const QString& dataFolder);
    bool isHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace Local
