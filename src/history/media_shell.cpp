/*
 * Carries the requests of the media code to the platform layer, the main widget and the audio
 * player. mediaShell() and mediaPlayer() return the installed replacement if there is one and
 * otherwise a default object made on first use. The default player checks audioPlayer in each
 * call, so before audio has started its actions do nothing and its queries report a stopped track
 * at position 0.
 */
#include "history/media_shell.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "platform/download_path.h"
#include "platform/open_with_menu.h"
#include "platform/shell_open.h"
#include "gui/file_dialog.h"
#include "history/media_texts.h"
#include "lang/langtext.h"
#include "voip/audio_player.h"
#include "voip/audio_shared.h"

#include <QApplication>
#include <QDesktopServices>

namespace {

class DesktopShell final : public MediaShell {
public:
    void openFile(const QString& path, bool openWith) override { psOpenFile(path, openWith); }
    void showInFolder(const QString& path) override { psShowInFolder(path); }
    bool showOpenWithMenu(int x, int y, const QString& path) override {
        return psShowOpenWithMenu(x, y, path, QApplication::activeWindow(), langText(lng_wnd_choose_program_menu));
    }
    QString downloadPath() override { return psDownloadPath(); }
    bool askSaveFileName(QString& file, const QString& caption, const QString& filter,
                         const QString& proposedPath) override {
        // The leading :: picks the global function. Without it the name would find this very
        // method, which would call itself without end.
        return ::askSaveFileName(file, caption, filter, proposedPath);
    }
    void openSharedLink(const QUrl& address) override {
        if (App::MainWidgetSeam* widget = App::mainWidget()) {
            // The address is passed on percent-encoded, so spaces and non-Latin letters arrive as
            // escapes.
            widget->openSharedLink(address.toString(QUrl::FullyEncoded));
        } else {
            QDesktopServices::openUrl(address);
        }
    }
    void confirm(const QString& text, const std::function<void()>& confirmed) override {
        // Without a main widget no box appears and confirmed is not run, so a caller can't count
        // on being called back.
        if (App::MainWidgetSeam* widget = App::mainWidget()) {
            widget->confirmAction(text, confirmed);
        }
    }
};

class ProcessPlayer final : public MediaPlayer {
public:
    bool exists() const override { return audioPlayer != nullptr; }
    Track currentVoice(AudioMsgUid* voice) override {
        // A fresh Track is already the answer for a missing player, with voice left untouched.
        Track track;
        if (audioPlayer) {
            audioPlayer->currentState(voice, &track.state, &track.position, nullptr, &track.frequency);
        }
        return track;
    }
    Track currentSong(SongMsgUid* song) override {
        Track track;
        if (audioPlayer) {
            audioPlayer->currentState(song, &track.state, &track.position, nullptr, &track.frequency);
        }
        return track;
    }
    void play(const AudioMsgUid& voice) override {
        if (audioPlayer) {
            audioPlayer->play(voice);
        }
    }
    void play(const SongMsgUid& song) override {
        if (audioPlayer) {
            audioPlayer->play(song);
        }
    }
    void pauseResume(AudioTrackKind kind) override {
        if (audioPlayer) {
            audioPlayer->pauseResume(kind);
        }
    }
    void clearStoppedAtStart(const AudioMsgUid& voice) override {
        if (audioPlayer) {
            audioPlayer->clearStoppedAtStart(voice);
        }
    }
    void clearStoppedAtStart(const SongMsgUid& song) override {
        if (audioPlayer) {
            audioPlayer->clearStoppedAtStart(song);
        }
    }
};

MediaShell* installedShell = nullptr;
MediaPlayer* installedPlayer = nullptr;

}  // namespace

bool MediaPlayer::Track::sounding() const {
    return state == AudioPlayerStarting || state == AudioPlayerPlaying || state == AudioPlayerResuming;
}

QString MediaPlayer::Track::positionText() const {
    // Whole seconds, with the rest cut: 95999 samples at 48000 Hz give "00:01". The test on
    // frequency also keeps the division from being one by zero.
    return formatDurationText(position / (frequency > 0 ? frequency : 48000));
}

MediaShell& mediaShell() {
    static DesktopShell desktop;
    // The pointer is read on each call, so a replacement takes effect with the next one; a
    // reference kept from before still names the old object.
    return installedShell ? *installedShell : desktop;
}

MediaPlayer& mediaPlayer() {
    static ProcessPlayer process;
    return installedPlayer ? *installedPlayer : process;
}

void setMediaShell(MediaShell* shell) {
    // Only the pointer is kept. The caller owns the object and has to put null or another one here
    // before destroying it.
    installedShell = shell;
}

void setMediaPlayer(MediaPlayer* player) {
    installedPlayer = player;
}
