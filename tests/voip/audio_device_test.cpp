// Runs with ALSOFT_DRIVERS=null: OpenAL Soft's default device mixes in real
// time into nothing, as a machine without a sound card allows.
#include "audio_rig.h"
#include "history/records/media_records.h"
#include "resources/art_resources.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "voip/audio_init.h"
#include "voip/audio_player.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

// Calls audioInit and audioFinish itself instead of using an AudioRig, so playback goes through
// the default device.
TEST(AudioDefaultDevice, OpensPlaysToTheEndAndPausesAgain) {
    initArtResources();
    LogCapture log;
    audioInit();
    ASSERT_NE(audioDevice(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Audio init time: ")));
    EXPECT_GT(notifyLengthMs, 0);

    AudioRecord record(QStringLiteral("short"));
    record.data = readFixture(sineFixture("short.m4a", 0.5, 44100, 2, {"-c:a", "aac"}));
    audioPlayer->play(AudioMsgUid(&record, QStringLiteral("short")));
    // Nothing is rendered by hand here: the device mixes in real time, so the 0.5 s sound has to
    // finish by itself within 5000 ms.
    EXPECT_TRUE(AudioRig::waitFor(
        [] {
            qint32 state = 0;
            // The cast gives the null pointer a type, which selects the voice message overload;
            // the test needs the state and not the key.
            audioPlayer->currentState(static_cast<AudioMsgUid*>(nullptr), &state);
            return state == AudioPlayerStoppedAtEnd;
        },
        5000));
    audioFinish();
    EXPECT_EQ(audioPlayer, nullptr);
    EXPECT_EQ(audioCapture, nullptr);
}

// Checks the program's contract: exit code 0 and "stopped at end" on standard output after
// playing, exit code 1 and a message on standard error when it cannot record.
TEST(AudioDefaultDevice, ProbePlaysAFileAndFindsNoCaptureDevice) {
    const QString file = sineFixture("probe.mp3", 0.5, 44100, 2, {"-c:a", "libmp3lame"});
    QProcess probe;
    probe.start(TestEnvironment::builtProgram("audio-probe"), {file});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();
    EXPECT_TRUE(probe.readAllStandardOutput().contains("stopped at end"));

    // The same QProcess may be started again because the first run has finished.
    probe.start(TestEnvironment::builtProgram("audio-probe"), {"--record", "3", file + ".m4a"});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitCode(), 1);
    EXPECT_TRUE(probe.readAllStandardError().contains("no capture device"));
}

}  // namespace
