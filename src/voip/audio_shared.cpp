/*
 * Holds the storage behind the shared audio values: the player and capture pointers, the
 * notification sound, the gains, the device handles, the lock and the limits. Accessors that
 * return references wrap function-local statics, so those objects are built on first use, whatever
 * order other globals start in. Reading an OpenAL error code also clears it, so checkALError and
 * checkALCError report what went wrong since the last such read.
 */
#include "voip/audio_shared.h"

#include "core/clock.h"
#include "core/logs.h"
#include "storage/settingsvalues.h"
#include "voip/audio_keys.h"

#include <QtGlobal>

AudioPlayer* audioPlayer = nullptr;
AudioCapture* audioCapture = nullptr;
bool captureAvailable = false;

ALuint notifySource = 0;
ALuint notifyBuffer = 0;
qint64 notifyLengthMs = 0;

double suppressAllGain = 1.0;
double suppressSongGain = 1.0;

namespace {

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;

std::function<qint64()>& clockOverride() {
    static std::function<qint64()> clock;
    return clock;
}

}  // namespace

QMutex& playerMutex() {
    static QMutex mutex;
    return mutex;
}

double songVolume() {
    // The stored value is clamped on each read: 1.7 gives 1.0 and -0.2 gives 0.
    return qBound(0.0, Local::settings().songVolume, 1.0);
}

ALCdevice* audioDevice() {
    return device;
}

ALCcontext* audioContext() {
    return context;
}

void setAudioDevice(ALCdevice* openDevice, ALCcontext* openContext) {
    device = openDevice;
    context = openContext;
}

bool checkALError() {
    const ALenum code = alGetError();
    if (code == AL_NO_ERROR) {
        return true;
    }
    LOG_WARNING(QStringLiteral("Audio Error: (al) %1, %2").arg(code).arg(QString::fromUtf8(alGetString(code))));
    return false;
}

bool checkALCError() {
    const ALCenum code = alcGetError(device);
    if (code == ALC_NO_ERROR) {
        return true;
    }
    LOG_WARNING(
        QStringLiteral("Audio Error: (alc) %1, %2").arg(code).arg(QString::fromUtf8(alcGetString(device, code))));
    return false;
}

bool checkCaptureError(Voip::CaptureDevice* capture) {
    const ALCenum code = capture->error();
    if (code == ALC_NO_ERROR) {
        return true;
    }
    LOG_WARNING(QStringLiteral("Audio Error: (capture) %1, %2").arg(code).arg(capture->errorText(code)));
    return false;
}

qint64 audioClockMs() {
    const auto& clock = clockOverride();
    // An empty std::function tests false, which is how a null clock falls back to elapsedMs.
    return clock ? clock() : qint64(elapsedMs(false));
}

void setAudioClock(std::function<qint64()> clock) {
    clockOverride() = std::move(clock);
}

AudioLimits& audioLimits() {
    static AudioLimits limits;
    return limits;
}

void registerAudioKeyTypes() {
    // The initializer runs once, so repeated calls are harmless. Queued signals that carry these
    // keys need the types registered.
    static const bool registered = [] {
        qRegisterMetaType<AudioMsgUid>("AudioMsgUid");
        qRegisterMetaType<SongMsgUid>("SongMsgUid");
        return true;
    }();
    Q_UNUSED(registered);
}
