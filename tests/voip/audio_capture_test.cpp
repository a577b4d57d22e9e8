/*
 * Feeds synthetic samples to a scripted capture device and checks what the global audioCapture
 * makes of them. The tests start and stop a recording by emitting its captureOnStart and
 * captureOnStop signals, then wait on signal spies and captured log text for the outcome. They
 * cover the AAC result, recordings too short or not wanted, level reports, and a device that fails
 * or is not there. The samples go in between start and stop, and a spy must exist before the
 * action it watches.
 */
#include "audio_rig.h"
#include "history/records/media_records.h"
#include "support/log_capture.h"
#include "voip/audio_capture.h"
#include "voip/audio_player.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// Gives a 440 Hz tone at 48000 Hz, so one period is about 109 samples. The phase restarts at zero
// on each call, and the amplitude has to stay within 32767 to fit the 16-bit cast.
QVector<qint16> sine(int count, double amplitude = 12000) {
    QVector<qint16> samples(count);
    for (int i = 0; i < count; ++i) {
        samples[i] = qint16(std::lround(amplitude * std::sin(2 * M_PI * 440 * i / 48000.0)));
    }
    return samples;
}

// Writes the bytes to a temporary file for ffprobe and returns its one comma-separated line, which
// for a recording begins with "aac,48000,1" and ends with duration_ts. If ffprobe cannot run, the
// result is empty and the caller's size check fails.
QString probe(const QByteArray& mp4) {
    QTemporaryDir dir;
    QFile file(dir.filePath("voice.m4a"));
    file.open(QIODevice::WriteOnly);
    file.write(mp4);
    // Closing flushes the buffered bytes, so ffprobe finds the whole file.
    file.close();
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels,duration_ts", "-of",
                              "csv=p=0", file.fileName()});
    ffprobe.waitForFinished(30000);
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

class AudioCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { rig = std::make_unique<AudioRig>(); }
    void TearDown() override { rig.reset(); }

    // Records the samples and stops with or without a result.
    void record(const QVector<qint16>& samples, bool needResult) {
        // The samples are fed after the start and before the stop, so they belong to this
        // recording alone.
        emit audioCapture->captureOnStart();
        rig->backend.captureScript->feed(samples);
        emit audioCapture->captureOnStop(needResult);
    }

    std::unique_ptr<AudioRig> rig;
};

TEST_F(AudioCaptureTest, TwoSecondsGiveAnAacMp4ThatPlaysAsLong) {
    ASSERT_TRUE(captureAvailable);
    QSignalSpy done(audioCapture, &AudioCapture::onDone);
    QSignalSpy errors(audioCapture, &AudioCapture::onError);
    record(sine(96000), true);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(errors.count(), 0);
    // The first signal argument is the encoded file, the second the number of samples it stands
    // for.
    const QByteArray mp4 = done[0][0].toByteArray();
    // 96000 samples rounded up to whole frames of 1024.
    EXPECT_EQ(done[0][1].toInt(), 94 * 1024);
    const QStringList stream = probe(mp4).split(',');
    ASSERT_EQ(stream.size(), 4);
    EXPECT_EQ(stream.mid(0, 3).join(','), QStringLiteral("aac,48000,1"));
    // The encoder was drained before the trailer: no captured sample is
    // missing from the stream's length.
    EXPECT_GE(stream[3].toInt(), 96000);

    AudioRecord voice(QStringLiteral("recorded"));
    voice.data = mp4;
    // The key is built on the address of voice, so the record has to outlive the playback below.
    audioPlayer->play(AudioMsgUid(&voice, QStringLiteral("recorded")));
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    const auto track = rig->current<AudioMsgUid>();
    EXPECT_EQ(track.frequency, 48000);
    EXPECT_NEAR(double(track.duration), 94 * 1024, 2048);
    // The start is silent, the middle is not.
    const QVector<float> output = rig->render(48000 * 2);
    EXPECT_LT(leftRms(output, 0, 18000), 0.001);
    EXPECT_GT(leftRms(output, 40000, 80000), 0.05);
}

