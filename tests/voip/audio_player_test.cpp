/*
 * Plays voice messages and songs on the loopback device of AudioRig and checks track states,
 * signals and the mixed sound. Nothing advances by itself: a test renders frames to move the
 * playback, ticks the fader to update states and gains, and changes the rig's clock for the volume
 * ramps. Track data is shared with the player's threads, so the tests read it under playerMutex or
 * through the rig's current(), which takes that lock itself.
 */
#include "audio_rig.h"
#include "history/records/media_records.h"
#include "storage/settingsvalues.h"
#include "voip/audio_init.h"
#include "voip/audio_player.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<AudioRig>();
        voice = readFixture(sineFixture("voice.wav", 3, 48000, 1, {"-c:a", "pcm_s16le"}));
        // An empty file means that ffmpeg failed, and no test could load its track.
        ASSERT_FALSE(voice.isEmpty());
    }
    // The rig has to go first: the player's slots hold plain pointers to the records, and the
    // members by themselves would be destroyed in the reverse order, records before rig.
    void TearDown() override { rig.reset(); }

    // The key holds the address of the record. The vector keeps pointers, so that address stays
    // valid when a later call makes the vector grow.
    AudioMsgUid voiceKey(const QString& id) {
        records.push_back(std::make_unique<AudioRecord>(id));
        records.back()->data = voice;
        return AudioMsgUid(records.back().get(), id);
    }
    int currentVoiceSlot() {
        QMutexLocker lock(&playerMutex());
        return audioPlayer->current<AudioMsgUid>();
    }
    // Plays the key and waits for its first data on a playing source.
    void startVoice(const AudioMsgUid& key) {
        // A failed assertion leaves just this helper; the calling test goes on and reports its own
        // failures as well.
        audioPlayer->play(key);
        ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    }

    std::unique_ptr<AudioRig> rig;
    QByteArray voice;
    std::vector<std::unique_ptr<AudioRecord>> records;
};

TEST_F(AudioPlayerTest, FiveVoiceMessagesRotateThroughTheSlots) {
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        audioPlayer->play(voiceKey(QStringLiteral("m%1").arg(i)));
        order.push_back(currentVoiceSlot());
    }
    // A new key moves to the next slot before it is stored, so the first one lands in slot 1 and
    // the fourth wraps round to 0. The fifth takes slot 1 again and pushes out m0.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0, 1}));
    // A key still held by a slot goes back to that slot.
    audioPlayer->play(AudioMsgUid(records[3].get(), QStringLiteral("m3")));
    // m3 was the fourth message and sits in slot 0. Treated as a new key it would have gone to
    // slot 2.
    EXPECT_EQ(currentVoiceSlot(), 0);
}

// A log-out frees every record but these: the slots moved past count as
// much as the current ones.
TEST_F(AudioPlayerTest, TheHeldRecordsAreThoseOfEverySlot) {
    EXPECT_TRUE(playerHeldRecords().voices.empty());
    audioPlayer->play(voiceKey(QStringLiteral("first")));
    audioPlayer->play(voiceKey(QStringLiteral("second")));
    DocumentRecord song(QStringLiteral("song"));
    audioPlayer->play(SongMsgUid(&song, QStringLiteral("song")));
    const PlayerHeldRecords held = playerHeldRecords();
    // The list follows the slots: the first message is in slot 1, the second in slot 2, and the
    // unused slots add nothing. Songs have slots of their own.
    EXPECT_EQ(held.voices, (std::vector<AudioRecord*>{records[0].get(), records[1].get()}));
    EXPECT_EQ(held.songs, std::vector<DocumentRecord*>{&song});
}

