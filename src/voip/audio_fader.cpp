/*
 * Polls the OpenAL sources of the message and song tracks from a self-rearming timer, turning
 * fades, ducking and drained sources into gain changes, track states and signals. A tick first
 * computes the shared suppression gains, then steps the tracks, then picks the next delay: short
 * while something fades, longer while something plays. With neither, the tick timer stays off and
 * a second timer pauses the output device. Track state is read and changed under playerMutex(),
 * the pause flags under pauseMutex_, and a tick takes them in that order. The slots start timers,
 * so they must run on the object's own thread.
 */
#include "voip/audio_fader.h"

#include "voip/audio_player.h"

#include <QMutexLocker>
#include <QThread>
#include <QTimer>

namespace {

constexpr double kSuppressSongGain = 0.05;
constexpr double kSuppressAllGain = 0.2;
constexpr qint64 kSuppressAllRampMs = 150;
constexpr qint64 kSuppressSongRampMs = 500;
constexpr qint64 kFadeMs = 500;
constexpr qint64 kSuppressAllRecoveryMs = 500;
// Counted in samples, so the time depends on the track's rate: at 48000 Hz, 2400 samples are 50 ms
// and the 240000 of the preload margin are 5 s.
constexpr qint64 kPositionStep = 2400;
constexpr qint64 kPreloadSamples = 240000;
constexpr int kFadingTickMs = 7;
constexpr int kPlayingTickMs = 100;
constexpr int kPauseAfterMs = 3000;

}  // namespace

AudioPlayerFader::AudioPlayerFader(QThread* thread) : timer_(new QTimer(this)), pauseTimer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    pauseTimer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &AudioPlayerFader::onTimer);
    connect(pauseTimer_, &QTimer::timeout, this, &AudioPlayerFader::onPauseTimer);
    connect(this, &AudioPlayerFader::stopPauseDevice, this, &AudioPlayerFader::onPauseTimerStop,
            Qt::QueuedConnection);
    // The timers are children of this object and move with it, so their timeouts run on the given
    // thread.
    moveToThread(thread);
}

void AudioPlayerFader::onInit() {}

void AudioPlayerFader::onTimer() {
    QMutexLocker lock(&playerMutex());
    AudioPlayer* player = audioPlayer;
    if (!player) {
        return;
    }
    bool allChanged = false;
    bool songChanged = false;
    // The gains must be current before the tracks are stepped. updateGains also clears finished
    // suppressions, so the flags read next tell whether another fast tick is needed.
    updateGains(allChanged, songChanged);

    bool hasFading = suppressAll_ || suppressSongAnim_;
    bool hasPlaying = false;
    stepTracks<AudioMsgUid>(suppressAllGain, allChanged, hasPlaying, hasFading);
    // Songs get the user's volume times the song gain. A volume change has to force a rewrite
    // here, because a track that is just playing otherwise keeps its last gain.
    stepTracks<SongMsgUid>(songVolume() * suppressSongGain, songChanged || songVolumeChanged_, hasPlaying,
                           hasFading);
    songVolumeChanged_ = false;

    if (hasFading) {
        timer_->start(kFadingTickMs);
        cancelDevicePause();
        return;
    }
    bool notifyPlaying = false;
    if (notifySource) {
        // The notification sound is not one of the tracks, so its source is asked directly;
        // otherwise the device could be paused while it still sounds.
        ALint state = AL_INITIAL;
        alGetSourcei(notifySource, AL_SOURCE_STATE, &state);
        notifyPlaying = checkALError() && state == AL_PLAYING;
    }
    if (hasPlaying || notifyPlaying) {
        timer_->start(kPlayingTickMs);
        cancelDevicePause();
        return;
    }
    QMutexLocker pauseLock(&pauseMutex_);
    // The flag is set together with the timer, so that resumeDevice can revoke the pause even if
    // the timeout comes before its queued stop.
    pauseFlag_ = true;
    pauseTimer_->start(kPauseAfterMs);
}

