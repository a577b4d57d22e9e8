// The downloads of the file records: starting, cancelling and finishing
// them, with the loaders reporting through the media load hooks.

#include "history/records/media_records.h"

#include "core/logs.h"
#include "core/path_helpers.h"
#include "storage/localfilekeys.h"
#include "storage/storagepaths.h"
#include "xmpp/cloud/normalcloudfileloader.h"
#include "xmpp/cloud/velkcloudfiledownloader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Loaders may be inside their own signal: they stop now and go later.
template <typename Loader>
void dropLoader(Loader*& loader) {
    // A record with no download running has a null loader, so cancel, finish and the destructors
    // call this without checking first.
    if (!loader) {
        return;
    }
    // Disconnecting comes before cancel(), so a signal that cancel() emits can no longer reach the
    // lambdas connected in this file; one of them would call cancel on the record again.
    loader->disconnect();
    loader->cancel();
    loader->deleteLater();
    // The reference is the record's own field: cleared here, the record counts as idle at once and
    // can take a new loader while the old one still waits to be deleted.
    loader = nullptr;
}

void clearRequest(RecordFile& file) {
    file.openOnSave = 0;
    file.openOnSaveId.clear();
}

// The local copy a finished download wrote, remembered for the id.
LocalFileRecord arrivedCopy(const QString& id, const QString& path) {
    LocalFileRecord location = LocalFileRecord::fromPath(path);
    Local::setLocalFilePath(id, location);
    return location;
}

// A fresh file of the user's cache folder for a voice message, created
// empty so that no other download takes its name.
QString voiceCacheTarget() {
    const QString folder = voiceCacheFolder();
    // Two calls within the same millisecond hash to the same name, so it is uniqueFilePath that
    // has to keep them apart. The folder is made before that call because a file can only be
    // created in a folder that exists.
    const QString name =
        hashMd5HexOfText(QStringLiteral("audio_%1").arg(QDateTime::currentMSecsSinceEpoch()));
    QDir().mkpath(folder);
    return folder + App::uniqueFilePath(folder, name);
}

}  // namespace

QString voiceCacheFolder() {
    const QString folder = Local::userBasePath();
    // The fallback ends in a slash because voiceCacheTarget appends the file name directly to the
    // folder.
    return folder.isEmpty() ? QDir::currentPath() + QStringLiteral("/cache/") : folder;
}

MediaLoadHooks& mediaLoadHooks() {
    // Built on the first call and shared by all records. The lambdas below look the hook up when a
    // signal arrives, so a hook set after a download started is still used.
    static MediaLoadHooks hooks;
    return hooks;
}

ThumbnailedFile::~ThumbnailedFile() {
    dropLoader(loader);
}

void ThumbnailedFile::startDownload(const QString& target, const QString& locationTag,
                                    std::function<void(VelkCloudFileDownloader*)> MediaLoadHooks::*progress,
                                    std::function<void(VelkCloudFileDownloader*, bool)> MediaLoadHooks::*failed) {
    // The open request is kept, as it may have been made before the download it waits for. The
    // location is emptied, so the record has no local copy while the new one is coming.
    cancel(true);
    // A retry clears the -1 that an earlier failure left.
    file.status = 1;
    loader = new VelkCloudFileDownloader(file.cloudKey, size, file.encrypted, file.encryptHead, locationTag, target,
                                         true);
    QObject::connect(loader, &VelkCloudFileDownloader::progress, [progress](VelkCloudFileDownloader* from) {
        // The member pointer picks the video or the document hook out of the shared set; a hook
        // nobody set is skipped.
        if (const auto& hook = mediaLoadHooks().*progress) {
            hook(from);
        }
    });
    // The lambda captures the record itself. That holds because the destructor disconnects the
    // loader through dropLoader, so no signal arrives after the record has gone.
    QObject::connect(loader, &VelkCloudFileDownloader::failed,
                     [this, failed](VelkCloudFileDownloader* from, bool started, CloudFileResult result) {
                         // The store's transfer of the key was stopped, as when the message
                         // goes while its file comes: the download ends, nothing failed.
                         if (result == CloudFileCancelled) {
                             // The failed hook is not called here, so status stays 1; the request
                             // to open the file goes, as no file will come.
                             cancel(false);
                             return;
                         }
                         if (const auto& hook = mediaLoadHooks().*failed) {
                             hook(from, started);
                         }
                     });
    // Started last, so that a signal emitted during the start already finds its connections.
    loader->start();
}

void ThumbnailedFile::cancel(bool keepRequest) {
    dropLoader(loader);
    // This happens even when no download was running: a location known from before is forgotten
    // too.
    file.location = LocalFileRecord();
    if (!keepRequest) {
        clearRequest(file);
    }
}