TEST_F(AudioCaptureTest, ShortRecordingsGiveNothingAndUnwantedOnesNoResult) {
    LogCapture log;
    QSignalSpy done(audioCapture, &AudioCapture::onDone);
    // 38400 samples at 48000 Hz are 0.8 s. A result was asked for, so onDone still comes, but with
    // no bytes and a count of zero.
    record(sine(38400), true);  // 0.8 s
    ASSERT_TRUE(done.wait(5000));
    EXPECT_TRUE(done[0][0].toByteArray().isEmpty());
    EXPECT_EQ(done[0][1].toInt(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Audio Capture: stopping (need result: 1), size: 0, samples: 0")));

    record(sine(96000), false);
    // No signal announces an unwanted recording, so the log line is the sign that the stop was
    // handled. Events still queued are then delivered before the count, which must stay at the one
    // from the first recording.
    ASSERT_TRUE(AudioRig::waitFor([&] { return log.contains("Audio Capture: stopping (need result: 0)"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count(), 1);
}

TEST_F(AudioCaptureTest, TheFirstLevelReportComesAfter4800SamplesAndIsSilent) {
    QSignalSpy updates(audioCapture, &AudioCapture::onUpdate);
    emit audioCapture->captureOnStart();
    rig->backend.captureScript->feed(sine(4800));
    // Waits until the device has been read; without that, a count of zero updates would prove
    // nothing.
    ASSERT_TRUE(AudioRig::waitFor([&] { return rig->backend.captureScript->reads > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(updates.count(), 0);
    // One more sample makes 4801, which crosses the threshold and brings the report.
    rig->backend.captureScript->feed(sine(1));
    ASSERT_TRUE(updates.wait(20000));
    EXPECT_EQ(updates[0][0].value<qint16>(), 0);
    EXPECT_EQ(updates[0][1].toInt(), 4801);
    // Past the silent start and the fade-in the level is the mean loudness.
    rig->backend.captureScript->feed(sine(40000));
    ASSERT_TRUE(updates.wait(20000));
    rig->backend.captureScript->feed(sine(9600));
    ASSERT_TRUE(updates.wait(20000));
    // The mean of a rectified sine is 2/pi of its peak: 12000 * 2 / pi is about 7639, with 200
    // allowed either way.
    EXPECT_NEAR(double(updates.last()[0].value<qint16>()), 12000 * 2 / M_PI, 200);
    emit audioCapture->captureOnStop(false);
}

TEST_F(AudioCaptureTest, ADeviceLostInMidRecordingEndsItOnceAndTheNextOneWorks) {
    // One failing query, and a device gone for good (every query fails,
    // the last one of the stop too).
    for (const bool forGood : {false, true}) {
        SCOPED_TRACE(forGood ? "lost for good" : "one failure");
        LogCapture log;
        QSignalSpy done(audioCapture, &AudioCapture::onDone);
        QSignalSpy errors(audioCapture, &AudioCapture::onError);
        emit audioCapture->captureOnStart();
        rig->backend.captureScript->feed(sine(60000));
        ASSERT_TRUE(AudioRig::waitFor([&] { return rig->backend.captureScript->reads > 0; }));
        {
            // The failure flags and the new samples change under one lock, so the capturing side
            // cannot see one without the other.
            QMutexLocker lock(&rig->backend.captureScript->mutex);
            rig->backend.captureScript->failNext = true;
            rig->backend.captureScript->lost = forGood;
            rig->backend.captureScript->pending += sine(100);
        }
        ASSERT_TRUE(errors.wait(5000));
        EXPECT_TRUE(log.contains(QStringLiteral("Audio Error: (capture) ")));
        // Idle again: the stop asks nothing of the lost recording.
        emit audioCapture->captureOnStop(true);
        // Runs the event loop for a while, so that a late onDone or a second onError would be
        // counted.
        QTest::qWait(200);
        EXPECT_EQ(done.count(), 0);
        EXPECT_EQ(errors.count(), 1);

        {
            QMutexLocker lock(&rig->backend.captureScript->mutex);
            // Leftover samples would be added to the next recording and spoil its exact count of
            // 94 * 1024.
            rig->backend.captureScript->pending.clear();
            rig->backend.captureScript->lost = false;
        }
        record(sine(96000), true);
        ASSERT_TRUE(done.wait(10000));
        EXPECT_EQ(done[0][1].toInt(), 94 * 1024);
    }
}

// The rig is built without a capture device. A start request is still answered, with onError and a
// log line, so a caller is not left waiting.
TEST(AudioCaptureWithoutDevice, StartingAnywayReportsTheMissingDevice) {
    AudioRig rig(false);
    EXPECT_FALSE(captureAvailable);
    LogCapture log;
    QSignalSpy errors(audioCapture, &AudioCapture::onError);
    emit audioCapture->captureOnStart();
    ASSERT_TRUE(errors.wait(5000));
    EXPECT_TRUE(log.contains(QStringLiteral("Audio Error: capture device not present!")));
}

}  // namespace
