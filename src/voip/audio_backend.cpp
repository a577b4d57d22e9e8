/*
 * Puts the OpenAL calls for devices behind a replaceable backend. Callers reach it through
 * audioBackend(), which gives the installed backend or else a built-in default. Optional OpenAL
 * features are looked up by name at each use, so a library without them leads to a null pointer
 * that the callers test, not to a link error. The loopback variant keeps the device it opened,
 * since rendering needs it again.
 */
#include "voip/audio_backend.h"

#include <AL/alext.h>

#include <QtGlobal>

namespace Voip {
namespace {

// OpenAL reads its backend list once, at its first call. JACK's client
// library opens a database in shared memory at every probe, and a lock that
// a killed process left there blocks the probe for good, so the messenger
// would never show its window. It plays through the desktop's sound server:
// JACK is left out unless the user's own ALSOFT_DRIVERS names it.
[[maybe_unused]] const bool openAlDriversChosen = [] {
    // An empty variable counts as unset. The minus sign excludes JACK, and the trailing comma
    // keeps the other backends available.
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS")) {
        qputenv("ALSOFT_DRIVERS", "-jack,");
    }
    return true;
}();

// Returns a reference to the pointer so that setAudioBackend() can assign through it; the
// function-local static is ready whenever the first call comes.
AudioBackend*& installedBackend() {
    static AudioBackend* backend = nullptr;
    return backend;
}

// Owns the device handle and closes it on destruction. openCapture() creates it only for a device
// that did open, so the handle is not null.
class OpenAlCapture : public CaptureDevice {
public:
    explicit OpenAlCapture(ALCdevice* device) : device_(device) {}
    ~OpenAlCapture() override { alcCaptureCloseDevice(device_); }

    void start() override { alcCaptureStart(device_); }
    void stop() override { alcCaptureStop(device_); }
    int available() override {
        // Stays 0 when the query fails, because OpenAL then leaves the variable untouched.
        ALCint samples = 0;
        alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, &samples);
        return samples;
    }
    void read(qint16* samples, int count) override { alcCaptureSamples(device_, samples, count); }
    ALCenum error() override { return alcGetError(device_); }
    QString errorText(ALCenum code) override { return QString::fromUtf8(alcGetString(device_, code)); }

private:
    ALCdevice* device_;
};

// Gives null when the extension is absent. `Function` must be the pointer type that belongs to
// `name`, since the cast is unchecked; a null device asks about the library itself.
template <typename Function>
Function extensionFunction(ALCdevice* device, const char* extension, const char* name) {
    if (!alcIsExtensionPresent(device, extension)) {
        return nullptr;
    }
    return reinterpret_cast<Function>(alcGetProcAddress(device, name));
}

}  // namespace

ALCdevice* AudioBackend::openPlayback() {
    return alcOpenDevice(nullptr);
}

QVector<ALCint> AudioBackend::contextAttributes() const {
    // Attributes come as name and value pairs: this requests 8 stereo sources, and the 0 ends the
    // list.
    return {ALC_STEREO_SOURCES, 8, 0};
}

void AudioBackend::pausePlayback(ALCdevice* device) {
    if (auto pause = extensionFunction<LPALCDEVICEPAUSESOFT>(device, "ALC_SOFT_pause_device", "alcDevicePauseSOFT")) {
        pause(device);
    }
}

void AudioBackend::resumePlayback(ALCdevice* device) {
    if (auto resume =
            extensionFunction<LPALCDEVICERESUMESOFT>(device, "ALC_SOFT_pause_device", "alcDeviceResumeSOFT")) {
        resume(device);
    }
}

QString AudioBackend::defaultCaptureName() {
    const ALCchar* name = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
    return name ? QString::fromUtf8(name) : QString();
}

std::unique_ptr<CaptureDevice> AudioBackend::openCapture(const QString& name, ALCuint rate, ALCenum format,
                                                         ALCsizei bufferSamples) {
    // The bytes need a named variable because OpenAL receives a pointer into them.
    const QByteArray utf8 = name.toUtf8();
    ALCdevice* device = alcCaptureOpenDevice(utf8.constData(), rate, format, bufferSamples);
    if (!device) {
        return nullptr;
    }
    return std::make_unique<OpenAlCapture>(device);
}

bool LoopbackBackend::supported() {
    return alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE;
}

ALCdevice* LoopbackBackend::openPlayback() {
    auto open = extensionFunction<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "ALC_SOFT_loopback",
                                                               "alcLoopbackOpenDeviceSOFT");
    // The handle is kept for render() but not closed by this class. A missing extension gives
    // null, the same result as a failed open.
    device_ = open ? open(nullptr) : nullptr;
    return device_;
}

QVector<ALCint> LoopbackBackend::contextAttributes() const {
    // A loopback device has no hardware to take a format from, so the context must state channels,
    // sample type and rate. render() relies on these values for the layout of its buffer.
    return {ALC_STEREO_SOURCES, 8,
            ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
            ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
            ALC_FREQUENCY, kRate,
            0};
}

void LoopbackBackend::pausePlayback(ALCdevice*) {
    ++pauses_;
}

void LoopbackBackend::resumePlayback(ALCdevice*) {
    ++resumes_;
}

QVector<float> LoopbackBackend::render(int frames) {
    // Two floats per frame: 480 frames, or 10 ms at 48000 Hz, take 960 values. The buffer starts
    // as zeros, so without an open device the caller gets silence of the requested length.
    QVector<float> output(frames * 2, 0.0f);
    auto renderSamples = extensionFunction<LPALCRENDERSAMPLESSOFT>(device_, "ALC_SOFT_loopback",
                                                                   "alcRenderSamplesSOFT");
    if (device_ && renderSamples && frames > 0) {
        renderSamples(device_, output.data(), frames);
    }
    return output;
}

AudioBackend& audioBackend() {
    // Built at the first call and kept until the program ends, so the reference stays valid when
    // no backend is installed.
    static AudioBackend openAl;
    AudioBackend* installed = installedBackend();
    return installed ? *installed : openAl;
}

void setAudioBackend(AudioBackend* backend) {
    installedBackend() = backend;
}

}  // namespace Voip
