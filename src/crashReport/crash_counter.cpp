#include "crashReport/crash_counter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include "crashReport/signal_safe_io.h"

namespace CrashReport {

QString crashCounterPath(const QString& workingFolder) {
    return workingFolder + QStringLiteral("kdata/crashCount.log");
}

CounterState crashCounterCheck(const QString& workingFolder) {
    QFile file(crashCounterPath(workingFolder));
    if (!file.open(QIODevice::ReadOnly)) {
        return CounterState::NoRecentCrash;
    }
    // The counter is a few digits; a larger file is no counter of ours.
    const QByteArray content = file.read(64);
    file.close();
    const std::uint64_t count = parseCounter(content.constData(), static_cast<std::size_t>(content.size()));
    if (count >= 4) {
        removeDirectoryTree(workingFolder + QStringLiteral("kdata"));
        return CounterState::DataWiped;
    }
    return count >= 1 ? CounterState::ResetLater : CounterState::NoRecentCrash;
}

void removeDirectoryTree(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink()) {
        return;
    }
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            removeDirectoryTree(entry.filePath());
        } else {
            dir.remove(entry.fileName());
        }
    }
    dir.rmdir(folder);
}

void bumpCrashCounter(const char* path) {
    const int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    char content[32];
    ssize_t size = ::read(fd, content, sizeof(content));
    if (size < 0 || size == static_cast<ssize_t>(sizeof(content))) {
        size = 0;  // unreadable, or longer than any counter: a fresh count
    }
    const std::uint64_t count = parseCounter(content, static_cast<std::size_t>(size));
    char digits[24];
    SignalSafeText text{digits, sizeof(digits)};
    text.appendDecimal(count == UINT64_MAX ? count : count + 1);
    // The new digits go over the old ones before the rest is cut off: a
    // write the disk refuses then leaves the old count, not an empty file.
    if (::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, text.data, text.length)) {
        ::ftruncate(fd, static_cast<off_t>(text.length));
    }
    ::close(fd);
}

}  // namespace CrashReport
