/*
 * Checks how the fader changes gains, track states and the device's pause over time. Most tests
 * move the rig's clock or render samples by hand and then call tick, after which the gain or state
 * is compared with a computed value. The idle pause of the device is different: it runs on real
 * time, so that test sleeps. Gains and track fields shared with the player are accessed under
 * playerMutex.
 */
#include "audio_rig.h"
#include "history/records/media_records.h"
#include "voip/audio_fader.h"
#include "voip/audio_player.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include <memory>

namespace {

class AudioFaderTest : public ::testing::Test {
protected:
    void SetUp() override { rig = std::make_unique<AudioRig>(); }
    void TearDown() override { rig.reset(); }

    // Overrides the length of the notification sound, which sets how long suppressAll holds the
    // other sounds down.
    void setNotifyLength(qint64 ms) {
        QMutexLocker lock(&playerMutex());
        notifyLengthMs = ms;
    }
    double allGain() {
        QMutexLocker lock(&playerMutex());
        return suppressAllGain;
    }

    std::unique_ptr<AudioRig> rig;
};

// For 2000 ms the gain falls from 1.0 to 0.2 in the first 150 ms, holds until 500 ms before the
// end and then climbs back. At 1900 ms that is 0.2 + 0.8 * 400 / 500 = 0.84. With 400 ms the gain
// stays at 1.0 throughout.
TEST_F(AudioFaderTest, SuppressAllDipsForTheNotificationLength) {
    struct Point {
        qint64 atMs;
        double gain;
    };
    struct Curve {
        qint64 lengthMs;
        std::vector<Point> points;
    };
    const Curve curves[] = {
        {2000, {{0, 1.0}, {75, 0.6}, {150, 0.2}, {1000, 0.2}, {1500, 0.2}, {1750, 0.6}, {1900, 0.84}, {2000, 1.0}}},
        {400, {{0, 1.0}, {75, 1.0}, {150, 1.0}, {399, 1.0}, {400, 1.0}}},
    };
    for (const Curve& curve : curves) {
        SCOPED_TRACE(curve.lengthMs);
        setNotifyLength(curve.lengthMs);
        const qint64 start = rig->now;
        emit audioPlayer->suppressAll();
        for (const Point& point : curve.points) {
            rig->now = start + point.atMs;
            rig->tick();
            EXPECT_NEAR(allGain(), point.gain, 1e-9) << "at " << point.atMs << " ms";
        }
        // Moves well past the end of this curve, so that the next one starts from full gain.
        rig->now += 10000;
        rig->tick();
    }
}

TEST_F(AudioFaderTest, SongSuppressionRampsOnceAndUnsuppressingAloneDoesNothing) {
    auto songGain = [] {
        QMutexLocker lock(&playerMutex());
        return suppressSongGain;
    };
    // With no suppression before it, this must leave the gain at 1.0 and start no ramp.
    emit audioPlayer->unsuppressSong();
    rig->tick();
    EXPECT_NEAR(songGain(), 1.0, 1e-9);

    const qint64 start = rig->now;
    emit audioPlayer->suppressSong();
    rig->tick();
    rig->now = start + 250;
    emit audioPlayer->suppressSong();  // a second one starts no new ramp
    rig->tick();
    // The ramp goes from 1.0 to 0.05 in 500 ms, so halfway it is 1.0 - 0.95 / 2 = 0.525. Had the
    // second signal restarted it, the value would be higher.
    EXPECT_NEAR(songGain(), 0.525, 1e-9);
    rig->now = start + 500;
    rig->tick();
    EXPECT_NEAR(songGain(), 0.05, 1e-9);

    emit audioPlayer->unsuppressSong();
    rig->tick();
    rig->now = start + 750;
    rig->tick();
    // The way back takes 500 ms as well and passes the same midpoint.
    EXPECT_NEAR(songGain(), 0.525, 1e-9);
    rig->now = start + 1000;
    rig->tick();
    EXPECT_NEAR(songGain(), 1.0, 1e-9);
}

TEST_F(AudioFaderTest, TheDeviceIsPausedOnceWhenIdleAndAPendingPauseIsCancelled) {
    // audioInit leaves the device paused.
    EXPECT_EQ(rig->backend.pauses(), 1);
    EXPECT_TRUE(audioPlayer->fader()->devicePaused());

    // An idle tick arms the pause; a track starting within the 3000 ms
    // resumes the device and cancels it.
    rig->tick();
    AudioRecord record(QStringLiteral("long"));
    record.data = readFixture(sineFixture("long.wav", 10, 48000, 1, {"-c:a", "pcm_s16le"}));
    audioPlayer->play(AudioMsgUid(&record, QStringLiteral("long")));
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    EXPECT_EQ(rig->backend.resumes(), 1);
    // The song suppression ends; the track still plays (nothing renders).
    rig->now += 1000;
    rig->tick();
    // Sleeps in real time past the 3000 ms delay, so a pause that was not cancelled would have
    // happened by now.
    QThread::msleep(3400);
    rig->tick();
    EXPECT_EQ(rig->backend.pauses(), 1);

    // Stopped, nothing sounds: 3000 ms later the device pauses, once.
    audioPlayer->stopAndClear();
    // The stop is not immediate: output has to be rendered before the state reads stopped.
    ASSERT_TRUE(rig->renderUntil(48000, [&] { return rig->current<AudioMsgUid>().state == AudioPlayerStopped; }));
    ASSERT_TRUE(AudioRig::waitFor([&] { return rig->backend.pauses() == 2; }, 5000));
    // Leaves time for a second, unwanted pause to show up in the count.
    QThread::msleep(300);
    EXPECT_EQ(rig->backend.pauses(), 2);
    EXPECT_EQ(rig->backend.resumes(), 1);
}

// The track is 0.2 s, or 9600 samples, and 19200 are rendered while it is pausing. The source runs
// out first, and the state must then record both facts: paused, and at the end.
TEST_F(AudioFaderTest, APausingTrackThatRunsDryIsPausedAtEnd) {
    AudioRecord record(QStringLiteral("short"));
    record.data = readFixture(sineFixture("short.wav", 0.2, 48000, 1, {"-c:a", "pcm_s16le"}));
    const AudioMsgUid key(&record, QStringLiteral("short"));
    audioPlayer->play(key);
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    QSignalSpy stops(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::stopped));
    audioPlayer->pauseResume(AudioTrackVoice);
    rig->render(19200);
    rig->tick();
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerPausedAtEnd);
    ASSERT_TRUE(stops.wait(20000));
    EXPECT_EQ(stops[0][0].value<AudioMsgUid>(), key);

    // Resumed from the end, it plays from its stored position to the end.
    audioPlayer->pauseResume(AudioTrackVoice);
    // The same call that paused the track now resumes it, since pauseResume acts on the current
    // state.
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerResuming);
    ASSERT_TRUE(rig->renderUntil(48000, [&] { return rig->current<AudioMsgUid>().state == AudioPlayerStoppedAtEnd; }));
}

