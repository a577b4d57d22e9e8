#pragma once

#include "voip/audio_backend.h"

#include <QMutex>

#include <functional>

class AudioPlayer;
class AudioCapture;

// The process-wide values of the audio part. The pointers and the device
// are set and cleared on the GUI thread by audioInit and audioFinish; code
// on the fader and loader threads reads audioPlayer under playerMutex()
// and does nothing while it is null.
extern AudioPlayer* audioPlayer;
extern AudioCapture* audioCapture;
// True when the default capture device could be opened at start.
extern bool captureAvailable;

// Guards every track slot, both current indices and audioPlayer while it is
// cleared. Not recursive; always taken before the fader's pause mutex.
QMutex& playerMutex();

// The notification sound, loaded at start; its length without the leading
// silence.
extern ALuint notifySource;
extern ALuint notifyBuffer;
extern qint64 notifyLengthMs;

// Gains written by the fader under playerMutex(): voice tracks play at
// suppressAllGain, songs at songVolume() × suppressSongGain.
extern double suppressAllGain;
extern double suppressSongGain;

// The song-volume user setting, 0..1.
double songVolume();

// The open playback device and context; null when there is none.
ALCdevice* audioDevice();
ALCcontext* audioContext();
void setAudioDevice(ALCdevice* device, ALCcontext* context);

// Each is true when no error is pending; otherwise it logs the code and
// the library's text at warning level and is false. checkALCError reads the
// playback device's error.
bool checkALError();
bool checkALCError();
bool checkCaptureError(Voip::CaptureDevice* device);

// Milliseconds for the fader's gain ramps; the process clock unless a test
// sets another (null sets the process clock back).
qint64 audioClockMs();
void setAudioClock(std::function<qint64()> clock);

// Limits on media from outside: a stream whose rate or length passes them
// is refused when it opens. The lowest rate bounds what converting to
// 48000 Hz makes of one decoded frame.
struct AudioLimits {
    qint32 minRate = 1000;
    qint32 maxRate = 768000;
    qint64 maxSeconds = 6 * 3600;
};
AudioLimits& audioLimits();
