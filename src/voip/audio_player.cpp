/*
 * Holds the voice and song slots and turns calls to play, pause, resume and stop into state
 * changes that two worker threads carry out. A call changes the current slot under playerMutex()
 * and signals the loaders to fetch data or the fader to act on the new state. Ends and errors come
 * back from the workers as signals and are passed on to listeners. Voices and songs have separate
 * slots and current indexes, so on a switch the old track can fade out in its slot while the new
 * one loads in another.
 */
#include "voip/audio_player.h"

#include "history/records/media_records.h"
#include "voip/audio_fader.h"
#include "voip/audio_loaders.h"

#include <QMutexLocker>

namespace {

template <typename Key>
constexpr bool isVoice = std::is_same_v<Key, AudioMsgUid>;

template <typename Key>
double resumeGain() {
    if constexpr (isVoice<Key>) {
        return suppressAllGain;
    } else {
        return songVolume() * suppressSongGain;
    }
}

}  // namespace

// Handles are zeroed as they are deleted, so a second call does nothing. It needs a current OpenAL
// context, so it has to run before audioFinish() destroys that.
void AudioPlayerTrackData::release() {
    if (source) {
        alSourceStop(source);
    }
    if (buffers[0]) {
        alDeleteBuffers(3, buffers);
        for (int i = 0; i < 3; ++i) {
            buffers[i] = 0;
            samplesCount[i] = 0;
        }
    }
    if (source) {
        alDeleteSources(1, &source);
        source = 0;
    }
}

AudioPlayerHooks& audioPlayerHooks() {
    static AudioPlayerHooks hooks;
    return hooks;
}

