/*
 * Turns requests to start or continue a track into PCM queued on its OpenAL source. A request runs
 * loadData(): setupLoader() reuses the held decoder or opens a new one, a loop decodes one block,
 * and the block goes into the next of three buffers. The lock is free while opening and decoding,
 * so the track is compared with the held key again afterwards and the work is dropped if the
 * player has moved on. skipStart, samplesCount and skipEnd split the duration into samples before
 * the queue, samples in it and samples still to come.
 */
#include "voip/audio_loaders.h"

#include "core/logs.h"
#include "voip/audio_fader.h"
#include "voip/audio_player.h"
#include "voip/ffmpeg_loader.h"

#include <QFile>
#include <QMutexLocker>
#include <QThread>

namespace {

constexpr int kLoadBytes = 1048576;
constexpr int kHeaderSize = 8;

// Voices follow the suppress-all gain; songs follow their volume times the song suppression, so a
// volume of 0.5 with suppression at 0.4 gives 0.2.
template <typename Key>
double trackGain() {
    if constexpr (std::is_same_v<Key, AudioMsgUid>) {
        return suppressAllGain;
    } else {
        return songVolume() * suppressSongGain;
    }
}

}  // namespace

AudioPlayerLoaders::AudioPlayerLoaders(QThread* thread) {
    moveToThread(thread);
}

AudioPlayerLoaders::~AudioPlayerLoaders() = default;

void AudioPlayerLoaders::onInit() {}

template <typename Key>
AudioPlayerLoaders::Held<Key>& AudioPlayerLoaders::held() {
    if constexpr (std::is_same_v<Key, AudioMsgUid>) {
        return voice_;
    } else {
        return song_;
    }
}

template <typename Key>
void AudioPlayerLoaders::forget() {
    held<Key>().key = Key();
    held<Key>().loader.reset();
}

template <typename Key>
void AudioPlayerLoaders::raiseError() {
    // Copied first, since forget() clears the held key that the signal has to carry.
    const Key key = held<Key>().key;
    forget<Key>();
    emit error(key);
}

void AudioPlayerLoaders::onStart(const AudioMsgUid& audio, qint64 position) {
    start(audio, position);
}

void AudioPlayerLoaders::onStart(const SongMsgUid& song, qint64 position) {
    start(song, position);
}

void AudioPlayerLoaders::onLoad(const AudioMsgUid& audio) {
    loadData(audio, 0);
}

void AudioPlayerLoaders::onLoad(const SongMsgUid& song) {
    loadData(song, 0);
}

void AudioPlayerLoaders::onCancel(const AudioMsgUid& audio) {
    cancel(audio);
}

void AudioPlayerLoaders::onCancel(const SongMsgUid& song) {
    cancel(song);
}

template <typename Key>
void AudioPlayerLoaders::start(const Key& key, qint64 position) {
    forget<Key>();
    {
        QMutexLocker lock(&playerMutex());
        if (audioPlayer) {
            // A queued cancel for this same key may have cleared the flag after playKey() set it.
            // Playing A, then B, then A again queues cancel A, start B, cancel B, start A, so the
            // flag is set once more here; otherwise setupLoader() would refuse the request.
            audioPlayer->currentTrack<Key>().loading = true;
        }
    }
    loadData(key, position);
}

template <typename Key>
void AudioPlayerLoaders::cancel(const Key& key) {
    if (held<Key>().key == key) {
        forget<Key>();
    }
    QMutexLocker lock(&playerMutex());
    if (!audioPlayer) {
        return;
    }
    for (int i = 0; i < AudioPlayer::kTracksCount; ++i) {
        AudioPlayerTrack<Key>& track = audioPlayer->tracks<Key>()[i];
        if (track.uid == key) {
            track.loading = false;
        }
    }
}

// Returns the current track if it is still the one being decoded, otherwise null. The caller holds
// playerMutex() and keeps it for as long as it uses the pointer.
template <typename Key>
AudioPlayerTrack<Key>* AudioPlayerLoaders::checkLoader() {
    if (!audioPlayer) {
        return nullptr;
    }
    AudioPlayerTrack<Key>& track = audioPlayer->currentTrack<Key>();
    const Held<Key>& current = held<Key>();
    if (track.uid != current.key || !track.loading || !current.loader ||
        !current.loader->reads(track.file, track.data)) {
        LOG_ERROR(QStringLiteral("Audio Error: playing changed while loading"));
        return nullptr;
    }
    return &track;
}