TEST_F(AudioPlayerTest, PlayingTheCurrentKeyAgainRestartsItWithoutAFade) {
    const AudioMsgUid key = voiceKey("again");
    startVoice(key);
    QSignalSpy cancels(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::loaderOnCancel));
    // 4800 is the start position in samples, 0.1 s at 48000 Hz. The loader hands it back as
    // skipStart once the track is loaded.
    audioPlayer->play(key, 4800);
    // The state is Playing at once, not Starting as after a change from a playing track, and the
    // loader gets no cancel for a key that stays current.
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerPlaying);
    EXPECT_EQ(cancels.count(), 0);
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    EXPECT_EQ(rig->current<AudioMsgUid>().skipStart, 4800);
}

TEST_F(AudioPlayerTest, ANewKeyFadesOutAPlayingTrackAndStartsWithAFadeIn) {
    const AudioMsgUid first = voiceKey("first");
    startVoice(first);
    rig->render(4800);
    QSignalSpy cancels(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::loaderOnCancel));
    QSignalSpy stops(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::stopped));
    const AudioMsgUid second = voiceKey("second");
    audioPlayer->play(second);
    {
        // The lock covers just this block, because waitLoaded below takes it again through
        // current().
        QMutexLocker lock(&playerMutex());
        // The first message is in slot 1. It keeps its position of 4800 while it fades out, as it
        // is still being heard.
        EXPECT_EQ(audioPlayer->tracks<AudioMsgUid>()[1].state, AudioPlayerFinishing);
        EXPECT_EQ(audioPlayer->tracks<AudioMsgUid>()[1].position, 4800);
        EXPECT_EQ(audioPlayer->currentTrack<AudioMsgUid>().state, AudioPlayerStarting);
    }
    ASSERT_EQ(cancels.count(), 1);
    EXPECT_EQ(cancels[0][0].value<AudioMsgUid>(), first);
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    // Half a second later the old track is stopped silently and the new one
    // plays at full gain.
    rig->renderUntil(48000, [&] { return rig->current<AudioMsgUid>().state == AudioPlayerPlaying; });
    QMutexLocker lock(&playerMutex());
    EXPECT_EQ(audioPlayer->tracks<AudioMsgUid>()[1].state, AudioPlayerStopped);
    EXPECT_EQ(audioPlayer->tracks<AudioMsgUid>()[1].position, 0);
    EXPECT_EQ(audioPlayer->currentTrack<AudioMsgUid>().state, AudioPlayerPlaying);
    // Receivers of signals may ask for the lock, so it is given up before events are processed.
    lock.unlock();
    QCoreApplication::processEvents();
    // The old track was replaced, not played to its end, so no stopped signal may come even after
    // the queued events have run.
    EXPECT_EQ(stops.count(), 0);
}

TEST_F(AudioPlayerTest, ANewKeyStopsAPausedTrackAndAnnouncesItAfterTheLock) {
    const AudioMsgUid first = voiceKey("paused");
    startVoice(first);
    audioPlayer->pauseResume(AudioTrackVoice);
    // Pausing fades out first: the state stays Pausing until rendering and fader ticks have
    // brought it to Paused.
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerPausing);
    ASSERT_TRUE(rig->renderUntil(48000, [&] { return rig->current<AudioMsgUid>().state == AudioPlayerPaused; }));

    QSignalSpy updates(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::updated));
    // A receiver of updated reads the state, which needs the lock.
    qint32 stateSeen = 0;
    QObject::connect(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::updated), [&](const AudioMsgUid&) {
        AudioMsgUid key;
        audioPlayer->currentState(&key, &stateSeen);
    });
    audioPlayer->play(voiceKey("next"));
    // No events were processed since play, so the signal must have been sent during the call
    // itself.
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates[0][0].value<AudioMsgUid>(), first);
    // A paused track has nothing to fade out, so the new one starts as Playing at once, and the
    // receiver already sees that state.
    EXPECT_EQ(stateSeen, AudioPlayerPlaying);
    QMutexLocker lock(&playerMutex());
    EXPECT_EQ(audioPlayer->tracks<AudioMsgUid>()[1].state, AudioPlayerStopped);
    EXPECT_EQ(audioPlayer->tracks<AudioMsgUid>()[1].position, 0);
}

