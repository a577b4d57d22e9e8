#include "core/log_writer.h"

#include <QDir>
#include <QFileInfo>

#include <ctime>

#include "core/log_format.h"
#include "core/log_pruning.h"
#include "core/private_paths.h"
#include "platform/process_info.h"

namespace {

const char kLogFolder[] = "DebugLogs";
const qint64 kFileLimit = 64LL * 1024 * 1024;
const qint64 kFolderLimit = 512LL * 1024 * 1024;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QByteArray separatorBlock() {
    const QByteArray dashes(64, '-');
    return dashes + kLineEnd + QByteArrayLiteral("NEW LOGGING INSTANCE STARTED!!!") + kLineEnd + dashes +
           kLineEnd;
}

// True when the file exists and its first line is the given date key. Only
// a plain file of our own is read: opening a pipe left in its place would
// wait for a writer that never comes.
bool startsWithDateKey(const QString& path, int key) {
    if (!PrivatePaths::isOwnPlainFile(path)) {
        return false;
    }
    QFile existing(path);
    if (!existing.open(QIODevice::ReadOnly)) {
        return false;
    }
    bool ok = false;
    const int value = existing.readLine(64).trimmed().toInt(&ok);
    return ok && value == key;
}

}  // namespace

LogWriter::Time LogWriter::localNow() {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    // The calendar fields change once a second, and working them out of the
    // time zone's rules for every line cost more than the clock: each thread
    // keeps those of the last second it read.
    thread_local time_t second = -1;
    thread_local QDate date;
    thread_local int hour = 0;
    thread_local int minute = 0;
    thread_local int secondOfMinute = 0;
    if (now.tv_sec != second) {
        tm local = {};
        localtime_r(&now.tv_sec, &local);
        second = now.tv_sec;
        date = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        hour = local.tm_hour;
        minute = local.tm_min;
        secondOfMinute = qMin(local.tm_sec, 59);
    }
    return {date, QTime(hour, minute, secondOfMinute, static_cast<int>(now.tv_nsec / 1000000))};
}

namespace {

// The kernel's id of the calling thread, asked once per thread: the system
// call cost a tenth of a line.
qint64 callingThreadId() {
    thread_local const qint64 id = Platform::currentThreadId();
    return id;
}

}  // namespace

LogWriter::LogWriter() : LogWriter(&LogWriter::localNow, &callingThreadId) {}

LogWriter::LogWriter(Clock clock, ThreadIdSource threadId)
    : clock_(std::move(clock)), threadId_(std::move(threadId)), fileLimit_(kFileLimit), folderLimit_(kFolderLimit) {}

void LogWriter::setLimits(qint64 fileBytes, qint64 folderBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    fileLimit_ = fileBytes;
    folderLimit_ = folderBytes;
}

LogWriter::~LogWriter() {
    close();
}

void LogWriter::open(const QString& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    closeFileLocked();
    folder_ = folder;
    currentSlot_ = -1;
    currentDate_ = QDate();
    openSlotFileLocked(clock_());
    open_.store(true, std::memory_order_release);
}

void LogWriter::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.store(false, std::memory_order_release);
    closeFileLocked();
}

QString LogWriter::currentFilePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileWritable_ ? file_.fileName() : QString();
}

void LogWriter::write(const char* sourcePath, int line, const QString& message,
                      LogCategory category, const QString& tag, LogLevel level) {
    if (!isOpen()) {
        return;
    }
    const QByteArray base = LogFormat::baseName(sourcePath);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!isOpen()) {
        return;
    }
    const Time now = clock_();
    openSlotFileLocked(now);
    if (!fileWritable_) {
        return;
    }
    const QString prefix = LogFormat::linePrefix(now.time, threadId_(), ++counter_);
    QByteArray bytes = LogFormat::line(prefix, level, tag, category, message, base, line).toUtf8();
    bytes += kLineEnd;
    if (fileBytes_ + bytes.size() > fileLimit_) {
        if (fileBytes_ <= fileLimit_) {
            const QByteArray full = LogFormat::line(prefix, LogLevel::Warning, QString(), LogCategory::None,
                                                    QStringLiteral("log file full, lines dropped until the next file"),
                                                    base, line).toUtf8() + kLineEnd;
            file_.write(full);
            file_.flush();
            fileBytes_ = fileLimit_ + 1;
        }
        return;
    }
    fileBytes_ += bytes.size();
    file_.write(bytes);
    file_.flush();
}

void LogWriter::openSlotFileLocked(const Time& now) {
    const int slot = LogFormat::slotOfDay(now.time);
    // Dates compare as one number; their date key takes a calendar reckoning.
    if (slot == currentSlot_ && now.date == currentDate_) {
        return;
    }
    currentSlot_ = slot;
    currentDate_ = now.date;
    const int key = LogFormat::dateKey(now.date);
    closeFileLocked();

    file_.setFileName(folder_ + QLatin1String(kLogFolder) + QLatin1Char('/') + LogFormat::fileName(now.date, now.time));
    const QString path = file_.fileName();
    const bool append = startsWithDateKey(path, key);
    if (!PrivatePaths::openForWriting(file_, path, append)) {
        PrivatePaths::makeFolder(folder_ + QLatin1String(kLogFolder));
        if (!PrivatePaths::openForWriting(file_, path, append)) {
            return;
        }
    }
    fileWritable_ = true;
    const QByteArray head = append ? separatorBlock() : QByteArray::number(key) + kLineEnd;
    file_.write(head);
    file_.flush();
    fileBytes_ = file_.size();
    capLogFolder(folder_ + QLatin1String(kLogFolder), folderLimit_, QFileInfo(path).fileName());
}

void LogWriter::closeFileLocked() {
    if (file_.isOpen()) {
        file_.flush();
        file_.close();
    }
    fileWritable_ = false;
}
