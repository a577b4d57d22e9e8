#pragma once

#include "voip/audio_keys.h"
#include "voip/audio_shared.h"

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <type_traits>

class AudioPlayerFader;
class AudioPlayerLoaders;

// One track slot. Positions and lengths are sample counts at `frequency`.
struct AudioPlayerTrackData {
    QString file;
    QByteArray data;
    qint64 position = 0;
    qint64 duration = 0;
    qint32 frequency = 48000;
    // Samples of the media before the first buffer still queued on the
    // source, and samples not loaded yet.
    qint64 skipStart = 0;
    qint64 skipEnd = 0;
    bool loading = false;
    qint64 fadeStartPosition = 0;
    qint32 state = AudioPlayerStopped;
    ALuint source = 0;
    int nextBuffer = 0;
    ALuint buffers[3] = {0, 0, 0};
    qint64 samplesCount[3] = {0, 0, 0};

    void setStoppedOnError() {
        state = AudioPlayerStoppedOnError;
        position = 0;
    }
    // Stops the source and deletes it and its buffers.
    void release();
};

template <typename Key>
struct AudioPlayerTrack : AudioPlayerTrackData {
    Key uid;
};

// The one player of voice messages and songs, four slots of each with one
// current slot per kind. The GUI thread calls its operations; the fader
// and the loaders work on two threads of their own and reach the slots
// under playerMutex(). The operations take the mutex themselves except
// where said.
class AudioPlayer : public QObject {
    Q_OBJECT

public:
    static constexpr int kTracksCount = 4;

    AudioPlayer();
    ~AudioPlayer() override;

    void play(const AudioMsgUid& audio, qint64 position = 0);
    void play(const SongMsgUid& song, qint64 position = 0);
    void pauseResume(AudioTrackKind kind);
    // With playerMutex() held. True only when a paused track is now
    // Stopped at position 0; the flag tells that a fade-out started.
    bool fadedStop(AudioTrackKind kind, bool* fadeStarted = nullptr);
    void stopAndClear();

    void currentState(AudioMsgUid* audio, qint32* state = nullptr, qint64* position = nullptr,
                      qint64* duration = nullptr, qint32* frequency = nullptr);
    void currentState(SongMsgUid* song, qint32* state = nullptr, qint64* position = nullptr,
                      qint64* duration = nullptr, qint32* frequency = nullptr);
    void clearStoppedAtStart(const AudioMsgUid& audio);
    void clearStoppedAtStart(const SongMsgUid& song);

    // Both with playerMutex() held.
    bool updatePlayPosition(AudioTrackKind kind);
    bool checkCurrentALError(AudioTrackKind kind);

    AudioPlayerFader* fader() const { return fader_; }
    AudioPlayerLoaders* loaders() const { return loaders_; }

    // The slots of a kind and its current index; with playerMutex() held.
    template <typename Key>
    AudioPlayerTrack<Key>* tracks() {
        if constexpr (std::is_same_v<Key, AudioMsgUid>) {
            return voices_;
        } else {
            return songs_;
        }
    }
    template <typename Key>
    int& current() {
        if constexpr (std::is_same_v<Key, AudioMsgUid>) {
            return currentVoice_;
        } else {
            return currentSong_;
        }
    }
    template <typename Key>
    AudioPlayerTrack<Key>& currentTrack() {
        return tracks<Key>()[current<Key>()];
    }

signals:
    void updated(const AudioMsgUid& audio);
    void updated(const SongMsgUid& song);
    void stopped(const AudioMsgUid& audio);
    void stopped(const SongMsgUid& song);
    void stoppedOnError(const AudioMsgUid& audio);
    void stoppedOnError(const SongMsgUid& song);

    void loaderOnStart(const AudioMsgUid& audio, qint64 position);
    void loaderOnStart(const SongMsgUid& song, qint64 position);
    void loaderOnCancel(const AudioMsgUid& audio);
    void loaderOnCancel(const SongMsgUid& song);

    void faderOnTimer();
    void suppressSong();
    void unsuppressSong();
    void suppressAll();
    void songVolumeChanged();

public slots:
    void onError(const AudioMsgUid& audio);
    void onError(const SongMsgUid& song);
    void onStopped(const AudioMsgUid& audio);
    void onStopped(const SongMsgUid& song);

private:
    template <typename Key>
    void playKey(const Key& key, qint64 position);
    template <typename Key>
    bool fadedStopKind(bool* fadeStarted);
    template <typename Key>
    void pauseResumeKind();
    template <typename Key>
    void resumeKind(AudioPlayerTrack<Key>& track);
    template <typename Key>
    void currentStateKind(Key* key, qint32* state, qint64* position, qint64* duration, qint32* frequency);
    template <typename Key>
    void clearStoppedAtStartKind(const Key& key);
    template <typename Key>
    bool updatePlayPositionKind();
    template <typename Key>
    bool checkCurrentALErrorKind();

    int currentVoice_ = 0;
    AudioPlayerTrack<AudioMsgUid> voices_[kTracksCount];
    int currentSong_ = 0;
    AudioPlayerTrack<SongMsgUid> songs_[kTracksCount];

    QThread faderThread_;
    QThread loadersThread_;
    AudioPlayerFader* fader_ = nullptr;
    AudioPlayerLoaders* loaders_ = nullptr;
};

// What the player needs of the chat view: a song without a file or
// content is opened as its link would open it, and its download started.
// Unset, such a song stays Stopped. GUI thread.
struct AudioPlayerHooks {
    std::function<void(DocumentRecord*)> openSong;
};
AudioPlayerHooks& audioPlayerHooks();
