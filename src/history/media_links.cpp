/*
 * Turns clicks on media parts into playing, opening, saving or cancelling. An open link first
 * tries the local copy (for sound also the bytes in memory); without one it asks for a target,
 * leaves a request in the record's RecordFile and starts the download, and the load hooks act on
 * that request when the file is here. The save functions describe their record in a SaveRoutine
 * and share runSave. Links and routines hold plain record pointers, so an answer that comes later
 * has to check first that the record still lives.
 */
#include "history/media_links.h"

#include "app/app_registry.h"
#include "app/interaction_slots.h"
#include "app/message_item_registry.h"
#include "app/services.h"
#include "core/mime_type_info.h"
#include "history/file_opening.h"
#include "history/file_targets.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/media_items.h"
#include "history/media_shell.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

// In bytes, 100 * 1024 * 1024. A document of this size or more is not probed as an animated
// picture and goes straight to openDownloadedFile.
constexpr qint64 kLargestPictureTry = 104857600;
const QString kCurrentDirectory = QStringLiteral(".");

QString allFilesFilter() {
    return QStringLiteral("All files (*.*)");
}

QString videoFilter() {
    return QStringLiteral("MP4 Video (*.mp4);;") + allFilesFilter();
}

struct AudioSaveValues {
    QString filter;
    QString name;
};

// Just the exact type "audio/mp3" gets the MP3 values; any other type, an empty one included, is
// saved as ".aac".
AudioSaveValues audioSaveValues(const AudioRecord* audio) {
    if (audio->mimeType == QLatin1String("audio/mp3")) {
        return {QStringLiteral("MP3 Audio (*.mp3);;") + allFilesFilter(), QStringLiteral(".mp3")};
    }
    return {QStringLiteral("AAC Audio (*.aac);;") + allFilesFilter(), QStringLiteral(".aac")};
}

// A playing, starting, resuming, pausing or paused track: one the next
// click pauses or resumes rather than starts again.
void openRequestOnArrival(RecordFile& file, const QString& id) {
    // 1 asks for the file to be opened or played on arrival, -1 for the "open with" offer, 0 for
    // nothing. Callers set it before they start the download, so it is in place however soon that
    // ends.
    file.openOnSave = 1;
    file.openOnSaveId = id;
}

// What the three save routines share: the record's file, its local copy
// and how it is downloaded.
struct SaveRoutine {
    QString id;
    RecordFile* file;
    QString existing;
    int title;
    QString filter;
    QString name;
    QString prefix;
    std::function<void(bool keepRequest)> cancel;
    std::function<void(const QString& target)> start;
};

void runSave(const SaveRoutine& routine, bool forceSaveAs) {
    if (!routine.existing.isEmpty() && !forceSaveAs) {
        offerOpenWith(routine.existing);
        return;
    }
    // An existing copy gets this far only with forceSaveAs, and its folder is then the one
    // proposed.
    const QString directory =
        routine.existing.isEmpty() ? kCurrentDirectory : QFileInfo(routine.existing).absolutePath();
    const QString target = sanitizeRecordFileName(langText(routine.title), routine.filter, routine.prefix,
                                                  routine.name, forceSaveAs, directory);
    if (target.isEmpty()) {
        return;
    }
    const bool existed = !routine.existing.isEmpty();
    // Captured by value: the box may call this after runSave has returned, when the caller's
    // temporary SaveRoutine is gone.
    auto start = [routine, target, forceSaveAs, existed] {
        // The cancel waits until the target and suffix are settled, so giving up at either
        // question leaves a running download alone.
        if (forceSaveAs) {
            routine.cancel(false);
        } else if (existed) {
            routine.file->openOnSave = -1;
            routine.file->openOnSaveId = routine.id;
        }
        routine.start(target);
    };
    const QString suffix = QFileInfo(target).suffix();
    // With the name "report.pdf", the target "report.txt" has the suffix "txt", which the name
    // does not end with, so the box is shown; a target with no suffix shows it too. "copy.pdf"
    // starts at once, and so does any target when the name has no dot.
    const bool otherSuffix =
        forceSaveAs && routine.name.contains(QLatin1Char('.')) && (suffix.isEmpty() || !routine.name.endsWith(suffix));
    if (!otherSuffix) {
        start();
        return;
    }
    // The box is answered later: a reload of the chat data or the log-out
    // meanwhile frees the record, and the answer then saves nothing.
    auto gone = std::make_shared<bool>(false);
    // The watch's id is known only once watchClear has returned, after its callback was made, so
    // both callbacks read it through this shared int.
    auto watch = std::make_shared<int>(0);
    *watch = Histories::watchClear([gone, watch] {
        *gone = true;
        Histories::unwatchClear(*watch);
    });
    mediaShell().confirm(langText(lng_file_save_as_suffix_info), [start, gone, watch] {
        // After a clear the watch has already removed itself, and the pointers that start holds
        // into the record are stale, so it must not run.
        if (*gone) {
            return;
        }
        Histories::unwatchClear(*watch);
        start();
    });
}

