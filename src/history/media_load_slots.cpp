/*
 * Fills the hooks that downloads call as they advance, end or fail. Videos and documents share two
 * templates and are matched by their VelkCloudFileDownloader, while voice messages arrive by id
 * and have lambdas of their own. A hook finds the record, ignores a call that no longer belongs to
 * its download, updates the state and has the items showing it repainted. On success it also
 * carries out the request that a click left in openOnSave.
 */
#include "history/media_load_slots.h"

#include "app/app_registry.h"
#include "app/media_records.h"
#include "app/services.h"
#include "history/file_opening.h"
#include "history/media_items.h"
#include "history/media_shell.h"
#include "history/records/media_loads.h"
#include "history/records/media_records.h"
#include "history/song_info.h"
#include "xmpp/cloud/velkcloudfiledownloader.h"


namespace {

// What the user asked to happen once the file is here, done once.
void actOnArrival(RecordFile& file, const QString& path, const std::function<bool()>& play) {
    // The request is taken and cleared before anything acts on it, so it cannot be carried out
    // twice. play goes first: if it returns true, the file is not opened as well. An empty path
    // drops the request.
    const int request = file.openOnSave;
    file.openOnSave = 0;
    file.openOnSaveId.clear();
    if (path.isEmpty() || request == 0 || (play && play())) {
        return;
    }
    if (request > 0) {
        openDownloadedFile(path);
    } else {
        offerOpenWith(path);
    }
}

template <typename Record>
void fileProgress(Record* record, VelkCloudFileDownloader* loader, const std::function<bool()>& play) {
    // A late call from a downloader the record has since replaced or dropped must not finish the
    // current download.
    if (record->loader != loader) {
        return;
    }
    if (loader->done()) {
        record->finish();
        actOnArrival(record->file, record->localFile(false).path, play);
    }
    MediaItems::repaint(record);
}

template <typename Record>
void fileFailed(Record* record, VelkCloudFileDownloader* loader, bool started, Record* (*byId)(const QString&)) {
    if (record->loader != loader) {
        return;
    }
    // Both are read before finish(), after which the loader is not used again. The retry keeps the
    // id and looks the record up anew, since it may be called much later.
    const QString id = record->id;
    const QString target = loader->targetPath();
    record->finish();
    record->file.status = -1;
    MediaItems::repaint(record);
    if (App::MainWidgetSeam* widget = App::mainWidget()) {
        widget->mediaDownloadFailed(started, [id, target, byId] { byId(id)->save(target); });
    }
}

// False tells actOnArrival to open the file in the usual way.
bool playSong(DocumentRecord* document) {
    if (document->kind != 2 || !document->song || !mediaPlayer().exists()) {
        return false;
    }
    mediaPlayer().play(SongMsgUid(document, document->id));
    if (App::MainWidgetSeam* widget = App::mainWidget()) {
        widget->documentPlayProgress(document, document->id);
    }
    return true;
}

}  // namespace

void installMediaLoadSlots() {
    MediaLoadHooks& hooks = mediaLoadHooks();
    hooks.videoProgress = [](VelkCloudFileDownloader* loader) {
        fileProgress(App::videoRecordById(loader->objectId()), loader, nullptr);
    };
    hooks.videoFailed = [](VelkCloudFileDownloader* loader, bool started) {
        fileFailed(App::videoRecordById(loader->objectId()), loader, started, &App::videoRecordById);
    };
    hooks.documentProgress = [](VelkCloudFileDownloader* loader) {
        DocumentRecord* document = App::documentRecordById(loader->objectId());
        // Runs only when a request is pending and the file has a path. The tags are filled first
        // because playSong turns down a document without them.
        fileProgress(document, loader, [document] {
            fillSongInfo(document);
            return playSong(document);
        });
    };
    hooks.documentFailed = [](VelkCloudFileDownloader* loader, bool started) {
        fileFailed(App::documentRecordById(loader->objectId()), loader, started, &App::documentRecordById);
    };
    hooks.audioSucceeded = [](const QString& id) {
        AudioRecord* audio = App::audioRecordById(id);
        // There is no loader to compare here, so a record without a downloader marks the call as
        // late.
        if (!audio->downloader) {
            return;
        }
        audio->downloadFinished();
        const bool pending = audio->file.openOnSave != 0;
        audio->file.openOnSave = 0;
        audio->file.openOnSaveId.clear();
        if (pending && mediaPlayer().exists()) {
            mediaPlayer().play(AudioMsgUid(audio, audio->id));
            MediaItems::setRead(audio);
        }
        MediaItems::repaint(audio);
    };
    hooks.audioProgress = [](const QString& id, quint64 done, quint64) {
        AudioRecord* audio = App::audioRecordById(id);
        if (audio->downloader) {
            audio->loadedBytes = qint64(done);
            MediaItems::repaint(audio);
        }
    };
    hooks.audioFailed = [](const QString& id) {
        AudioRecord* audio = App::audioRecordById(id);
        if (!audio->downloader) {
            return;
        }
        // The status is set after the cancel, so that -1 is the state that stays.
        audio->cancel(true);
        audio->file.status = -1;
        MediaItems::repaint(audio);
    };
}