// The fader and loaders live on their own threads, so signals between them and the player are
// queued: emitting one with playerMutex() held returns at once, and the slot runs later on the
// receiver's thread.
AudioPlayer::AudioPlayer()
    : fader_(new AudioPlayerFader(&faderThread_)), loaders_(new AudioPlayerLoaders(&loadersThread_)) {
    connect(this, &AudioPlayer::faderOnTimer, fader_, &AudioPlayerFader::onTimer);
    connect(this, &AudioPlayer::suppressSong, fader_, &AudioPlayerFader::onSuppressSong);
    connect(this, &AudioPlayer::unsuppressSong, fader_, &AudioPlayerFader::onUnsuppressSong);
    connect(this, &AudioPlayer::suppressAll, fader_, &AudioPlayerFader::onSuppressAll);
    connect(this, &AudioPlayer::songVolumeChanged, fader_, &AudioPlayerFader::onSongVolumeChanged);
    connect(&faderThread_, &QThread::started, fader_, &AudioPlayerFader::onInit);
    connect(&loadersThread_, &QThread::started, loaders_, &AudioPlayerLoaders::onInit);
    connect(&faderThread_, &QThread::finished, fader_, &QObject::deleteLater);
    connect(&loadersThread_, &QThread::finished, loaders_, &QObject::deleteLater);
    connect(loaders_, &AudioPlayerLoaders::needToCheck, fader_, &AudioPlayerFader::onTimer);

    using VoiceKey = const AudioMsgUid&;
    using SongKey = const SongMsgUid&;
    using VoiceStart = void (AudioPlayer::*)(VoiceKey, qint64);
    using SongStart = void (AudioPlayer::*)(SongKey, qint64);
    connect(this, static_cast<VoiceStart>(&AudioPlayer::loaderOnStart), loaders_,
            static_cast<void (AudioPlayerLoaders::*)(VoiceKey, qint64)>(&AudioPlayerLoaders::onStart));
    connect(this, static_cast<SongStart>(&AudioPlayer::loaderOnStart), loaders_,
            static_cast<void (AudioPlayerLoaders::*)(SongKey, qint64)>(&AudioPlayerLoaders::onStart));
    connect(this, qOverload<VoiceKey>(&AudioPlayer::loaderOnCancel), loaders_,
            qOverload<VoiceKey>(&AudioPlayerLoaders::onCancel));
    connect(this, qOverload<SongKey>(&AudioPlayer::loaderOnCancel), loaders_,
            qOverload<SongKey>(&AudioPlayerLoaders::onCancel));
    connect(loaders_, qOverload<VoiceKey>(&AudioPlayerLoaders::error), this, qOverload<VoiceKey>(&AudioPlayer::onError));
    connect(loaders_, qOverload<SongKey>(&AudioPlayerLoaders::error), this, qOverload<SongKey>(&AudioPlayer::onError));
    connect(fader_, qOverload<VoiceKey>(&AudioPlayerFader::error), this, qOverload<VoiceKey>(&AudioPlayer::onError));
    connect(fader_, qOverload<SongKey>(&AudioPlayerFader::error), this, qOverload<SongKey>(&AudioPlayer::onError));
    connect(fader_, qOverload<VoiceKey>(&AudioPlayerFader::needToPreload), loaders_,
            qOverload<VoiceKey>(&AudioPlayerLoaders::onLoad));
    connect(fader_, qOverload<SongKey>(&AudioPlayerFader::needToPreload), loaders_,
            qOverload<SongKey>(&AudioPlayerLoaders::onLoad));
    connect(fader_, qOverload<VoiceKey>(&AudioPlayerFader::playPositionUpdated), this,
            qOverload<VoiceKey>(&AudioPlayer::updated));
    connect(fader_, qOverload<SongKey>(&AudioPlayerFader::playPositionUpdated), this,
            qOverload<SongKey>(&AudioPlayer::updated));
    connect(fader_, qOverload<VoiceKey>(&AudioPlayerFader::audioStopped), this,
            qOverload<VoiceKey>(&AudioPlayer::onStopped));
    connect(fader_, qOverload<SongKey>(&AudioPlayerFader::audioStopped), this,
            qOverload<SongKey>(&AudioPlayer::onStopped));
    // Queued although both ends are this object: stoppedOnError is emitted in places with
    // playerMutex() held, and the delay lets listeners of stopped run after it is released.
    connect(this, qOverload<VoiceKey>(&AudioPlayer::stoppedOnError), this, qOverload<VoiceKey>(&AudioPlayer::stopped),
            Qt::QueuedConnection);
    connect(this, qOverload<SongKey>(&AudioPlayer::stoppedOnError), this, qOverload<SongKey>(&AudioPlayer::stopped),
            Qt::QueuedConnection);

    // Started last, because a started signal sent before the connections exist would not reach
    // onInit().
    loadersThread_.start();
    faderThread_.start();
}

AudioPlayer::~AudioPlayer() {
    {
        // Clearing the pointer under the lock makes loader steps that take the lock afterwards
        // give up instead of using the slots.
        QMutexLocker lock(&playerMutex());
        if (audioPlayer == this) {
            audioPlayer = nullptr;
        }
    }
    for (auto& track : voices_) {
        track.release();
    }
    for (auto& track : songs_) {
        track.release();
    }
    // The lock must be free here: a load in progress takes it before its slot can return, so
    // waiting while holding it would never end.
    faderThread_.quit();
    faderThread_.wait();
    loadersThread_.quit();
    loadersThread_.wait();
}

void AudioPlayer::play(const AudioMsgUid& audio, qint64 position) {
    playKey(audio, position);
}

void AudioPlayer::play(const SongMsgUid& song, qint64 position) {
    playKey(song, position);
}