template <typename Key>
AudioPlayerLoader* AudioPlayerLoaders::setupLoader(const Key& key, qint64 position, SetupCode& code) {
    code = SetupFailed;
    QString file;
    QByteArray data;
    {
        QMutexLocker lock(&playerMutex());
        if (!audioPlayer) {
            return nullptr;
        }
        AudioPlayerTrack<Key>& track = audioPlayer->currentTrack<Key>();
        if (track.uid != key || !track.loading) {
            emit error(key);
            LOG_ERROR(QStringLiteral("Audio Error: trying to load part of audio, that is not current at the moment"));
            // The error has been emitted already, so this code keeps loadData() from raising a
            // second one.
            code = SetupNotCurrent;
            return nullptr;
        }
        Held<Key>& current = held<Key>();
        if (current.loader && (current.key != key || !current.loader->reads(track.file, track.data))) {
            forget<Key>();
        }
        if (current.loader) {
            if (track.skipEnd) {
                // The code is still SetupFailed although this succeeds, so the caller must test
                // the pointer before the code.
                return current.loader.get();
            }
            LOG_ERROR(QStringLiteral("Audio Error: trying to load part of audio, that is already loaded to the end"));
            code = SetupLoadedToEnd;
            return nullptr;
        }
        // Set before the lock is released: raiseError() takes its key from here, and the check
        // after opening compares it too.
        current.key = key;
        file = track.file;
        data = track.data;
    }

    // Opening probes the media, which is decoding: the lock is not held.
    bool opened = false;
    auto loader = std::make_unique<FFMpegLoader>(file, data);
    QByteArray header = data.left(kHeaderSize);
    qint64 sourceSize = data.size();
    bool readable = true;
    // Bytes in memory win over the file, which is opened only when there are none. Either way,
    // fewer than 8 bytes count as a failure.
    if (data.isEmpty()) {
        QFile f(file);
        readable = f.open(QIODevice::ReadOnly);
        if (readable) {
            header = f.read(kHeaderSize);
            sourceSize = f.size();
        }
    }
    if (!readable) {
        LOG_ERROR(QStringLiteral("Audio Error: could not open file '%1'").arg(file));
    } else if (header.size() < kHeaderSize) {
        LOG_ERROR(
            QStringLiteral("Audio Error: could not read header from file '%1', data size %2").arg(file).arg(sourceSize));
    } else {
        opened = loader->open(position) && loader->duration() > 0;
    }

    QMutexLocker lock(&playerMutex());
    if (!audioPlayer) {
        return nullptr;
    }
    AudioPlayerTrack<Key>& track = audioPlayer->currentTrack<Key>();
    Held<Key>& current = held<Key>();
    // While the lock was free the slot may have been given another track or other content, so the
    // opened decoder is kept only if key, file and data size are unchanged.
    if (track.uid != key || current.key != key || !track.loading || track.file != file ||
        track.data.size() != data.size()) {
        LOG_ERROR(QStringLiteral("Audio Error: playing changed while loading"));
        forget<Key>();
        code = SetupNotCurrent;
        return nullptr;
    }
    if (!opened) {
        track.state = AudioPlayerStoppedAtStart;
        return nullptr;
    }
    track.duration = loader->duration();
    track.frequency = loader->frequency() ? loader->frequency() : 48000;
    current.loader = std::move(loader);
    code = SetupNewLoader;
    return current.loader.get();
}