HistoryItem* itemOfMessage(const QString& id) {
    return dynamic_cast<HistoryItem*>(App::histItemByUniqueId(id));
}

// A document of kind 2 that lacks song tags, an id or a working player is handled like a plain
// file.
bool playsAsMusic(const DocumentRecord* document) {
    return document->kind == 2 && document->song && !document->id.isEmpty() && mediaPlayer().exists();
}

void playSong(DocumentRecord* document) {
    SongMsgUid current;
    // currentSong fills current before the right side of && reads it. The match is by record, so a
    // click on the current song pauses or resumes it instead of starting it again.
    if (mediaPlayer().currentSong(&current).playing() && current.song == document) {
        mediaPlayer().pauseResume(AudioTrackSong);
        return;
    }
    mediaPlayer().play(SongMsgUid(document, document->id));
    if (App::MainWidgetSeam* widget = App::mainWidget()) {
        widget->documentPlayProgress(document, document->id);
    }
}

// A picture with more frames, opened while its message's link is under the
// mouse, plays inside that message instead.
bool toggledInline(const DocumentRecord* document, const QString& path) {
    QImageReader reader(path);
    // By the content only: asked by a .gif name, Qt's reader decodes a file
    // without a GIF's signature merely to answer canRead, onto whatever
    // screen its bytes announce.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        return false;
    }
    // No count (0) or a failed one (-1) is no animation to play either.
    if (!reader.supportsAnimation() || reader.imageCount() <= 1 || App::hoverLinkItemId().isEmpty()) {
        // The hover id is tested just for being set; the message itself is found below by the
        // document's own id. A picture with a single frame returns false here and is opened as a
        // file.
        return false;
    }
    HistoryItem* item = itemOfMessage(document->id);
    HistoryMedia* media = item ? item->getMedia() : nullptr;
    return media && media->toggleInlinePlayback();
}

}  // namespace