TEST_F(AudioPlayerTest, PauseAndResumeKeepThePosition) {
    startVoice(voiceKey("resume"));
    rig->render(24000);
    audioPlayer->pauseResume(AudioTrackVoice);
    ASSERT_TRUE(rig->renderUntil(48000, [&] { return rig->current<AudioMsgUid>().state == AudioPlayerPaused; }));
    const qint64 pausedAt = rig->current<AudioMsgUid>().position;
    // The fade-out still plays some sound after the 24000 frames, so the pause may come later than
    // that but not earlier.
    EXPECT_GE(pausedAt, 24000);
    rig->render(48000);
    audioPlayer->pauseResume(AudioTrackVoice);
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerResuming);
    ASSERT_TRUE(rig->renderUntil(48000, [&] { return rig->current<AudioMsgUid>().state == AudioPlayerPlaying; }));
    // Nothing played while paused: the position goes on from the pause.
    const qint64 resumedAt = rig->current<AudioMsgUid>().position;
    EXPECT_GE(resumedAt, pausedAt);
    // The loop above renders at most 48000 frames; 4800 more, one step, are left as a margin.
    EXPECT_LT(resumedAt, pausedAt + 48000 + 4800);
}

TEST_F(AudioPlayerTest, PauseResumeOfAStoppedTrackOnlyWakesTheFader) {
    QSignalSpy timers(audioPlayer, &AudioPlayer::faderOnTimer);
    QSignalSpy suppressions(audioPlayer, &AudioPlayer::suppressSong);
    QSignalSpy unsuppressions(audioPlayer, &AudioPlayer::unsuppressSong);
    audioPlayer->pauseResume(AudioTrackVoice);
    EXPECT_EQ(timers.count(), 1);
    // The sum is zero just when neither signal came: a stopped voice message must not change the
    // volume of songs.
    EXPECT_EQ(suppressions.count() + unsuppressions.count(), 0);
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerStopped);
    // A kind that is no kind changes nothing.
    QMutexLocker lock(&playerMutex());
    // Both calls are made with the lock held, and both have to report that nothing changed.
    EXPECT_FALSE(audioPlayer->fadedStop(AudioTrackKind(5)));
    EXPECT_FALSE(audioPlayer->updatePlayPosition(AudioTrackKind(5)));
}

TEST_F(AudioPlayerTest, AVoiceMessageWithoutFileOrContentFails) {
    AudioRecord empty(QStringLiteral("nothing"));
    const AudioMsgUid key(&empty, QStringLiteral("nothing"));
    QSignalSpy errors(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::stoppedOnError));
    QSignalSpy stops(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::stopped));
    QSignalSpy unsuppressions(audioPlayer, &AudioPlayer::unsuppressSong);
    audioPlayer->play(key);
    // The error signal is sent during play, while stopped waits for the event loop. That is why
    // the count of stops is still 0 below and the test then has to wait for it.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(unsuppressions.count(), 1);
    EXPECT_EQ(stops.count(), 0);  // queued
    ASSERT_TRUE(stops.wait(20000));
    EXPECT_EQ(stops[0][0].value<AudioMsgUid>(), key);
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerStoppedOnError);
}

TEST_F(AudioPlayerTest, ASongWithoutFileOrContentIsOpenedAndStaysStopped) {
    DocumentRecord song(QStringLiteral("song"));
    const SongMsgUid key(&song, QStringLiteral("song"));
    QSignalSpy starts(audioPlayer, qOverload<const SongMsgUid&, qint64>(&AudioPlayer::loaderOnStart));
    // No open action is set yet, so this play has nothing to load and nothing to call; it must
    // leave the song stopped.
    audioPlayer->play(key);
    EXPECT_EQ(rig->current<SongMsgUid>().state, AudioPlayerStopped);
    EXPECT_EQ(starts.count(), 0);

    std::vector<DocumentRecord*> opened;
    // The action refers to variables of this test; the destructor of AudioRig puts the default
    // hooks back.
    audioPlayerHooks().openSong = [&](DocumentRecord* document) {
        opened.push_back(document);
        // The open action may play again; the lock is not held.
        audioPlayer->pauseResume(AudioTrackSong);
    };
    audioPlayer->play(key);
    EXPECT_EQ(opened, std::vector<DocumentRecord*>{&song});
    EXPECT_EQ(rig->current<SongMsgUid>().state, AudioPlayerStopped);
}

