#pragma once

#include "voip/audio_keys.h"

#include <QMutex>
#include <QObject>

class QThread;
class QTimer;
struct AudioPlayerTrackData;

// The player's clock, on the fader thread: each tick walks the eight slots
// under playerMutex(), advances and finishes fades, notices sources that
// ran dry, announces positions, asks for more data in time, animates the
// song suppression and the suppress-all dip, and pauses the device after
// 3000 ms without sound.
class AudioPlayerFader : public QObject {
    Q_OBJECT

public:
    // Moves itself and its timers to the thread.
    explicit AudioPlayerFader(QThread* thread);

    // With playerMutex() held, on any thread: cancels a pending device pause
    // and resumes the device when it is paused.
    void resumeDevice();

    // For tests: the device is paused.
    bool devicePaused();

signals:
    void error(const AudioMsgUid& audio);
    void error(const SongMsgUid& song);
    void playPositionUpdated(const AudioMsgUid& audio);
    void playPositionUpdated(const SongMsgUid& song);
    void audioStopped(const AudioMsgUid& audio);
    void audioStopped(const SongMsgUid& song);
    void needToPreload(const AudioMsgUid& audio);
    void needToPreload(const SongMsgUid& song);
    void stopPauseDevice();

public slots:
    void onInit();
    void onTimer();
    void onPauseTimer();
    void onPauseTimerStop();
    void onSuppressSong();
    void onUnsuppressSong();
    void onSuppressAll();
    void onSongVolumeChanged();

private:
    enum StepFlag {
        StepError = 1,
        StepStopped = 2,
        StepPosition = 4,
        StepPreload = 8,
    };

    void updateGains(bool& allChanged, bool& songChanged);
    template <typename Key>
    void stepTracks(double gain, bool volumeChanged, bool& hasPlaying, bool& hasFading);
    int stepTrack(AudioPlayerTrackData& track, double gain, bool volumeChanged, bool& hasPlaying, bool& hasFading);
    void cancelDevicePause();

    QTimer* timer_;
    QTimer* pauseTimer_;
    QMutex pauseMutex_;
    bool pauseFlag_ = false;
    bool paused_ = true;
    bool suppressAll_ = false;
    bool suppressAllAnim_ = false;
    bool suppressSong_ = false;
    bool suppressSongAnim_ = false;
    bool songVolumeChanged_ = false;
    double allGain_ = 1.0;
    double allGainStart_ = 1.0;
    double allGainDelta_ = 0.0;
    double songGain_ = 1.0;
    double songGainStart_ = 1.0;
    double songGainDelta_ = 0.0;
    qint64 allFadeStartMs_ = 0;
    qint64 songFadeStartMs_ = 0;
};