TEST_F(AudioFaderTest, PositionsAreAnnouncedInStepsOfAtLeast2400Samples) {
    AudioRecord record(QStringLiteral("steps"));
    record.data = readFixture(sineFixture("steps.wav", 3, 48000, 1, {"-c:a", "pcm_s16le"}));
    audioPlayer->play(AudioMsgUid(&record, QStringLiteral("steps")));
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    rig->render(24000);  // the fade-in
    rig->tick();
    // Delivers what the fade-in left in the event queue before the spy starts counting.
    QCoreApplication::processEvents();
    QSignalSpy updates(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::updated));
    const qint64 before = rig->current<AudioMsgUid>().position;
    rig->render(2000);
    rig->tick();
    // 2000 samples are below the step of 2400, so the stored position does not move yet.
    EXPECT_EQ(rig->current<AudioMsgUid>().position, before);
    rig->render(1000);
    rig->tick();
    // The step is a minimum and not a grid: the position jumps by all 3000 samples rendered since
    // the last announcement.
    EXPECT_EQ(rig->current<AudioMsgUid>().position, before + 3000);
    ASSERT_TRUE(updates.wait(20000));
    EXPECT_EQ(updates.count(), 1);
}

TEST_F(AudioFaderTest, ADrySourceWhileLoadingKeepsItsStateAndALoadedTrackAsksForNothing) {
    AudioRecord record(QStringLiteral("five"));
    record.data = readFixture(sineFixture("five.wav", 5, 48000, 1, {"-c:a", "pcm_s16le"}));
    const AudioMsgUid key(&record, QStringLiteral("five"));
    audioPlayer->play(key);
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    // skipEnd counts the samples still to be loaded. At zero there is nothing to preload, even
    // with just one second of sound left after the render below.
    EXPECT_EQ(rig->current<AudioMsgUid>().skipEnd, 0);
    QSignalSpy preloads(audioPlayer->fader(), qOverload<const AudioMsgUid&>(&AudioPlayerFader::needToPreload));
    rig->render(4 * 48000);
    rig->tick();
    EXPECT_EQ(preloads.count(), 0);

    // Data still on its way: the source running dry does not end the track.
    {
        QMutexLocker lock(&playerMutex());
        // Set by hand to imitate a request still under way, under the lock because the player
        // shares this field.
        audioPlayer->currentTrack<AudioMsgUid>().loading = true;
    }
    // Four seconds and two more exceed the five of the track, so the source is dry at the next
    // tick.
    rig->render(2 * 48000);
    rig->tick();
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerPlaying);
    {
        QMutexLocker lock(&playerMutex());
        audioPlayer->currentTrack<AudioMsgUid>().loading = false;
    }
    // Nothing new is rendered: clearing the flag is enough for the same dry source to end the
    // track and reset its position.
    rig->tick();
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerStoppedAtEnd);
    EXPECT_EQ(rig->current<AudioMsgUid>().position, 0);
}

}  // namespace