template <typename Key>
void AudioPlayerLoaders::loadData(const Key& key, qint64 position) {
    SetupCode code = SetupFailed;
    AudioPlayerLoader* loader = setupLoader(key, position, code);
    if (!loader) {
        if (code == SetupFailed) {
            raiseError<Key>();
        }
        return;
    }
    bool started = code == SetupNewLoader;
    bool finished = false;
    QByteArray result;
    // A request ends past 1 MiB by at most the last packet's samples.
    result.reserve(kLoadBytes + kLoadBytes / 4);
    qint64 samplesAdded = 0;
    const qint32 frequency = loader->frequency();
    const qint32 format = loader->format();
    while (result.size() < kLoadBytes) {
        const int res = loader->readMore(result, samplesAdded);
        if (res < 0) {
            // With a new decoder, an error before any samples arrive means the media cannot be
            // played. Once samples have come, or on a later request, the same result is taken as
            // the end of the media.
            if (started) {
                QMutexLocker lock(&playerMutex());
                if (AudioPlayerTrack<Key>* track = checkLoader<Key>()) {
                    track->state = AudioPlayerStoppedAtStart;
                }
                raiseError<Key>();
                return;
            }
            finished = true;
            break;
        }
        if (res > 0) {
            started = false;
        }
        QMutexLocker lock(&playerMutex());
        if (!checkLoader<Key>()) {
            forget<Key>();
            return;
        }
    }

    QMutexLocker lock(&playerMutex());
    AudioPlayerTrack<Key>* track = checkLoader<Key>();
    if (!track) {
        forget<Key>();
        return;
    }
    // Returns true when OpenAL reported an error, after stopping the track and dropping the
    // decoder, so the caller only has to return. Needs the lock and a checked track.
    auto fail = [&] {
        if (checkALError()) {
            return false;
        }
        track->setStoppedOnError();
        forget<Key>();
        emit error(key);
        return true;
    };
    if (code == SetupNewLoader) {
        // A new decoder means a new start position, so blocks queued from the earlier one are
        // detached and their counts zeroed; the buffers themselves are kept for reuse.
        if (track->source) {
            alSourceStop(track->source);
            alSourcei(track->source, AL_BUFFER, 0);
            for (qint64& count : track->samplesCount) {
                count = 0;
            }
            track->nextBuffer = 0;
        }
        track->skipStart = position;
        track->skipEnd = track->duration - position;
        track->position = 0;
        track->fadeStartPosition = 0;
    }
    if (samplesAdded) {
        if (!track->source) {
            alGenSources(1, &track->source);
            alSourcef(track->source, AL_PITCH, 1.0f);
            alSource3f(track->source, AL_POSITION, 0, 0, 0);
            alSource3f(track->source, AL_VELOCITY, 0, 0, 0);
            alSourcei(track->source, AL_LOOPING, AL_FALSE);
        }
        if (!track->buffers[track->nextBuffer]) {
            alGenBuffers(3, track->buffers);
        }
        if (fail()) {
            return;
        }
        const int next = track->nextBuffer;
        // A nonzero count means the ring has come round: the oldest block leaves the queue and its
        // samples move into skipStart. Starting at 48000 of 480000 with blocks of 100000, the
        // fourth load makes skipStart 148000, keeps 300000 queued and leaves skipEnd at 32000,
        // which still adds up to 480000. OpenAL unqueues only blocks already played; otherwise it
        // reports an error and fail() stops the track.
        if (track->samplesCount[next]) {
            ALuint oldest = 0;
            alSourceUnqueueBuffers(track->source, 1, &oldest);
            track->skipStart += track->samplesCount[next];
        }
        track->samplesCount[next] = samplesAdded;
        alBufferData(track->buffers[next], format, result.constData(), ALsizei(result.size()), frequency);
        alSourceQueueBuffers(track->source, 1, track->buffers + next);
        track->skipEnd -= samplesAdded;
        if (!finished && track->skipEnd <= 0) {
            // The media hold more than their header stated (a sender's
            // header, or a length estimated from the first frames): what
            // is left is unknown until the end is read, so one more
            // request's worth is counted ahead and the fader asks for it.
            track->skipEnd = samplesAdded;
            track->duration = track->skipStart + track->samplesCount[0] + track->samplesCount[1] +
                              track->samplesCount[2] + track->skipEnd;
        }
        track->nextBuffer = (next + 1) % 3;
        if (fail()) {
            return;
        }
    }
    // Now the length is known from counting, so the duration becomes the samples before the queue
    // plus those in it, even if the header said otherwise.
    if (finished || !samplesAdded) {
        track->skipEnd = 0;
        track->duration = track->skipStart + track->samplesCount[0] + track->samplesCount[1] + track->samplesCount[2];
        forget<Key>();
    }
    track->loading = false;
    // A track paused while loading gets its data queued but stays silent.
    if (track->state == AudioPlayerStarting || track->state == AudioPlayerPlaying ||
        track->state == AudioPlayerResuming) {
        ALint state = AL_INITIAL;
        alGetSourcei(track->source, AL_SOURCE_STATE, &state);
        if (fail()) {
            return;
        }
        // This covers the first block and also a source that ran dry during loading and stopped by
        // itself. A playing source is left alone, because alSourcePlay would restart it.
        if (state != AL_PLAYING) {
            audioPlayer->fader()->resumeDevice();
            alSourcef(track->source, AL_GAIN, ALfloat(trackGain<Key>()));
            if (fail()) {
                return;
            }
            alSourcePlay(track->source);
            if (fail()) {
                return;
            }
            emit needToCheck();
        }
    }
}