template <typename Key>
void AudioPlayer::playKey(const Key& key, qint64 position) {
    Key stoppedKey;
    DocumentRecord* songToOpen = nullptr;
    {
        QMutexLocker lock(&playerMutex());
        AudioPlayerTrack<Key>* slot = &currentTrack<Key>();
        bool fadeStarted = false;
        if (slot->uid != key) {
            // True only for a paused track, which stops at once with no fade to announce it, so
            // its key is remembered and reported after the lock is released.
            if (fadedStopKind<Key>(&fadeStarted)) {
                stoppedKey = slot->uid;
            }
            if (!slot->uid.isNull()) {
                emit loaderOnCancel(slot->uid);
                emit faderOnTimer();
            }
            int found = -1;
            for (int i = 0; i < kTracksCount; ++i) {
                if (tracks<Key>()[i].uid == key) {
                    found = i;
                    break;
                }
            }
            // A slot that already has this key is reused, so the key is not held twice. Otherwise
            // the index moves on and wraps, with four slots from 3 to 0, and the track found there
            // is replaced.
            current<Key>() = found >= 0 ? found : (current<Key>() + 1) % kTracksCount;
            slot = &currentTrack<Key>();
        }
        slot->uid = key;
        // Fetched on each play, as the record may have gained a file or bytes since the last one.
        // A null record gives neither and takes the branch for nothing to play.
        if constexpr (isVoice<Key>) {
            slot->file = key.audio ? key.audio->localFile(true).path : QString();
            slot->data = key.audio ? key.audio->bytes() : QByteArray();
        } else {
            slot->file = key.song ? key.song->localFile(true).path : QString();
            slot->data = key.song ? key.song->data : QByteArray();
        }
        if (slot->file.isEmpty() && slot->data.isEmpty()) {
            slot->position = 0;
            if constexpr (isVoice<Key>) {
                slot->state = AudioPlayerStoppedOnError;
                emit stoppedOnError(key);
                emit unsuppressSong();
            } else {
                slot->state = AudioPlayerStopped;
                songToOpen = key.song;
            }
        } else {
            slot->loading = true;
            // Starting is chosen only when the old track began to fade out. If that one was paused
            // or stopped, or the same key is played again, the state is Playing straight away.
            slot->state = fadeStarted ? AudioPlayerStarting : AudioPlayerPlaying;
            emit loaderOnStart(key, position);
            if constexpr (isVoice<Key>) {
                emit suppressSong();
            }
        }
    }
    if (!stoppedKey.isNull()) {
        emit updated(stoppedKey);
    }
    // Opening the document may call the player again, so it runs outside
    // the lock.
    if (songToOpen && audioPlayerHooks().openSong) {
        audioPlayerHooks().openSong(songToOpen);
    }
}

bool AudioPlayer::fadedStop(AudioTrackKind kind, bool* fadeStarted) {
    switch (kind) {
    case AudioTrackVoice:
        return fadedStopKind<AudioMsgUid>(fadeStarted);
    case AudioTrackSong:
        return fadedStopKind<SongMsgUid>(fadeStarted);
    }
    return false;
}

// Returns true when a paused track was stopped on the spot, false when the track fades out or was
// not active. fadeStarted may be null; it is set for a fade and not reset otherwise, so the caller
// initialises it. Expects playerMutex() to be held.
template <typename Key>
bool AudioPlayer::fadedStopKind(bool* fadeStarted) {
    AudioPlayerTrack<Key>& current = currentTrack<Key>();
    switch (current.state) {
    case AudioPlayerStarting:
    case AudioPlayerPlaying:
    case AudioPlayerResuming:
        // Set before the position is read: if OpenAL fails there, the error state must be the one
        // that remains.
        current.state = AudioPlayerFinishing;
        updatePlayPositionKind<Key>();
        if (fadeStarted) {
            *fadeStarted = true;
        }
        return false;
    case AudioPlayerPausing:
        // The pause fade is already running, so only its outcome changes and fadeStartPosition
        // stays as that fade set it.
        current.state = AudioPlayerFinishing;
        if (fadeStarted) {
            *fadeStarted = true;
        }
        return false;
    case AudioPlayerPaused:
    case AudioPlayerPausedAtEnd:
        current.state = AudioPlayerStopped;
        current.position = 0;
        return true;
    default:
        return false;
    }
}

