// The main widget's share of media downloads and playback: a failed
// download asks what to do next, a received medium the user plays or opens
// counts as read with one read receipt, and a voice message or song the
// player stopped at its start to be opened is saved (from memory when it has
// no file yet) and opened.
#include "window/main_widget.h"

#include "app/message_item_registry.h"
#include "boxes/confirm_box.h"
#include "core/logs.h"
#include "history/file_opening.h"
#include "history/file_targets.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/media_items.h"
#include "history/media_shell.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "storage/localfilekeys.h"
#include "voip/audio_player.h"
#include "window/kwindow.h"
#include "window/main_audio.h"
#include "xmpp/store/messagestore.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>

namespace {

const QString kNoFolderOfItsOwn = QStringLiteral(".");

QString allFilesFilter() {
    return QStringLiteral("All files (*.*)");
}

// The file the bytes were written to in full, empty when none was chosen or
// the write fell short (nothing is kept of it then). The user may have
// chosen a file to replace: it stays as it was until the new one is whole.
QString writeChosenFile(const QString& target, const QByteArray& data) {
    if (target.isEmpty()) {
        return QString();
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        LOG_WARNING(QStringLiteral("the file could not be written whole: %1").arg(file.errorString()));
        return QString();
    }
    return target;
}

QString savedVoice(AudioRecord* audio) {
    const bool mp3 = audio->mimeType == QLatin1String("audio/mp3");
    const QString filter = (mp3 ? QStringLiteral("MP3 Audio (*.mp3);;") : QStringLiteral("OGG Opus Audio (*.ogg);;")) +
                           allFilesFilter();
    const QString target = sanitizeRecordFileName(langText(lng_save_audio), filter, QStringLiteral("audio"),
                                                  mp3 ? QStringLiteral(".mp3") : QStringLiteral(".ogg"), false,
                                                  kNoFolderOfItsOwn);
    // None chosen, or the chat data and the record went while the user chose.
    return target.isEmpty() ? QString() : writeChosenFile(target, audio->data);
}

QString savedDocument(DocumentRecord* document) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(document->mimeType);
    const QStringList patterns = type.isValid() ? type.globPatterns() : QStringList();
    const QString filter = patterns.isEmpty() ? allFilesFilter() : type.filterString() + QStringLiteral(";;") + allFilesFilter();
    QString name = document->fileName;
    if (name.isEmpty()) {
        name = patterns.isEmpty() ? QStringLiteral(".unknown") : QString(patterns.first()).remove(QLatin1Char('*'));
    }
    const QString target = sanitizeRecordFileName(langText(lng_save_file), filter, QStringLiteral("doc"), name,
                                                  false, kNoFolderOfItsOwn);
    return target.isEmpty() ? QString() : writeChosenFile(target, document->data);
}

// The saved file becomes the record's copy, remembered for the message.
void rememberSavedFile(RecordFile& record, const QString& messageId, const QString& path) {
    record.location = LocalFileRecord::fromPath(path);
    Local::setLocalFilePath(messageId, record.location);
}

// A track the player stopped at its start is to be opened: its file, saved
// from memory first when it has none.
template <typename Record>
void openTrackFile(Record* record, const QString& messageId, QString (*saveFromMemory)(Record*)) {
    QString file = record->localFile(false).path;
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        file = record->localFile(true).path;
    }
    if (file.isEmpty() && !record->data.isEmpty()) {
        // The user is asked where to save it; an empty answer may also mean
        // the record went meanwhile, so it is touched only after a save.
        file = saveFromMemory(record);
        if (!file.isEmpty()) {
            rememberSavedFile(record->file, messageId, file);
        }
    }
    if (!file.isEmpty()) {
        openDownloadedFile(file);
    }
}

}  // namespace

void MainWidget::connectPlayer() {
    auto* player = qobject_cast<AudioPlayer*>(mainAudio().player());
    if (!player) {
        return;
    }
    // A track's end and its failure to start come only as stopped.
    connect(player, qOverload<const AudioMsgUid&>(&AudioPlayer::updated), this, &MainWidget::audioPlayProgress);
    connect(player, qOverload<const AudioMsgUid&>(&AudioPlayer::stopped), this, &MainWidget::audioPlayProgress);
    connect(player, qOverload<const SongMsgUid&>(&AudioPlayer::updated), this, &MainWidget::songPlayProgress);
    connect(player, qOverload<const SongMsgUid&>(&AudioPlayer::stopped), this, &MainWidget::songPlayProgress);
}

void MainWidget::mediaDownloadFailed(bool started, const std::function<void()>& retry) {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!window) {
        return;
    }
    ConfirmBox* box = nullptr;
    if (!started) {
        // It could not even start: the download folder is the likely cause.
        box = new ConfirmBox(langText(lng_download_path_failed), langText(lng_download_path_settings));
        connect(box, &ConfirmBox::confirmed, window, &KWindow::showSettings);
    } else {
        box = new ConfirmBox(langText(lng_download_finish_failed));
        connect(box, &ConfirmBox::confirmed, this, [this, retry] {
            closeLayerAndViewer();
            if (retry) {
                retry();
            }
        });
    }
    window->showLayer(box);
}

void MainWidget::confirmAction(const QString& text, const std::function<void()>& confirmed) {
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->showLayer(
            new ConfirmBox(text, QString(), baseBoxButton, QString(), baseBoxCancelButton, confirmed));
    }
}

void MainWidget::setMediaRead(const QList<App::MessageItem*>& items) {
    for (App::MessageItem* shown : items) {
        auto* item = dynamic_cast<HistoryItem*>(shown);
        Xmpp::Message* message = item ? item->message() : nullptr;
        if (!message || message->dir() != Xmpp::Message::Recv || message->mediaIsRead()) {
            continue;
        }
        item->setMediaRead();
        sendMediaReadReceipt(message->with(), message->uniqueId());
    }
}

void MainWidget::audioPlayProgress(const AudioMsgUid& voice) {
    AudioMsgUid current;
    MediaPlayer& player = mediaPlayer();
    const qint32 state = player.exists() ? player.currentVoice(&current).state : qint32(AudioPlayerStopped);
    if (voice.audio && current == voice && state == AudioPlayerStoppedAtStart) {
        player.clearStoppedAtStart(voice);
        openTrackFile(voice.audio, voice.msgId, &savedVoice);
    }
    Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(voice.msgId);
    if (!message) {
        return;
    }
    if (App::MessageItem* item = App::histItemByUniqueId(message->uniqueId())) {
        repaintHistoryItem(message->with(), item);
    }
    emit updateMsgAudioPlayStatus(message->with(), message->uniqueId());
}

void MainWidget::songPlayProgress(const SongMsgUid& song) {
    SongMsgUid current;
    MediaPlayer& player = mediaPlayer();
    const qint32 state = player.exists() ? player.currentSong(&current).state : qint32(AudioPlayerStopped);
    if (song.song && current == song && state == AudioPlayerStoppedAtStart) {
        player.clearStoppedAtStart(song);
        openTrackFile(song.song, song.msgId, &savedDocument);
    }
    if (song.song) {
        MediaItems::repaint(song.song);
    }
}

void MainWidget::documentPlayProgress(DocumentRecord* song, const QString& messageId) {
    songPlayProgress(SongMsgUid(song, messageId));
}