TEST_F(AudioPlayerTest, ASongIsDuckedToFivePercentWhileAVoiceMessagePlays) {
    DocumentRecord song(QStringLiteral("song"));
    song.data = readFixture(sineFixture("song.wav", 8, 48000, 1, {"-c:a", "pcm_s16le"}));
    AudioRecord silent(QStringLiteral("silent"));
    // The voice message is silent, so whatever is measured while it plays comes from the song
    // alone.
    silent.data = readFixture(
        makeFixture("silence.wav", {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", "4", "-c:a", "pcm_s16le"}));
    ASSERT_FALSE(song.data.isEmpty());
    ASSERT_FALSE(silent.data.isEmpty());

    audioPlayer->play(SongMsgUid(&song, QStringLiteral("song")));
    ASSERT_TRUE(rig->waitLoaded<SongMsgUid>());
    rig->tick();
    // The first 4800 frames are skipped, so a change of gain has time to settle before the level
    // is measured.
    const double full = leftRms(rig->render(9600), 4800, 9600);
    ASSERT_GT(full, 0.02);

    audioPlayer->play(AudioMsgUid(&silent, QStringLiteral("silent")));
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    // Halfway through the 500 ms ramp, then past it.
    rig->now += 250;
    rig->tick();
    const double half = leftRms(rig->render(9600), 4800, 9600);
    rig->now += 300;
    rig->tick();
    const double ducked = leftRms(rig->render(9600), 4800, 9600);
    // Halfway from 1 to 0.05 the gain is 1 - 0.95 * 250 / 500 = 0.525. The clock then stands at
    // 550 ms, past the end of the ramp, and the gain is 0.05.
    EXPECT_NEAR(half / full, 0.525, 0.03);
    EXPECT_NEAR(ducked / full, 0.05, 0.01);
    EXPECT_NEAR(suppressSongGain, 0.05, 1e-9);

    // The voice message ends: the song comes back over 500 ms.
    audioPlayer->pauseResume(AudioTrackVoice);
    // This tick comes before the clock moves, so the fader sees the pause at the old time; the 600
    // ms that follow then cover the whole ramp.
    rig->tick();
    rig->now += 600;
    rig->tick();
    const double back = leftRms(rig->render(9600), 4800, 9600);
    EXPECT_NEAR(back / full, 1.0, 0.02);
}

TEST_F(AudioPlayerTest, ANewSongVolumeTakesEffectAtTheNextTick) {
    DocumentRecord song(QStringLiteral("volume"));
    // Same name and arguments as in the ducking test, so makeFixture can hand back the file it
    // already made.
    song.data = readFixture(sineFixture("song.wav", 8, 48000, 1, {"-c:a", "pcm_s16le"}));
    audioPlayer->play(SongMsgUid(&song, QStringLiteral("volume")));
    ASSERT_TRUE(rig->waitLoaded<SongMsgUid>());
    rig->tick();
    const double before = leftRms(rig->render(9600), 4800, 9600);
    const double volume = Local::settings().songVolume;
    Local::settings().songVolume = volume / 2;
    emit audioPlayer->songVolumeChanged();
    rig->tick();
    const double after = leftRms(rig->render(9600), 4800, 9600);
    // The settings are shared by the whole program, so the old volume goes back before the result
    // is checked.
    Local::settings().songVolume = volume;
    EXPECT_NEAR(after / before, 0.5, 0.02);
}

}  // namespace