void AudioPlayer::stopAndClear() {
    AudioMsgUid voice;
    SongMsgUid song;
    {
        QMutexLocker lock(&playerMutex());
        fadedStopKind<AudioMsgUid>(nullptr);
        fadedStopKind<SongMsgUid>(nullptr);
        // Copied under the lock so that the signals can go out after it is released; a listener
        // that asks currentState() takes the same lock.
        voice = currentTrack<AudioMsgUid>().uid;
        song = currentTrack<SongMsgUid>().uid;
    }
    if (!voice.isNull()) {
        emit updated(voice);
    }
    if (!song.isNull()) {
        emit updated(song);
    }
}

void AudioPlayer::pauseResume(AudioTrackKind kind) {
    QMutexLocker lock(&playerMutex());
    switch (kind) {
    case AudioTrackVoice:
        pauseResumeKind<AudioMsgUid>();
        break;
    case AudioTrackSong:
        pauseResumeKind<SongMsgUid>();
        break;
    }
}

// One call toggles: a sounding track starts to pause, a paused or pausing one resumes, and one
// fading to a stop is turned into a pause. In the stopped states only the fader is woken. Expects
// playerMutex() to be held.
template <typename Key>
void AudioPlayer::pauseResumeKind() {
    AudioPlayerTrack<Key>& current = currentTrack<Key>();
    switch (current.state) {
    case AudioPlayerStarting:
    case AudioPlayerPlaying:
    case AudioPlayerResuming:
        current.state = AudioPlayerPausing;
        updatePlayPositionKind<Key>();
        if constexpr (isVoice<Key>) {
            emit unsuppressSong();
        }
        emit faderOnTimer();
        break;
    case AudioPlayerFinishing:
        current.state = AudioPlayerPausing;
        emit faderOnTimer();
        break;
    case AudioPlayerPaused:
        updatePlayPositionKind<Key>();
        resumeKind(current);
        break;
    case AudioPlayerPausedAtEnd:
        if (current.source) {
            // The offset counts from the first queued block, not from the start of the media:
            // position 150000 with skipStart 100000 gives 50000. A source that has played out no
            // longer keeps its place, so it is set again; a position before the queue is clamped
            // to 0.
            alSourcei(current.source, AL_SAMPLE_OFFSET, ALint(qMax(current.position - current.skipStart, qint64(0))));
            if (!checkCurrentALErrorKind<Key>()) {
                return;
            }
        }
        resumeKind(current);
        break;
    case AudioPlayerPausing:
        resumeKind(current);
        break;
    default:
        emit faderOnTimer();
        break;
    }
}

template <typename Key>
void AudioPlayer::resumeKind(AudioPlayerTrack<Key>& current) {
    current.state = AudioPlayerResuming;
    ALint state = AL_INITIAL;
    alGetSourcei(current.source, AL_SOURCE_STATE, &state);
    if (!checkCurrentALErrorKind<Key>()) {
        return;
    }
    // While pausing, the source still plays and only the state has to change; alSourcePlay on a
    // playing source would send it back to the start of its queue.
    if (state != AL_PLAYING) {
        fader_->resumeDevice();
        alSourcef(current.source, AL_GAIN, ALfloat(resumeGain<Key>()));
        if (!checkCurrentALErrorKind<Key>()) {
            return;
        }
        alSourcePlay(current.source);
        if (!checkCurrentALErrorKind<Key>()) {
            return;
        }
    }
    if constexpr (isVoice<Key>) {
        emit suppressSong();
    }
    emit faderOnTimer();
}

void AudioPlayer::currentState(AudioMsgUid* audio, qint32* state, qint64* position, qint64* duration,
                               qint32* frequency) {
    currentStateKind(audio, state, position, duration, frequency);
}

void AudioPlayer::currentState(SongMsgUid* song, qint32* state, qint64* position, qint64* duration,
                               qint32* frequency) {
    currentStateKind(song, state, position, duration, frequency);
}