void AudioPlayerFader::updateGains(bool& allChanged, bool& songChanged) {
    if (!suppressAll_ && !suppressSongAnim_) {
        return;
    }
    const qint64 now = audioClockMs();
    const double wasSongGain = suppressSongGain;
    if (suppressAll_) {
        const double wasAllGain = suppressAllGain;
        const qint64 end = allFadeStartMs_ + notifyLengthMs;
        // The suppression lasts as long as the notification. A clock reading before the start also
        // ends it, so a clock set back cannot leave the sound ducked.
        if (now >= end || now < allFadeStartMs_) {
            allGain_ = allGainStart_ = 1.0;
            allGainDelta_ = 0.0;
            suppressAll_ = suppressAllAnim_ = false;
        } else if (now > end - kSuppressAllRecoveryMs) {
            // The first recovery tick rebases the ramp on the current gain, which also covers a
            // notification too short to finish ducking. With a length of 2000 ms recovery begins
            // after 1500 ms; at 1750 ms the gain is 0.2 + 0.8 * (1 - 250 / 500) = 0.6.
            if (allGainStart_ + allGainDelta_ != 1.0) {
                allGainStart_ = allGain_;
                allGainDelta_ = 1.0 - allGain_;
            }
            allGain_ = allGainStart_ + allGainDelta_ * (1.0 - double(end - now) / kSuppressAllRecoveryMs);
        } else if (now >= allFadeStartMs_ + kSuppressAllRampMs) {
            if (suppressAllAnim_) {
                allGain_ = allGainStart_ = allGainStart_ + allGainDelta_;
                allGainDelta_ = 0.0;
                suppressAllAnim_ = false;
            }
        } else if (now > allFadeStartMs_) {
            allGain_ = allGainStart_ + allGainDelta_ * double(now - allFadeStartMs_) / kSuppressAllRampMs;
        }
        suppressAllGain = allGain_;
        allChanged = suppressAllGain != wasAllGain;
    }
    if (suppressSongAnim_) {
        if (now >= songFadeStartMs_ + kSuppressSongRampMs) {
            songGain_ = songGainStart_ = songGainStart_ + songGainDelta_;
            songGainDelta_ = 0.0;
            suppressSongAnim_ = false;
        } else {
            songGain_ = songGainStart_ + songGainDelta_ * double(now - songFadeStartMs_) / kSuppressSongRampMs;
        }
    }
    // The lower gain wins; the two are not multiplied. With a song gain of 0.05 and an overall
    // gain of 0.2, songs play at 0.05.
    suppressSongGain = qMin(songGain_, suppressAllGain);
    songChanged = suppressSongGain != wasSongGain;
}

template <typename Key>
void AudioPlayerFader::stepTracks(double gain, bool volumeChanged, bool& hasPlaying, bool& hasFading) {
    for (int i = 0; i < AudioPlayer::kTracksCount; ++i) {
        AudioPlayerTrack<Key>& track = audioPlayer->tracks<Key>()[i];
        if (isStoppedState(track.state) || track.state == AudioPlayerPaused || !track.source) {
            continue;
        }
        const int flags = stepTrack(track, gain, volumeChanged, hasPlaying, hasFading);
        // Signals are emitted while onTimer still holds playerMutex(), so a directly connected
        // slot runs under that lock. An error comes back alone, without the other flags.
        if (flags & StepError) {
            emit error(track.uid);
        }
        if (flags & StepStopped) {
            emit audioStopped(track.uid);
        }
        if (flags & StepPosition) {
            emit playPositionUpdated(track.uid);
        }
        if (flags & StepPreload) {
            emit needToPreload(track.uid);
        }
    }
}

