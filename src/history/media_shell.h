#pragma once

#include "voip/audio_keys.h"

#include <QString>
#include <QUrl>

#include <functional>

// What the media links ask of the desktop and of the audio player. The
// process ones call the platform layer and the one player; tests put their
// own in to see what a click would have done. GUI thread.

class MediaShell {
public:
    virtual ~MediaShell() = default;
    // Opens the file with its default program, or lets the user choose one.
    virtual void openFile(const QString& path, bool openWith) = 0;
    virtual void showInFolder(const QString& path) = 0;
    // The menu of programs for the file at that screen point; false when
    // none could be shown.
    virtual bool showOpenWithMenu(int x, int y, const QString& path) = 0;
    // The folder downloads go to by default.
    virtual QString downloadPath() = 0;
    // The save dialog; false when cancelled.
    virtual bool askSaveFileName(QString& file, const QString& caption, const QString& filter,
                                 const QString& proposedPath) = 0;
    // A shared web page: the main widget's browser, or the system's while
    // there is no main widget.
    virtual void openSharedLink(const QUrl& address) = 0;
    // A confirmation box in the window's layer; confirmed runs on its OK.
    virtual void confirm(const QString& text, const std::function<void()>& confirmed) = 0;
};

class MediaPlayer {
public:
    // Where the current track of a kind is.
    struct Track {
        qint32 state = AudioPlayerStopped;
        qint64 position = 0;  // samples
        qint32 frequency = 0;
        // Neither stopped nor fading to a stop: a click pauses or resumes.
        bool playing() const { return !isStoppedState(state) && state != AudioPlayerFinishing; }
        // Starting, playing or resuming: its row offers to pause.
        bool sounding() const;
        // The played position as a duration text (at 48000 Hz when the
        // player knows no frequency).
        QString positionText() const;
    };

    virtual ~MediaPlayer() = default;
    // False before audio started: nothing plays.
    virtual bool exists() const = 0;
    // The current track of the kind and where it is, read under the
    // player's lock.
    virtual Track currentVoice(AudioMsgUid* voice) = 0;
    virtual Track currentSong(SongMsgUid* song) = 0;
    virtual void play(const AudioMsgUid& voice) = 0;
    virtual void play(const SongMsgUid& song) = 0;
    virtual void pauseResume(AudioTrackKind kind) = 0;
    // The track that stopped at its start (state 4) for the media to be
    // opened is taken as stopped.
    virtual void clearStoppedAtStart(const AudioMsgUid& voice) { (void)voice; }
    virtual void clearStoppedAtStart(const SongMsgUid& song) { (void)song; }
};

MediaShell& mediaShell();
MediaPlayer& mediaPlayer();
// Null puts the process ones back.
void setMediaShell(MediaShell* shell);
void setMediaPlayer(MediaPlayer* player);
