#pragma once

#include "voip/audio_backend.h"
#include "voip/audio_player.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class AudioRecord;
class DocumentRecord;

// Media made by the ffmpeg program: `ffmpeg -v error -y ARGS PATH` in one
// scratch folder per test program. Empty when ffmpeg failed.
QString makeFixture(const QString& name, const QStringList& arguments);
// A sine of the given length, rate and channels, encoded with the codec
// arguments into a file of the name (its suffix picks the container).
QString sineFixture(const QString& name, double seconds, int rate, int channels, const QStringList& codec);
QByteArray readFixture(const QString& path);

// Samples the test hands to the recorder, read through the capture calls.
struct CaptureScript {
    QMutex mutex;
    QVector<qint16> pending;
    bool started = false;
    int reads = 0;
    // The next error query reports a lost device; while `lost`, every one.
    bool failNext = false;
    bool lost = false;

    void feed(const QVector<qint16>& samples) {
        QMutexLocker lock(&mutex);
        pending += samples;
    }
};

class ScriptedCapture : public Voip::CaptureDevice {
public:
    explicit ScriptedCapture(std::shared_ptr<CaptureScript> script) : script_(std::move(script)) {}

    void start() override;
    void stop() override;
    int available() override;
    void read(qint16* samples, int count) override;
    ALCenum error() override;
    QString errorText(ALCenum) override { return QStringLiteral("scripted failure"); }

private:
    std::shared_ptr<CaptureScript> script_;
};

// The loopback device with the scripted capture device, or with none.
class TestAudioBackend : public Voip::LoopbackBackend {
public:
    QString defaultCaptureName() override { return captureScript ? QStringLiteral("scripted") : QString(); }
    std::unique_ptr<Voip::CaptureDevice> openCapture(const QString& name, ALCuint, ALCenum, ALCsizei) override;

    std::shared_ptr<CaptureScript> captureScript = std::make_shared<CaptureScript>();
};

// The audio part started on the loopback device with a clock the test
// moves; released again at the end of the test.
class AudioRig {
public:
    explicit AudioRig(bool withCapture = true);
    ~AudioRig();

    // One fader tick on the fader thread, waited for.
    void tick();
    // Mixes the frames on the loopback device (left, right interleaved).
    QVector<float> render(int frames);
    // Renders in steps of `step` frames with a tick after each, until the
    // condition holds or `frames` are rendered; true when it held.
    bool renderUntil(int frames, const std::function<bool()>& condition, int step = 4800);

    template <typename Key>
    AudioPlayerTrack<Key> current() {
        QMutexLocker lock(&playerMutex());
        return audioPlayer->currentTrack<Key>();
    }
    // Waits (processing events) until the current track of the kind has
    // finished loading or stopped, or 10 s.
    template <typename Key>
    bool waitLoaded() {
        return waitFor([this] {
            const auto track = current<Key>();
            return !track.loading || isStoppedState(track.state);
        });
    }
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

    TestAudioBackend backend;
    std::atomic<qint64> now{100000};
};

// Root mean square of the left channel over frames [from, to).
double leftRms(const QVector<float>& stereo, int from, int to);
