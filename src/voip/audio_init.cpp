/*
 * Brings up and tears down the OpenAL side of playback and recording, and lists the records that
 * the player's slots refer to. Startup creates the player and recorder first, then opens the
 * device and context, sets up the listener and loads the notification sound. A failure once the
 * device is open goes through audioFinish(), which copes with a partly built state because it
 * tests each handle. Loading the sound and listing the slots happen under playerMutex().
 */
#include "voip/audio_init.h"

#include "core/logs.h"
#include "history/records/media_records.h"
#include "voip/audio_capture.h"
#include "voip/audio_player.h"
#include "voip/ffmpeg_setup.h"
#include "voip/notify_sound.h"

#include <QFile>
#include <QMutexLocker>

namespace {

constexpr int kCaptureRate = 48000;
// At 48000 samples a second, 9600 samples hold 200 ms of sound, so captured data must be fetched
// more often than that or the buffer fills up.
constexpr int kCaptureBufferSamples = 9600;

// The fader reads the sound's source and length on its thread.
bool loadNotifySound() {
    QMutexLocker lock(&playerMutex());
    alGenSources(1, &notifySource);
    alSourcef(notifySource, AL_PITCH, 1.0f);
    alSourcef(notifySource, AL_GAIN, 1.0f);
    alSource3f(notifySource, AL_POSITION, 0, 0, 0);
    alSource3f(notifySource, AL_VELOCITY, 0, 0, 0);
    alSourcei(notifySource, AL_LOOPING, AL_FALSE);
    alGenBuffers(1, &notifyBuffer);
    if (!checkALError()) {
        return false;
    }
    QFile file(QStringLiteral(":/gui/art/newmsg.wav"));
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARNING(QStringLiteral("Audio Error: could not open the new message sound"));
        return false;
    }
    const QByteArray bytes = file.readAll();
    const std::optional<NotifySound> sound = checkNotifySound(bytes);
    if (!sound) {
        LOG_WARNING(QStringLiteral("Audio Error: the new message sound is not a PCM WAV file"));
        return false;
    }
    const QByteArray samples = notifySoundSamples(bytes, *sound);
    // alBufferData copies the samples, so the local array may go away after this call.
    alBufferData(notifyBuffer, notifySoundFormat(*sound), samples.constData(), ALsizei(samples.size()),
                 sound->rate);
    alSourcei(notifySource, AL_BUFFER, ALint(notifyBuffer));
    notifyLengthMs = notifySoundLengthMs(*sound);
    return checkALError();
}

}  // namespace

void audioInit() {
    registerAudioKeyTypes();
    setUpFfmpeg();
    if (!audioPlayer) {
        audioPlayer = new AudioPlayer();
    }
    if (!audioCapture) {
        audioCapture = new AudioCapture();
        Voip::AudioBackend& backend = Voip::audioBackend();
        const QString name = backend.defaultCaptureName();
        bool opened = false;
        if (!name.isEmpty()) {
            opened = backend.openCapture(name, kCaptureRate, AL_FORMAT_MONO16, kCaptureBufferSamples) != nullptr;
        }
        captureAvailable = opened && checkALCError();
    }

    const qint64 started = audioClockMs();
    // A repeated call ends here while a device is open, so the context and the notification sound
    // are not made twice.
    if (audioDevice()) {
        return;
    }
    Voip::AudioBackend& backend = Voip::audioBackend();
    ALCdevice* device = backend.openPlayback();
    if (!device) {
        LOG_WARNING(QStringLiteral("Audio Error: default sound device not present."));
        return;
    }
    const QVector<ALCint> attributes = backend.contextAttributes();
    ALCcontext* context = alcCreateContext(device, attributes.constData());
    // Stored before the checks below, because audioFinish() gets the device and context from
    // there; with a null context the device is still closed.
    setAudioDevice(device, context);
    alcMakeContextCurrent(context);
    if (!context || !checkALCError()) {
        // This also deletes the player and recorder made above, unlike the return for a missing
        // device, which keeps them.
        audioFinish();
        return;
    }

    const ALfloat origin[] = {0.0f, 0.0f, 0.0f};
    const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_POSITION, origin);
    alListenerfv(AL_VELOCITY, origin);
    alListenerfv(AL_ORIENTATION, orientation);
    alDistanceModel(AL_NONE);

    if (!loadNotifySound()) {
        audioFinish();
        return;
    }
    backend.pausePlayback(device);
    LOG_INFO(QStringLiteral("Audio init time: %1").arg(audioClockMs() - started));
}

void audioFinish() {
    // The player goes first: its destructor deletes OpenAL sources and buffers, which needs the
    // context that is destroyed further down.
    delete audioPlayer;
    audioPlayer = nullptr;
    delete audioCapture;
    audioCapture = nullptr;

    if (notifySource) {
        alSourceStop(notifySource);
    }
    if (notifyBuffer) {
        alDeleteBuffers(1, &notifyBuffer);
        notifyBuffer = 0;
    }
    if (notifySource) {
        alDeleteSources(1, &notifySource);
        notifySource = 0;
    }
    notifyLengthMs = 0;
    ALCdevice* device = audioDevice();
    ALCcontext* context = audioContext();
    if (context) {
        // A context must not be current when it is destroyed, and alcCloseDevice refuses a device
        // that still has contexts, so this order matters.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) {
        alcCloseDevice(device);
    }
    setAudioDevice(nullptr, nullptr);
    captureAvailable = false;
    suppressAllGain = suppressSongGain = 1.0;
}

PlayerHeldRecords playerHeldRecords() {
    PlayerHeldRecords held;
    QMutexLocker lock(&playerMutex());
    if (!audioPlayer) {
        return held;
    }
    for (int i = 0; i < AudioPlayer::kTracksCount; ++i) {
        // Null records are skipped. A record played from two messages can sit in two slots and is
        // then added twice.
        if (AudioRecord* voice = audioPlayer->tracks<AudioMsgUid>()[i].uid.audio) {
            held.voices.push_back(voice);
        }
        if (DocumentRecord* song = audioPlayer->tracks<SongMsgUid>()[i].uid.song) {
            held.songs.push_back(song);
        }
    }
    return held;
}
