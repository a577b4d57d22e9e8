#include "storage/logscollectiontask.h"

#include "core/logs.h"
#include "core/path_helpers.h"
#include "core/private_paths.h"
#include "core/working_folder.h"
#include "storage/storagehooks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

const QString LogsCollectionTask::kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss:00");

namespace {

QString logsFolder() { return workingFolder() + QStringLiteral("DebugLogs/"); }

// A time that does not parse counts as the local midnight that begins 1970.
QDateTime requestTime(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, LogsCollectionTask::kTimeFormat);
    return time.isValid() ? time : QDateTime(QDate(1970, 1, 1), QTime(0, 0));
}

// Links are left out everywhere: whoever can write into the log folder must
// not make the collection upload a file from elsewhere.
constexpr QDir::Filters kEntries = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden;

QStringList readableFiles(const QStringList &paths)
{
    QStringList files;
    QStringList pending = paths;
    while (!pending.isEmpty()) {
        const QFileInfo info(pending.takeFirst());
        if (info.isSymLink() || info.isHidden() || !info.isReadable())
            continue;
        if (info.isDir()) {
            const QStringList children = QDir(info.filePath()).entryList(kEntries);
            for (const QString &child : children)
                pending.append(info.filePath() + QLatin1Char('/') + child);
            continue;
        }
        if (info.isFile())
            files.append(info.filePath());
    }
    return files;
}

bool addEntry(zipFile zip, const QString &canonicalPath, const QByteArray &content)
{
    zip_fileinfo info = {};
    const QByteArray name = QFileInfo(canonicalPath).fileName().toUtf8();
    if (zipOpenNewFileInZip(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION)
        != ZIP_OK)
        return false;
    const bool written = zipWriteInFileInZip(zip, content.constData(), unsigned(content.size())) == ZIP_OK;
    const bool closed = zipCloseFileInZip(zip) == ZIP_OK;
    return written && closed;
}

}  // namespace

QString LogsCollectionTask::logsFolder() { return ::logsFolder(); }

bool LogsCollectionTask::isCollectId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_-]{1,64}\\z"));
    return pattern.match(id).hasMatch();
}

LogsCollectionTask::LogsCollectionTask(const QString &collectId, const QString &startTime, const QString &endTime)
    : collectId_(collectId), startTime_(startTime), endTime_(endTime)
{
    const Local::StorageHooks &hooks = Local::hooks();
    if (hooks.currentUsername)
        userName_ = hooks.currentUsername();
    if (hooks.platformString)
        platform_ = hooks.platformString();
}

void LogsCollectionTask::process()
{
    // The account name becomes part of a file name: it may only ever name a
    // file inside DebugLogs, never reach another folder.
    if (!App::isPlainFileName(userName_)) {
        LOG_WARNING(QStringLiteral("logs collection skipped: the user name is no plain file name"));
        return;
    }
    QString platform = platform_;
    platform.replace(QLatin1Char('.'), QLatin1Char('_'));
    zipName_ = logsCollection(userName_ + QLatin1Char('_') + platform, startTime_, endTime_);
}

void LogsCollectionTask::finish()
{
    if (zipName_.isEmpty())
        return;
    const auto &upload = Local::hooks().uploadFilePath;
    if (!upload) {
        LOG_WARNING(QStringLiteral("logs collection %1 packed, but nothing uploads files").arg(zipName_));
        return;
    }
    upload(userName_, logsFolder() + zipName_, 0, QString(), kUploadTimeoutSeconds, kUploadRetries,
           CloudFileKey{collectId_, zipName_});
}

QString LogsCollectionTask::logsCollection(const QString &namePrefix, const QString &startTime,
                                           const QString &endTime, const QDateTime &now)
{
    LOG_INFO(QStringLiteral("LogsCollectionTask::logsCollection: %1->%2").arg(startTime, endTime));
    // The log is written only into a folder of this user's own (a link
    // there, or another user's folder, gets no log); nothing else is
    // collected, nor gets the zip.
    QString what;
    if (PrivatePaths::checkFolder(workingFolder() + QStringLiteral("DebugLogs"), &what)
        == PrivatePaths::FolderCheck::Refused) {
        LOG_WARNING(QStringLiteral("logs collection refused: ") + what);
        return QString();
    }
    const QDir folder(logsFolder());
    if (!folder.exists()) {
        LOG_WARNING(QStringLiteral("debug logs path does not exists."));
        return QString();
    }
    const QDateTime start = requestTime(startTime);
    const QDateTime end = requestTime(endTime);
    QStringList names;
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        const QDateTime changed = file.lastModified();
        if (start <= changed && changed <= end)
            names.append(file.fileName());
    }
    const QString zipName = namePrefix + now.toString(QStringLiteral("_yyyy_MM_dd_hh_mm_ss_")) + QStringLiteral("logs.zip");
    if (!Logs::packFiles(names, zipName)) {
        LOG_ERROR(QStringLiteral("logs file pack failed."));
        return QString();
    }
    return zipName;
}

namespace Logs {

bool packFiles(const QStringList &fileNames, const QString &zipName)
{
    if (fileNames.isEmpty() || zipName.isEmpty())
        return false;
    const QString base = logsFolder();
    QStringList paths;
    for (const QString &name : fileNames)
        paths.append(base + name);
    const QStringList files = readableFiles(paths);

    const QByteArray zipPath = QFile::encodeName(base + zipName);
    LOG_INFO(QStringLiteral("logs collect packFilePath:%1").arg(QFile::decodeName(zipPath)));
    // The zip opens by name and would go through a link standing there:
    // whatever is at the name but a plain file of ours is replaced first.
    QFile own;
    const bool created = PrivatePaths::openForWriting(own, base + zipName, false);
    own.close();
    zipFile zip = created ? zipOpen64(zipPath.constData(), APPEND_STATUS_CREATE) : nullptr;
    if (!zip) {
        LOG_ERROR(QStringLiteral("create zip file %1 failed").arg(zipName));
        return false;
    }
    for (const QString &path : files) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        QFile file(canonical);
        if (canonical.isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        if (!addEntry(zip, canonical, content))
            LOG_ERROR(QStringLiteral("add file %1 in zip failed").arg(canonical));
    }
    // A zip whose central directory was not written is no archive: it must
    // not be uploaded as one.
    if (zipClose(zip, nullptr) != ZIP_OK) {
        LOG_ERROR(QStringLiteral("close zip file %1 failed").arg(zipName));
        return false;
    }
    return true;
}

}  // namespace Logs
