#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

namespace Voip {

// One open capture device: 16-bit samples at the rate and format it was
// opened with. Used by the capture thread only.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    // Samples ready to be read; 0 when the query fails (see error).
    virtual int available() = 0;
    // Reads exactly `count` samples, count ≤ available().
    virtual void read(qint16* samples, int count) = 0;
    // The pending error code (ALC_NO_ERROR when none), cleared by reading.
    virtual ALCenum error() = 0;
    virtual QString errorText(ALCenum code) = 0;
};

// The OpenAL device layer of the audio part: the playback device with its
// pause extension, and the capture devices. The process uses the OpenAL
// Soft default device; tests and tools may install another.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // The playback device, or null when there is none.
    virtual ALCdevice* openPlayback();
    // The attribute list of the context, ended by 0.
    virtual QVector<ALCint> contextAttributes() const;
    // Pauses and resumes the device's mixing (ALC_SOFT_pause_device); does
    // nothing when the device lacks the extension.
    virtual void pausePlayback(ALCdevice* device);
    virtual void resumePlayback(ALCdevice* device);

    // The name of the default capture device; empty when there is none.
    virtual QString defaultCaptureName();
    // Null when the device does not open.
    virtual std::unique_ptr<CaptureDevice> openCapture(const QString& name, ALCuint rate, ALCenum format,
                                                       ALCsizei bufferSamples);
};

// A playback device that mixes only when asked, on the caller's thread
// (ALC_SOFT_loopback): float stereo at 48000 Hz. Pause and resume are
// counted, not performed, so a test reads both the output and how often
// the device was paused. Capture stays the default one.
class LoopbackBackend : public AudioBackend {
public:
    static constexpr int kRate = 48000;

    // False when the OpenAL library lacks the loopback extension.
    static bool supported();

    ALCdevice* openPlayback() override;
    QVector<ALCint> contextAttributes() const override;
    void pausePlayback(ALCdevice* device) override;
    void resumePlayback(ALCdevice* device) override;

    // Mixes `frames` frames of the open device; interleaved left, right.
    QVector<float> render(int frames);

    int pauses() const { return pauses_; }
    int resumes() const { return resumes_; }

private:
    ALCdevice* device_ = nullptr;
    std::atomic<int> pauses_{0};
    std::atomic<int> resumes_{0};
};

// The backend in use; the OpenAL Soft default until another is set. The
// caller keeps ownership of a backend it sets and sets null (back to the
// default) before deleting it; set it only while audio is not initialised.
AudioBackend& audioBackend();
void setAudioBackend(AudioBackend* backend);

}  // namespace Voip