int AudioPlayerFader::stepTrack(AudioPlayerTrackData& track, double gain, bool volumeChanged, bool& hasPlaying,
                                bool& hasFading) {
    ALint offset = 0;
    alGetSourcei(track.source, AL_SAMPLE_OFFSET, &offset);
    if (!checkALError()) {
        track.setStoppedOnError();
        return StepError;
    }
    ALint sourceState = AL_INITIAL;
    alGetSourcei(track.source, AL_SOURCE_STATE, &sourceState);
    if (!checkALError()) {
        track.setStoppedOnError();
        return StepError;
    }
    const bool sourcePlaying = sourceState == AL_PLAYING;
    // Each step below that fails leaves the track stopped on error.
    auto failed = [&track] {
        if (checkALError()) {
            return false;
        }
        track.setStoppedOnError();
        return true;
    };
    // Returns true on failure. The source's gain goes back to 1 so that the fade's last value does
    // not stay on it.
    auto stopDry = [&]() {
        alSourceStop(track.source);
        alSourcef(track.source, AL_GAIN, 1.0f);
        return failed();
    };

    int flags = 0;
    bool fading = false;
    bool playing = false;
    bool finished = false;
    switch (track.state) {
    case AudioPlayerStarting:
    case AudioPlayerFinishing:
    case AudioPlayerPausing:
    case AudioPlayerResuming:
        fading = true;
        if (sourcePlaying) {
            // Fade progress is measured in samples played, not clock time, so it stands still
            // while the source does. At 48000 Hz the fade spans 24000 samples: 6000 elapsed give a
            // fraction of 0.25, or 0.75 when pausing or finishing.
            const qint64 elapsed = qint64(offset) + track.skipStart - track.fadeStartPosition;
            if (elapsed * 1000 < qint64(track.frequency) * kFadeMs) {
                double fraction = double(elapsed) * 1000.0 / (double(track.frequency) * kFadeMs);
                if (track.state == AudioPlayerPausing || track.state == AudioPlayerFinishing) {
                    fraction = 1.0 - fraction;
                }
                alSourcef(track.source, AL_GAIN, ALfloat(fraction * gain));
                if (failed()) {
                    return StepError;
                }
            } else {
                fading = false;
                alSourcef(track.source, AL_GAIN, ALfloat(gain));
                if (failed()) {
                    return StepError;
                }
                if (track.state == AudioPlayerStarting || track.state == AudioPlayerResuming) {
                    track.state = AudioPlayerPlaying;
                    playing = true;
                } else if (track.state == AudioPlayerFinishing) {
                    alSourceStop(track.source);
                    if (failed()) {
                        return StepError;
                    }
                    track.position = 0;
                    track.state = AudioPlayerStopped;
                    finished = true;
                } else {
                    alSourcePause(track.source);
                    if (failed()) {
                        return StepError;
                    }
                    track.state = AudioPlayerPaused;
                }
            }
        } else if (!track.loading) {
            fading = false;
            if (stopDry()) {
                return StepError;
            }
            // A pausing track keeps its position at the end; the other fading states go back to
            // the beginning.
            if (track.state == AudioPlayerPausing) {
                track.state = AudioPlayerPausedAtEnd;
            } else {
                track.state = AudioPlayerStoppedAtEnd;
                track.position = 0;
            }
            flags |= StepStopped;
        }
        break;
    case AudioPlayerPlaying:
        playing = true;
        if (sourcePlaying) {
            if (volumeChanged) {
                alSourcef(track.source, AL_GAIN, ALfloat(gain));
                if (failed()) {
                    return StepError;
                }
            }
        } else if (!track.loading) {
            playing = false;
            if (stopDry()) {
                return StepError;
            }
            track.position = 0;
            track.state = AudioPlayerStoppedAtEnd;
            flags |= StepStopped;
        }
        break;
    default:
        break;
    }

    // A finished fade-out has just reset the position to 0, which the offset read earlier would
    // overwrite. A track paused in this tick still gets its last position.
    if (!finished) {
        if (sourcePlaying) {
            const qint64 position = qint64(offset) + track.skipStart;
            if (position >= track.position + kPositionStep) {
                track.position = position;
                flags |= StepPosition;
            }
        }
        if (playing || track.state == AudioPlayerStarting || track.state == AudioPlayerResuming) {
            // Asks for more data when the loaded part ahead runs short. With a duration of 1000000
            // and a skipEnd of 400000, that is once the position passes 360000. Setting loading
            // keeps later ticks from asking again while it stays set.
            if (!track.loading && track.skipEnd > 0 &&
                track.position + track.skipEnd + kPreloadSamples > track.duration) {
                track.loading = true;
                flags |= StepPreload;
            }
        }
    }
    if (playing) {
        hasPlaying = true;
    }
    if (fading) {
        hasFading = true;
    }
    return flags;
}

void AudioPlayerFader::cancelDevicePause() {
    resumeDevice();
}

void AudioPlayerFader::resumeDevice() {
    QMutexLocker lock(&pauseMutex_);
    pauseFlag_ = false;
    // Queued, because a QTimer must be stopped on its own thread and the caller may be on another.
    emit stopPauseDevice();
    if (paused_) {
        paused_ = false;
        if (ALCdevice* device = audioDevice()) {
            Voip::audioBackend().resumePlayback(device);
        }
    }
}

bool AudioPlayerFader::devicePaused() {
    QMutexLocker lock(&pauseMutex_);
    return paused_;
}

void AudioPlayerFader::onPauseTimer() {
    QMutexLocker lock(&pauseMutex_);
    // A timeout that was already due when resumeDevice ran finds the flag cleared and leaves the
    // device running.
    if (pauseFlag_) {
        paused_ = true;
        if (ALCdevice* device = audioDevice()) {
            Voip::audioBackend().pausePlayback(device);
        }
    }
}

void AudioPlayerFader::onPauseTimerStop() {
    if (pauseTimer_->isActive()) {
        pauseTimer_->stop();
    }
}

void AudioPlayerFader::onSuppressSong() {
    // A repeated request must not restart the ramp. The fade starts from the present gain, so
    // reversing it midway causes no jump: at 0.525, unsuppressing climbs by the remaining 0.475.
    if (!suppressSong_) {
        suppressSong_ = suppressSongAnim_ = true;
        songFadeStartMs_ = audioClockMs();
        songGainStart_ = songGain_;
        songGainDelta_ = kSuppressSongGain - songGain_;
        onTimer();
    }
}

void AudioPlayerFader::onUnsuppressSong() {
    if (suppressSong_) {
        suppressSong_ = false;
        suppressSongAnim_ = true;
        songFadeStartMs_ = audioClockMs();
        songGainStart_ = songGain_;
        songGainDelta_ = 1.0 - songGain_;
        onTimer();
    }
}

void AudioPlayerFader::onSuppressAll() {
    // Unlike the song suppression, a new request restarts the period even while one is running. If
    // the gain is already 0.2, the delta is 0 and it simply holds longer.
    suppressAll_ = suppressAllAnim_ = true;
    allFadeStartMs_ = audioClockMs();
    allGainStart_ = allGain_;
    allGainDelta_ = kSuppressAllGain - allGain_;
    onTimer();
}

void AudioPlayerFader::onSongVolumeChanged() {
    songVolumeChanged_ = true;
    onTimer();
}
