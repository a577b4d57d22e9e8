/*
 * Gives the audio tests a player without sound hardware: sound is mixed on request, recorded
 * samples come from a script, and time is a number the test sets. AudioRig installs its backend
 * and clock before it starts the audio part and takes them away after it has stopped it. The
 * fixture functions make media files with the ffmpeg program and reuse them within one run.
 */
#include "audio_rig.h"

#include "resources/art_resources.h"
#include "voip/audio_fader.h"
#include "voip/audio_init.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QThread>

#include <cmath>

namespace {

// Created at the first use and removed with its files when the program ends.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

}  // namespace

QString makeFixture(const QString& name, const QStringList& arguments) {
    const QString path = scratch().filePath(name);
    // The name alone decides: a second call with the same name but other arguments gets the first
    // file.
    if (QFile::exists(path)) {
        return path;
    }
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments + QStringList{path});
    // A program that cannot be started also ends up here, as waitForFinished then returns false.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg failed for %s: %s", qPrintable(name), ffmpeg.readAllStandardError().constData());
        return QString();
    }
    return path;
}

QString sineFixture(const QString& name, double seconds, int rate, int channels, const QStringList& codec) {
    return makeFixture(name, QStringList{"-f", "lavfi", "-i",
                                         QStringLiteral("sine=frequency=440:duration=%1:sample_rate=%2")
                                             .arg(seconds)
                                             .arg(rate),
                                         "-ac", QString::number(channels)} +
                                 codec);
}

QByteArray readFixture(const QString& path) {
    QFile file(path);
    // A missing file and an empty one look the same to the caller, so tests check for an empty
    // result before they use it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ScriptedCapture::start() {
    QMutexLocker lock(&script_->mutex);
    script_->started = true;
}

void ScriptedCapture::stop() {
    QMutexLocker lock(&script_->mutex);
    script_->started = false;
}

int ScriptedCapture::available() {
    QMutexLocker lock(&script_->mutex);
    return script_->pending.size();
}

// count may not exceed what available() reported: the copy does not check it and would read past
// the pending samples.
void ScriptedCapture::read(qint16* samples, int count) {
    QMutexLocker lock(&script_->mutex);
    std::copy(script_->pending.constBegin(), script_->pending.constBegin() + count, samples);
    script_->pending.remove(0, count);
    ++script_->reads;
}

ALCenum ScriptedCapture::error() {
    QMutexLocker lock(&script_->mutex);
    const bool fail = script_->failNext || script_->lost;
    // failNext is used up by one query, while lost keeps failing until the test clears it.
    script_->failNext = false;
    return fail ? ALC_INVALID_DEVICE : ALC_NO_ERROR;
}

std::unique_ptr<Voip::CaptureDevice> TestAudioBackend::openCapture(const QString& name, ALCuint, ALCenum,
                                                                   ALCsizei) {
    if (!captureScript || name != QLatin1String("scripted")) {
        return nullptr;
    }
    // The device shares the script with the test, so the test can go on feeding samples after the
    // device is open.
    return std::make_unique<ScriptedCapture>(captureScript);
}

AudioRig::AudioRig(bool withCapture) {
    initArtResources();
    if (!withCapture) {
        // Without a script the backend names no capture device and opens none.
        backend.captureScript.reset();
    }
    Voip::setAudioBackend(&backend);
    // The clock reads a member of this rig, so the destructor has to remove it, after audioFinish
    // has ended its use.
    setAudioClock([this] { return now.load(); });
    audioInit();
}

AudioRig::~AudioRig() {
    audioFinish();
    setAudioClock(nullptr);
    Voip::setAudioBackend(nullptr);
    audioLimits() = AudioLimits();
    audioPlayerHooks() = AudioPlayerHooks();
}

void AudioRig::tick() {
    // Waits until the fader's thread has run the slot. Called from that thread itself, it would
    // never return.
    QMetaObject::invokeMethod(audioPlayer->fader(), "onTimer", Qt::BlockingQueuedConnection);
}

QVector<float> AudioRig::render(int frames) {
    return backend.render(frames);
}

bool AudioRig::renderUntil(int frames, const std::function<bool()>& condition, int step) {
    for (int done = 0; done < frames; done += step) {
        // The order matters: the tick sees the frames just mixed, and the signals it queues are
        // delivered before the condition is tested.
        render(step);
        tick();
        QCoreApplication::processEvents();
        if (condition()) {
            return true;
        }
    }
    return condition();
}

bool AudioRig::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

double leftRms(const QVector<float>& stereo, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) {
        sum += double(stereo[2 * i]) * stereo[2 * i];
    }
    // An empty range gives 0 instead of a division by zero.
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}