// type() returns a reference, hence the static. The text is the class name itself, such as
// "PhotoLink", so renaming a class changes what type() returns.
#define TVX_LINK_TYPE(Class)                            \
    const QLatin1String& Class::type() const {          \
        static const QLatin1String name(#Class);        \
        return name;                                    \
    }

TVX_LINK_TYPE(PhotoLink)
TVX_LINK_TYPE(VideoOpenLink)
TVX_LINK_TYPE(VideoSaveLink)
TVX_LINK_TYPE(VideoCancelLink)
TVX_LINK_TYPE(AudioOpenLink)
TVX_LINK_TYPE(AudioSaveLink)
TVX_LINK_TYPE(AudioCancelLink)
TVX_LINK_TYPE(DocumentOpenLink)
TVX_LINK_TYPE(DocumentSaveLink)
TVX_LINK_TYPE(DocumentCancelLink)
TVX_LINK_TYPE(DocumentOpenInFolderLink)
TVX_LINK_TYPE(DocumentSaveAsLink)

#undef TVX_LINK_TYPE

void PhotoLink::onClick(Qt::MouseButton button) const {
    App::MainWidgetSeam* widget = App::mainWidget();
    if (button != Qt::LeftButton || !photo_ || photo_->date == 0 || !widget) {
        return;
    }
    // Without a peer, the photo's id serves as the unique id of the message it belongs to.
    if (!peer_.isEmpty()) {
        widget->showPhoto(photo_, peer_);
    } else {
        widget->showPhoto(photo_, App::histItemByUniqueId(photo_->id));
    }
}

void VideoOpenLink::onClick(Qt::MouseButton button) const {
    if (button != Qt::LeftButton || !video_ || video_->date == 0) {
        return;
    }
    // Set before the file is looked for, so a click that just starts a download marks the video
    // read too. A voice message is marked when it starts playing.
    MediaItems::setRead(video_);
    const QString path = video_->localFile(true).path;
    if (!path.isEmpty()) {
        openDownloadedFile(path);
        return;
    }
    if (video_->file.status != 1) {
        return;
    }
    const QString target =
        sanitizeRecordFileName(langText(lng_save_video), videoFilter(), QStringLiteral("video"),
                               QStringLiteral(".mp4"), false, kCurrentDirectory);
    // Without a target no request is left behind; otherwise a later download of the same record
    // would open its file unasked.
    if (!target.isEmpty()) {
        openRequestOnArrival(video_->file, video_->id);
        video_->save(target);
    }
}

void VideoSaveLink::onClick(Qt::MouseButton button) const {
    if (button == Qt::LeftButton) {
        save(video_);
    }
}

void VideoSaveLink::save(VideoRecord* video, bool forceSaveAs) {
    if (!video || video->date == 0) {
        return;
    }
    MediaItems::setRead(video);
    const QString existing = video->localFile(true).path;
    // With a copy at "/v/clip.mp4" the proposed name is "clip.mp4"; without one it is the bare
    // ".mp4", and "video" goes separately as the prefix.
    runSave({video->id, &video->file, existing, lng_save_video, videoFilter(),
             existing.isEmpty() ? QStringLiteral(".mp4") : QFileInfo(existing).fileName(), QStringLiteral("video"),
             [video](bool keep) { video->cancel(keep); }, [video](const QString& target) { video->save(target); }},
            forceSaveAs);
}

void VideoCancelLink::onClick(Qt::MouseButton button) const {
    if (button == Qt::LeftButton && video_ && video_->date != 0) {
        video_->cancel(false);
    }
}

void AudioOpenLink::onClick(Qt::MouseButton button) const {
    if (button != Qt::LeftButton || !audio_ || audio_->date == 0) {
        return;
    }
    // Bytes in memory are enough to play, so a voice message without a file is not downloaded
    // again.
    const bool canPlay = !audio_->localFile(true).path.isEmpty() || !audio_->bytes().isEmpty();
    if (canPlay) {
        AudioMsgUid current;
        if (mediaPlayer().currentVoice(&current).playing() && current.audio == audio_) {
            mediaPlayer().pauseResume(AudioTrackVoice);
            return;
        }
        mediaPlayer().play(AudioMsgUid(audio_, audio_->id));
        MediaItems::setRead(audio_);
        return;
    }
    if (audio_->file.status != 1) {
        return;
    }
    const AudioSaveValues values = audioSaveValues(audio_);
    const QString target = sanitizeRecordFileName(langText(lng_save_audio), values.filter, QStringLiteral("audio"),
                                                  values.name, false, kCurrentDirectory);
    if (!target.isEmpty()) {
        openRequestOnArrival(audio_->file, audio_->id);
        audio_->startDownload(target);
    }
}

void AudioSaveLink::onClick(Qt::MouseButton button) const {
    if (button == Qt::LeftButton) {
        save(audio_);
    }
}

void AudioSaveLink::save(AudioRecord* audio, bool forceSaveAs) {
    if (!audio || audio->date == 0) {
        return;
    }
    // Saving does not set a voice message read, unlike saving a video or a document.
    const QString existing = audio->localFile(true).path;
    const AudioSaveValues values = audioSaveValues(audio);
    runSave({audio->id, &audio->file, existing, lng_save_audio, values.filter,
             existing.isEmpty() ? values.name : QFileInfo(existing).fileName(), QStringLiteral("audio"),
             [audio](bool keep) { audio->cancel(keep); },
             [audio](const QString& target) { audio->startDownload(target); }},
            forceSaveAs);
}

void AudioCancelLink::onClick(Qt::MouseButton button) const {
    if (button == Qt::LeftButton && audio_ && audio_->date != 0) {
        audio_->cancel(false);
    }
}

DocumentSaveName documentSaveName(const DocumentRecord* document) {
    const QStringList patterns = MimeTypeInfo(document->mimeType).globPatterns();
    const QString pattern = patterns.isEmpty() ? QString() : patterns.first();
    DocumentSaveName result;
    result.name = document->fileName;
    if (result.name.isEmpty()) {
        // With no file name, a first pattern "*.pdf" gives ".pdf"; a type without patterns gives
        // ".unknown" and leaves the filter empty. A file name that is present is kept, whether or
        // not its suffix fits the type.
        result.name = pattern.isEmpty() ? QStringLiteral(".unknown") : QString(pattern).remove(QLatin1Char('*'));
    }
    if (!pattern.isEmpty()) {
        result.filter = MimeTypeInfo(document->mimeType).filterString() + QStringLiteral(";;") + allFilesFilter();
    }
    return result;
}

void DocumentOpenLink::onClick(Qt::MouseButton button) const {
    if (button == Qt::LeftButton) {
        openDocument(document_);
    }
}

void DocumentOpenLink::openDocument(DocumentRecord* document) {
    if (!document || document->date == 0) {
        return;
    }
    MediaItems::setRead(document);
    const bool music = playsAsMusic(document);
    const QString path = document->localFile(true).path;
    if (path.isEmpty()) {
        // A song whose bytes are in memory plays without a file; other documents need one even
        // when their bytes are here.
        if (!document->data.isEmpty() && music) {
            playSong(document);
            return;
        }
        // -1 is what a failed download leaves, so a click on a failed document tries again.
        if (document->file.status != 1 && document->file.status != -1) {
            return;
        }
        const DocumentSaveName saveName = documentSaveName(document);
        const QString target = sanitizeRecordFileName(langText(lng_save_file), saveName.filter,
                                                      QStringLiteral("doc"), saveName.name, false, kCurrentDirectory);
        if (!target.isEmpty()) {
            openRequestOnArrival(document->file, document->id);
            document->save(target);
        }
        return;
    }
    if (music) {
        playSong(document);
        return;
    }
    // The size comes first, so the image reader never touches a huge file. When toggledInline
    // returns true the click is spent on the message, and the file is not opened as well.
    if (document->localFile(false).size >= kLargestPictureTry || !toggledInline(document, path)) {
        openDownloadedFile(path);
    }
}

void DocumentSaveLink::onClick(Qt::MouseButton button) const {
    if (button == Qt::LeftButton) {
        save(document_);
    }
}

void DocumentSaveLink::save(DocumentRecord* document, bool forceSaveAs) {
    if (!document || document->date == 0) {
        return;
    }
    MediaItems::setRead(document);
    const QString existing = document->localFile(true).path;
    // The name comes from the document even when a local copy exists; that copy then decides just
    // the proposed folder.
    const DocumentSaveName saveName = documentSaveName(document);
    runSave({document->id, &document->file, existing, lng_save_file, saveName.filter, saveName.name,
             QStringLiteral("doc"), [document](bool keep) { document->cancel(keep); },
             [document](const QString& target) { document->save(target); }},
            forceSaveAs);
}

void DocumentCancelLink::onClick(Qt::MouseButton button) const {
    if (button == Qt::LeftButton && document_ && document_->date != 0) {
        document_->cancel(false);
    }
}

void DocumentOpenInFolderLink::onClick(Qt::MouseButton button) const {
    if (button == Qt::LeftButton && document_ && document_->date != 0) {
        // Looked up at the click, not when the link was made; without a local copy nothing is
        // shown.
        const QString path = document_->localFile(true).path;
        if (!path.isEmpty()) {
            mediaShell().showInFolder(path);
        }
    }
}

void DocumentSaveAsLink::onClick(Qt::MouseButton button) const {
    if (button == Qt::LeftButton && document_ && document_->date != 0) {
        DocumentSaveLink::save(document_, true);
    }
}