// The values are copied under one lock and so belong to the same moment. Any of the pointers may
// be null. Position and duration are in samples: 96000 at a frequency of 48000 is 2 seconds.
template <typename Key>
void AudioPlayer::currentStateKind(Key* key, qint32* state, qint64* position, qint64* duration, qint32* frequency) {
    QMutexLocker lock(&playerMutex());
    const AudioPlayerTrack<Key>& current = currentTrack<Key>();
    if (key) {
        *key = current.uid;
    }
    if (state) {
        *state = current.state;
    }
    if (position) {
        *position = current.position;
    }
    if (duration) {
        *duration = current.duration;
    }
    if (frequency) {
        *frequency = current.frequency;
    }
}

void AudioPlayer::clearStoppedAtStart(const AudioMsgUid& audio) {
    clearStoppedAtStartKind(audio);
}

void AudioPlayer::clearStoppedAtStart(const SongMsgUid& song) {
    clearStoppedAtStartKind(song);
}

// Acts only if the key is still current and still marked as failed at the start, so a late call
// cannot reset a track that has replaced it or has been started again.
template <typename Key>
void AudioPlayer::clearStoppedAtStartKind(const Key& key) {
    QMutexLocker lock(&playerMutex());
    AudioPlayerTrack<Key>& current = currentTrack<Key>();
    if (current.uid == key && current.state == AudioPlayerStoppedAtStart) {
        current.state = AudioPlayerStopped;
        current.position = 0;
    }
}

bool AudioPlayer::updatePlayPosition(AudioTrackKind kind) {
    switch (kind) {
    case AudioTrackVoice:
        return updatePlayPositionKind<AudioMsgUid>();
    case AudioTrackSong:
        return updatePlayPositionKind<SongMsgUid>();
    }
    return false;
}

template <typename Key>
bool AudioPlayer::updatePlayPositionKind() {
    AudioPlayerTrack<Key>& current = currentTrack<Key>();
    ALint offset = 0;
    if (current.source) {
        alGetSourcei(current.source, AL_SAMPLE_OFFSET, &offset);
        if (!checkALError()) {
            current.setStoppedOnError();
            onError(current.uid);
            return false;
        }
    }
    // skipStart covers what lies before the queue: 148000 plus an offset of 20000 gives 168000.
    // Without a source the offset stays 0 and the position is skipStart.
    current.position = current.fadeStartPosition = current.skipStart + offset;
    return true;
}

bool AudioPlayer::checkCurrentALError(AudioTrackKind kind) {
    switch (kind) {
    case AudioTrackVoice:
        return checkCurrentALErrorKind<AudioMsgUid>();
    case AudioTrackSong:
        return checkCurrentALErrorKind<SongMsgUid>();
    }
    return false;
}

// An error is charged to the current track of the kind, so this belongs right after an OpenAL call
// made for that track, with the lock held.
template <typename Key>
bool AudioPlayer::checkCurrentALErrorKind() {
    if (checkALError()) {
        return true;
    }
    AudioPlayerTrack<Key>& current = currentTrack<Key>();
    current.setStoppedOnError();
    emit stoppedOnError(current.uid);
    if constexpr (isVoice<Key>) {
        emit unsuppressSong();
    }
    return false;
}

void AudioPlayer::onError(const AudioMsgUid& audio) {
    emit stoppedOnError(audio);
    // A voice that failed no longer needs the song held down, so the suppression is lifted just as
    // on a normal stop.
    emit unsuppressSong();
}

void AudioPlayer::onError(const SongMsgUid& song) {
    emit stoppedOnError(song);
}

void AudioPlayer::onStopped(const AudioMsgUid& audio) {
    emit stopped(audio);
    emit unsuppressSong();
}

void AudioPlayer::onStopped(const SongMsgUid& song) {
    emit stopped(song);
}
