// Runs with ALSOFT_DRIVERS=none: OpenAL Soft finds no device at all.
#include "audio_rig.h"
#include "history/records/media_records.h"
#include "resources/art_resources.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "voip/audio_init.h"
#include "voip/audio_player.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>

namespace {

// audioInit has to leave both objects in place when no device opens. The failure shows up on the
// track instead: a stopped signal with its key, and the state AudioPlayerStoppedOnError.
TEST(AudioWithoutDevice, PlayerAndRecorderExistAndTracksFail) {
    initArtResources();
    LogCapture log;
    audioInit();
    EXPECT_TRUE(log.contains(QStringLiteral("Audio Error: default sound device not present.")));
    EXPECT_EQ(audioDevice(), nullptr);
    ASSERT_NE(audioPlayer, nullptr);
    ASSERT_NE(audioCapture, nullptr);
    EXPECT_FALSE(captureAvailable);

    AudioRecord record(QStringLiteral("silent"));
    record.data = readFixture(sineFixture("silent.wav", 0.5, 48000, 1, {"-c:a", "pcm_s16le"}));
    const AudioMsgUid key(&record, QStringLiteral("silent"));
    // The spy has to exist before play, or a signal sent early would be missed.
    QSignalSpy stops(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::stopped));
    audioPlayer->play(key);
    ASSERT_TRUE(stops.wait(5000));
    EXPECT_EQ(stops[0][0].value<AudioMsgUid>(), key);
    qint32 state = 0;
    // The null pointer leaves the key out, as just the state is read here; its cast picks the
    // overload for voice messages.
    audioPlayer->currentState(static_cast<AudioMsgUid*>(nullptr), &state);
    EXPECT_EQ(state, AudioPlayerStoppedOnError);
    audioFinish();
}

TEST(AudioWithoutDevice, ProbeTellsWhyAndFails) {
    const QString file = sineFixture("probe.wav", 0.5, 48000, 1, {"-c:a", "pcm_s16le"});
    // The first round passes a file, the second takes the --record path; both have to end with
    // exit code 1 and a reason on standard error.
    for (const QStringList& arguments : {QStringList{file}, QStringList{"--record", "3", file + ".m4a"}}) {
        QProcess probe;
        probe.start(TestEnvironment::builtProgram("audio-probe"), arguments);
        ASSERT_TRUE(probe.waitForFinished(20000));
        EXPECT_EQ(probe.exitCode(), 1);
        EXPECT_TRUE(probe.readAllStandardError().contains("no ")) << arguments.join(' ').toStdString();
    }
}

}  // namespace