void ThumbnailedFile::finish() {
    if (!loader) {
        return;
    }
    // A loader that is not done leaves the location empty, as startDownload left it. The path has
    // to be read before dropLoader clears the pointer.
    if (loader->done()) {
        file.location = arrivedCopy(id, loader->filePath());
    }
    dropLoader(loader);
}

void VideoRecord::save(const QString& target) {
    startDownload(target, QStringLiteral("video"), &MediaLoadHooks::videoProgress, &MediaLoadHooks::videoFailed);
}

void DocumentRecord::save(const QString& target) {
    startDownload(target, QStringLiteral("document"), &MediaLoadHooks::documentProgress,
                  &MediaLoadHooks::documentFailed);
}

AudioRecord::~AudioRecord() {
    // The download is stopped before the claimed file is looked at, since the file's size decides
    // whether it is removed.
    dropLoader(downloader);
    releaseCacheFile();
}

void AudioRecord::releaseCacheFile() {
    // Only an empty file is ours: a finished download replaced it.
    if (!claimedCacheFile_.isEmpty() && QFileInfo(claimedCacheFile_).size() == 0) {
        QFile::remove(claimedCacheFile_);
    }
    claimedCacheFile_.clear();
}

void AudioRecord::startDownload(const QString& target) {
    cancel(true);
    file.status = 1;
    const QString path = target.isEmpty() ? voiceCacheTarget() : target;
    if (target.isEmpty()) {
        // Only a file made here is claimed. A target chosen by the caller is not, so
        // releaseCacheFile leaves it alone.
        claimedCacheFile_ = path;
    }
    downloader = new AudioFileDownloder(file.cloudKey, path, file.encrypted, file.encryptHead, size);
    // The three lambdas only pass the signal's values on. Nothing here calls downloadFinished, so
    // the hook's owner has to do it for the file to be taken over.
    QObject::connect(downloader, &AudioFileDownloder::audioDownloadSucceed, [](const QString& of) {
        if (const auto& hook = mediaLoadHooks().audioSucceeded) {
            hook(of);
        }
    });
    QObject::connect(downloader, &AudioFileDownloder::audioDownloadProgress,
                     [](const QString& of, quint64 done, quint64 total) {
                         if (const auto& hook = mediaLoadHooks().audioProgress) {
                             hook(of, done, total);
                         }
                     });
    QObject::connect(downloader, &AudioFileDownloder::audioDownloadFailed, [](const QString& of) {
        if (const auto& hook = mediaLoadHooks().audioFailed) {
            hook(of);
        }
    });
    downloader->start();
    loadedBytes = 0;
}

void AudioRecord::cancel(bool keepRequest) {
    dropLoader(downloader);
    releaseCacheFile();
    file.location = LocalFileRecord();
    if (!keepRequest) {
        clearRequest(file);
        loadedBytes = 0;
    }
}

void AudioRecord::downloadFinished() {
    // A success reported after a cancel finds no downloader and changes nothing.
    if (!downloader) {
        return;
    }
    file.location = arrivedCopy(id, downloader->filePath());
    // The claim ends here, so a later cancel does not delete the arrived file, even if it has zero
    // bytes.
    claimedCacheFile_.clear();
    loadedBytes = file.location.size;
    QFile arrived(file.location.path);
    if (!file.location.isEmpty() && arrived.open(QIODevice::ReadOnly)) {
        // The whole file is held in memory from here on. When it cannot be opened, data keeps what
        // it had before.
        data = arrived.readAll();
    } else {
        LOG_WARNING(QStringLiteral("the voice message %1 arrived but cannot be read").arg(id));
    }
    dropLoader(downloader);
}

AttachmentRecord::~AttachmentRecord() {
    dropLoader(loader);
}

void AttachmentRecord::startLoad(const QString& target, const std::function<void(NormalCloudFileLoader*)>& prepare) {
    cancelLoad(true);
    status = 1;
    loader = new NormalCloudFileLoader(cloudKey, target);
    prepare(loader);
    // prepare may have started the loader itself; the check keeps it from being started twice.
    if (!loader->started()) {
        loader->start();
    }
}

void AttachmentRecord::cancelLoad(bool keepRequest) {
    dropLoader(loader);
    location = LocalFileRecord();
    if (!keepRequest) {
        request = 0;
    }
}

void AttachmentRecord::finish() {
    if (!loader) {
        return;
    }
    if (loader->done()) {
        location = arrivedCopy(id, loader->filePath());
    }
    dropLoader(loader);
}
