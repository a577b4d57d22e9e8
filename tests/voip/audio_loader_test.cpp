/*
 * Plays generated, damaged and hostile media through the global audioPlayer and checks what the
 * loader queues in OpenAL or why it refuses. The usual path is key, which wraps the data in a
 * record, then play, then waitLoaded, after which the test reads a copy of the track or renders on
 * to its end. Refusals are seen as a stoppedOnError signal, a log line and the state
 * AudioPlayerStoppedAtStart. A track's skipStart, samplesCount and skipEnd split its length into
 * dropped, queued and still unloaded samples, and several tests rest on that sum.
 */
#include "audio_rig.h"
#include "history/records/media_records.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "voip/ffmpeg_setup.h"
#include "voip/audio_loaders.h"
#include "voip/audio_player.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

extern "C" {
#include <libavutil/mem.h>
}

#include <memory>

namespace {

// The format as OpenAL reports it for a queued buffer, which shows what the loader really handed
// over.
struct QueuedFormat {
    ALint channels = 0;
    ALint bits = 0;
    ALint frequency = 0;
};

// Builds a new rig for each test and keeps the record behind the current key alive.
class AudioLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { rig = std::make_unique<AudioRig>(); }
    void TearDown() override { rig.reset(); }

    // Each call replaces the record, so only the key from the latest call points at a live one.
    // Tests pass either the bytes or a path to a file on disk.
    AudioMsgUid key(const QByteArray& data, const QString& file = QString()) {
        record = std::make_unique<AudioRecord>(QStringLiteral("loaded"));
        record->data = data;
        record->file.location = LocalFileRecord::fromPath(file);
        return AudioMsgUid(record.get(), QStringLiteral("loaded"));
    }
    // Reads the first buffer of the current track, so it is of use only once waitLoaded has
    // succeeded. The lock keeps the player from changing the track meanwhile.
    QueuedFormat queuedFormat() {
        QMutexLocker lock(&playerMutex());
        const auto& track = audioPlayer->currentTrack<AudioMsgUid>();
        QueuedFormat format;
        alGetBufferi(track.buffers[0], AL_CHANNELS, &format.channels);
        alGetBufferi(track.buffers[0], AL_BITS, &format.bits);
        alGetBufferi(track.buffers[0], AL_FREQUENCY, &format.frequency);
        return format;
    }
    // Renders until the track stops at its end, with 48000 samples to spare. The output runs at
    // 48000 Hz: one second of a 44100 Hz track takes 48000 output samples, within the 44100 +
    // 48000 allowed.
    bool playsToTheEnd(qint64 frames) {
        return rig->renderUntil(int(frames) + 48000, [&] {
            return rig->current<AudioMsgUid>().state == AudioPlayerStoppedAtEnd;
        });
    }

    std::unique_ptr<AudioRig> rig;
    // Owned here because an AudioMsgUid refers to the record by address.
    std::unique_ptr<AudioRecord> record;
};

// Conversion, where it is needed, always gives 16-bit stereo in this table, even from one channel:
// raw.aac is mono and is queued with two. Mono or 8-bit buffers appear where the decoder already
// delivers such samples.
TEST_F(AudioLoaderTest, EveryFormatIsQueuedAsOpenAlTakesItAndPlaysToTheEnd) {
    struct Case {
        const char* file;
        int rate;
        int channels;
        QStringList codec;
        QueuedFormat queued;
    };
    const Case cases[] = {
        // Packed 16-bit stereo at 44100 Hz goes in as it is.
        {"s16.wav", 44100, 2, {"-c:a", "pcm_s16le"}, {2, 16, 44100}},
        // WavPack decodes to planar 16-bit: converted to packed stereo.
        {"s16p.wv", 44100, 2, {"-c:a", "wavpack"}, {2, 16, 44100}},
        // Planar mono is packed already.
        {"s16p_mono.wv", 48000, 1, {"-c:a", "wavpack"}, {1, 16, 48000}},
        {"u8.wav", 48000, 1, {"-c:a", "pcm_u8"}, {1, 8, 48000}},
        {"u8_stereo.wav", 44100, 2, {"-c:a", "pcm_u8"}, {2, 8, 44100}},
        // Other rates are converted to 48000 Hz stereo.
        {"s16_22050.wav", 22050, 1, {"-c:a", "pcm_s16le"}, {2, 16, 48000}},
        {"f32.wav", 48000, 2, {"-c:a", "pcm_f32le"}, {2, 16, 48000}},
        {"aac.m4a", 44100, 2, {"-c:a", "aac"}, {2, 16, 44100}},
        {"raw.aac", 48000, 1, {"-c:a", "aac", "-f", "adts"}, {2, 16, 48000}},
        {"lame.mp3", 44100, 2, {"-c:a", "libmp3lame"}, {2, 16, 44100}},
        {"lossless.flac", 48000, 2, {"-c:a", "flac"}, {2, 16, 48000}},
        {"vorbis.ogg", 44100, 2, {"-c:a", "libvorbis"}, {2, 16, 44100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray data = readFixture(sineFixture(c.file, 1, c.rate, c.channels, c.codec));
        // An empty fixture would look like a loader failure, so it is ruled out first.
        ASSERT_FALSE(data.isEmpty());
        audioPlayer->play(key(data));
        ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
        const auto track = rig->current<AudioMsgUid>();
        ASSERT_EQ(track.state, AudioPlayerPlaying);
        EXPECT_EQ(track.frequency, c.queued.frequency);
        // About one second, however the container counts it.
        EXPECT_NEAR(double(track.duration) / track.frequency, 1.0, 0.1);
        const QueuedFormat queued = queuedFormat();
        EXPECT_EQ(queued.channels, c.queued.channels);
        EXPECT_EQ(queued.bits, c.queued.bits);
        EXPECT_EQ(queued.frequency, c.queued.frequency);
        // Half a second is rendered and the level is taken from its second half, when the fade-in
        // has had 12000 samples to rise.
        const QVector<float> output = rig->render(24000);
        EXPECT_GT(leftRms(output, 12000, 24000), 0.02);
        EXPECT_TRUE(playsToTheEnd(track.frequency));
        // Lets the fader see the finished track before the next case plays in the same rig.
        rig->tick();
    }
}

TEST_F(AudioLoaderTest, ARescaledDurationIsRoundedUp) {
    // 22050 samples of 22050 Hz are 48000 at 48000 Hz; one more sample
    // rounds up.
    const QByteArray data = readFixture(makeFixture(
        "odd.wav", {"-f", "lavfi", "-i", "sine=sample_rate=22050", "-af", "atrim=end_sample=22051", "-c:a", "pcm_s16le"}));
    audioPlayer->play(key(data));
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    // Loaded to the end at once: the duration is what was decoded, and the
    // open gave the rounded-up length before.
    EXPECT_EQ(rig->current<AudioMsgUid>().skipEnd, 0);
    // 22051 * 48000 / 22050 is 48002.18, rounded up to 48003. The margin of 3 leaves room for the
    // number of samples the conversion really delivers.
    EXPECT_NEAR(double(rig->current<AudioMsgUid>().duration), 48003.0, 3.0);
}

TEST_F(AudioLoaderTest, AFileIsReadFromDiskToo) {
    // The key carries no bytes, which leaves the path as the source.
    const QString path = sineFixture("disk.flac", 1, 48000, 2, {"-c:a", "flac"});
    audioPlayer->play(key(QByteArray(), path));
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerPlaying);
    EXPECT_TRUE(playsToTheEnd(48000));
}

TEST_F(AudioLoaderTest, BadMediaStopAtStartWithTheirLogLine) {
    const QByteArray good = readFixture(sineFixture("good.m4a", 2, 48000, 1, {"-c:a", "aac"}));
    QByteArray corrupted = good;
    // The first 16 bytes stay, so the data still begins like an MP4. After them every seventh byte
    // is changed, as XOR with a non-zero mask cannot leave a byte as it was.
    for (int i = 16; i < corrupted.size(); i += 7) {
        corrupted[i] = char(corrupted[i] ^ 0x5a);
    }
    // The line is a fragment to look for. For the corrupted file it is just the common prefix, as
    // the test does not fix the step at which the damage is noticed.
    struct Case {
        const char* name;
        QByteArray data;
        const char* line;
    };
    const Case cases[] = {
        {"five bytes", QByteArray("abcde"), "Audio Error: could not read header from file '', data size 5"},
        {"not media", QByteArray(4096, 'x'), "Audio Error: Unable to avformat_open_input"},
        {"corrupted", corrupted, "Audio Error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that a line from an earlier one cannot satisfy the
        // check.
        LogCapture log;
        const AudioMsgUid played = key(c.data);
        QSignalSpy errors(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::stoppedOnError));
        audioPlayer->play(played);
        ASSERT_TRUE(errors.wait(5000));
        EXPECT_EQ(errors[0][0].value<AudioMsgUid>(), played);
        // The state remains until clearStoppedAtStart is called with the same key, which gives the
        // interface time to show the failure.
        EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerStoppedAtStart);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.line))) << log.text().toStdString();
        // Once the failure is shown, the slot is an ordinary stopped one.
        audioPlayer->clearStoppedAtStart(played);
        EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerStopped);
    }
}

TEST_F(AudioLoaderTest, AChunkClaimingHundredsOfMegabytesIsNotAllocated) {
    // One byte over the limit given to FFmpeg, so av_malloc returns null. Passing that null to
    // av_free does nothing.
    void* huge = av_malloc(kFfmpegMaxAllocation + 1);
    EXPECT_EQ(huge, nullptr);
    av_free(huge);
    // A WAV file whose RIFF INFO list claims 888 MB: FFmpeg's demuxer would
    // allocate that much before reading it.
    LogCapture log;
    const AudioMsgUid played =
        key(readFixture(TestEnvironment::sourceDir() + "/tests/voip/corpus/loader/huge_info_list.wav"));
    // If the corpus file could not be read, the player would fail for another reason and the check
    // would mean little.
    ASSERT_FALSE(played.audio->data.isEmpty());
    QSignalSpy errors(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::stoppedOnError));
    audioPlayer->play(played);
    ASSERT_TRUE(errors.wait(5000));
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerStoppedAtStart);
    EXPECT_TRUE(log.contains(QStringLiteral("Audio Error: Unable to avformat_open_input"))) << log.text().toStdString();
}

// Half a file may still hold playable sound. An MP4 that keeps its index at the end loses it when
// cut, so stopping at the start is accepted too; a track that does start must reach its end.
TEST_F(AudioLoaderTest, TruncatedMediaPlayWhatTheyHold) {
    for (const char* file : {"cut.m4a", "cut.mp3", "cut.flac"}) {
        SCOPED_TRACE(file);
        const QByteArray whole = readFixture(sineFixture(file, 2, 44100, 2, {}));
        audioPlayer->play(key(whole.left(whole.size() / 2)));
        ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
        const auto track = rig->current<AudioMsgUid>();
        ASSERT_TRUE(track.state == AudioPlayerPlaying || track.state == AudioPlayerStoppedAtStart) << track.state;
        if (track.state == AudioPlayerPlaying) {
            EXPECT_TRUE(playsToTheEnd(2 * 44100));
        }
    }
}

TEST_F(AudioLoaderTest, AStreamPastTheLimitsIsRefused) {
    // Too long for the cap, and a rate so low that converting one frame to
    // 48000 Hz would take hundreds of megabytes.
    audioLimits().maxSeconds = 1;
    // The filter relabels the samples as 100 Hz without resampling them, which puts that rate into
    // the WAV header.
    const QByteArray slow = readFixture(makeFixture(
        "slow.wav", {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=1", "-af", "asetrate=100", "-c:a", "pcm_s16le"}));
    struct Case {
        QByteArray data;
        const char* line;
    };
    const Case cases[] = {
        {readFixture(sineFixture("two.wav", 2, 48000, 1, {"-c:a", "pcm_s16le"})),
         "Audio Error: Refused a stream of 48000 Hz and 96000 samples"},
        {slow, "Audio Error: Refused a stream of 100 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_FALSE(c.data.isEmpty());
        LogCapture log;
        audioPlayer->play(key(c.data));
        // The log line and the state are polled one after the other, since both appear some time
        // after play returns.
        EXPECT_TRUE(AudioRig::waitFor([&] { return log.contains(QString::fromUtf8(c.line)); }))
            << log.text().toStdString();
        EXPECT_TRUE(
            AudioRig::waitFor([&] { return rig->current<AudioMsgUid>().state == AudioPlayerStoppedAtStart; }));
    }
}

// The MP4 claims one second, whatever its samples hold: the durations of
// its movie and track headers (version 0) become their time scales.
QByteArray claimingOneSecond(QByteArray mp4) {
    for (const char* box : {"mvhd", "mdhd"}) {
        // The index is that of the four-letter box type, and the offsets below count from there:
        // the version at 4, the time scale at 16 and the duration at 20.
        const int at = mp4.indexOf(box);
        // Version 1 headers hold 64-bit times, which would shift these offsets. For them, or when
        // a box is not found, the result is empty and the caller's assertion stops the test.
        if (at < 0 || mp4.at(at + 4) != 0) {
            return QByteArray();
        }
        // A duration equal to the time scale is one second. With a scale of 48000, the 20 s of the
        // fixture would be 960000 and become 48000. Both fields are big-endian, so the bytes are
        // copied as they are.
        const QByteArray scale = mp4.mid(at + 16, 4);
        mp4.replace(at + 20, 4, scale);
    }
    return mp4;
}

TEST_F(AudioLoaderTest, AMediaLongerThanItsHeaderSaysPlaysToItsEnd) {
    // 20 s of AAC, converted to 16-bit stereo: about five requests of 1 MiB.
    const QByteArray data = claimingOneSecond(readFixture(sineFixture("understated.m4a", 20, 48000, 2, {"-c:a", "aac"})));
    ASSERT_FALSE(data.isEmpty());
    audioPlayer->play(key(data));
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    ASSERT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerPlaying);
    int rendered = 0;
    // The bound of 30 s ends the loop if the track never stops.
    while (rendered < 30 * 48000 && rig->current<AudioMsgUid>().state == AudioPlayerPlaying) {
        // Waiting before each tenth of a second keeps rendering from overtaking the loader, so a
        // dry source here means the real end.
        ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
        rig->render(4800);
        rig->tick();
        rendered += 4800;
    }
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerStoppedAtEnd);
    // Shows that playback went far past the single second that the header claims.
    EXPECT_GT(rendered, 19 * 48000);
    // Loaded to its end, the track knows its real length.
    EXPECT_NEAR(double(rig->current<AudioMsgUid>().duration), 20.0 * 48000, 4096.0);
}

// The 1920000 samples arrive as three chunks of 524288 and a last one of 347136. The test follows
// them through the buffers and checks the bookkeeping after the first, second and last.
TEST_F(AudioLoaderTest, ALongTrackIsQueuedInStepsThroughTheRing) {
    // 40 s of mono 16-bit: 524288 samples per 1 MiB request, four requests.
    constexpr qint64 total = 40 * 48000;
    audioPlayer->play(key(readFixture(sineFixture("long.wav", 40, 48000, 1, {"-c:a", "pcm_s16le"}))));
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    auto track = rig->current<AudioMsgUid>();
    EXPECT_EQ(track.duration, total);
    EXPECT_EQ(track.samplesCount[0], 524288);
    // After the first request 1920000 - 524288 = 1395712 samples are still to come.
    EXPECT_EQ(track.skipEnd, total - 524288);

    // Less than 240000 samples ahead: the next request fills the next
    // buffer, and skipEnd shrinks by what it brought.
    ASSERT_TRUE(rig->renderUntil(400000, [&] { return rig->current<AudioMsgUid>().position > 284288; }));
    // The load finishes some time after the request, so the second buffer is polled.
    ASSERT_TRUE(AudioRig::waitFor([&] { return rig->current<AudioMsgUid>().samplesCount[1] != 0; }));
    track = rig->current<AudioMsgUid>();
    EXPECT_EQ(track.samplesCount[1], 524288);
    EXPECT_EQ(track.skipEnd, total - 2 * 524288);
    EXPECT_EQ(track.skipStart, 0);

    // The last request is shorter and ends the loading; the fourth step
    // reused the oldest buffer and moved skipStart past it.
    for (int rendered = 0; rendered < total && rig->current<AudioMsgUid>().skipEnd != 0; rendered += 4800) {
        ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
        rig->render(4800);
        rig->tick();
    }
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    track = rig->current<AudioMsgUid>();
    // The sum still holds after the reuse: 524288 dropped, 347136 in buffer 0 and 2 * 524288 in
    // the other two make 1920000.
    EXPECT_EQ(track.skipStart, 524288);
    EXPECT_EQ(track.duration, total);
    EXPECT_EQ(track.samplesCount[0], total - 3 * 524288);
    EXPECT_TRUE(playsToTheEnd(total));
}

TEST_F(AudioLoaderTest, ASeekStartsThereAndThePositionFollows) {
    // The second argument of play is the start position in samples, here one second into a track
    // of three.
    audioPlayer->play(key(readFixture(sineFixture("seek.flac", 3, 48000, 2, {"-c:a", "flac"}))), 48000);
    ASSERT_TRUE(rig->waitLoaded<AudioMsgUid>());
    auto track = rig->current<AudioMsgUid>();
    // The part before the seek point counts as skipped, which keeps positions relative to the
    // whole track.
    EXPECT_EQ(track.skipStart, 48000);
    EXPECT_EQ(track.skipEnd, 0);
    // What is queued is the rest after the seek point, give or take a frame.
    EXPECT_NEAR(double(track.samplesCount[0]), 96000.0, 4608.0);
    rig->render(12000);
    rig->tick();
    // The position is the skipped part plus what was rendered: 48000 + 12000.
    EXPECT_EQ(rig->current<AudioMsgUid>().position, 60000);
}

// The load is requested directly, without a play that would make the key current. The error must
// name the stale key and not whatever the player holds.
TEST_F(AudioLoaderTest, ALoadForAKeyNoLongerCurrentIsRefused) {
    AudioRecord other(QStringLiteral("other"));
    const AudioMsgUid stale(&other, QStringLiteral("other"));
    LogCapture log;
    QSignalSpy errors(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::stoppedOnError));
    emit audioPlayer->loaderOnStart(stale, 0);
    ASSERT_TRUE(errors.wait(20000));
    EXPECT_EQ(errors[0][0].value<AudioMsgUid>(), stale);
    EXPECT_TRUE(
        log.contains(QStringLiteral("Audio Error: trying to load part of audio, that is not current at the moment")));
}

// A listener on the loopback interface that counts who connects and lets
// each go at once.
class ConnectionCounter {
public:
    ConnectionCounter() {
        // No port is given, so the system picks a free one, which url then reads back.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                socket->abort();
                // The server owns its sockets and would keep them until it is destroyed;
                // deleteLater frees each one once control is back in the event loop.
                socket->deleteLater();
            }
        });
    }
    // The port is known only after listen has succeeded, so the test checks isListening before it
    // builds an address.
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.serverPort()).arg(QString::fromUtf8(path));
    }

    QTcpServer server;
    // Raised by the handler, which runs from the event loop; events have to be processed before
    // the count is read.
    int connections = 0;
};

// Media that name other resources: a streaming manifest whose segments lie
// on a host of the sender's choice.
QByteArray dashManifest(const QString& segment) {
    // The segment address goes into the XML unescaped, so it must not contain characters such as
    // an ampersand or an angle bracket.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
               "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" type=\"static\" "
               "mediaPresentationDuration=\"PT10S\" minBufferTime=\"PT1S\">\n"
               " <Period><AdaptationSet mimeType=\"audio/mp4\">\n"
               "  <Representation id=\"a\" bandwidth=\"64000\" codecs=\"mp4a.40.2\" audioSamplingRate=\"48000\">\n"
               "   <BaseURL>%1</BaseURL>\n"
               "  </Representation>\n"
               " </AdaptationSet></Period>\n"
               "</MPD>\n")
        .arg(segment)
        .toUtf8();
}

TEST_F(AudioLoaderTest, AMediaNamingOtherResourcesFetchesNothing) {
    ConnectionCounter counter;
    // Without a listening server, a count of zero connections would prove nothing.
    ASSERT_TRUE(counter.server.isListening());
    QSignalSpy errors(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::stoppedOnError));
    audioPlayer->play(key(dashManifest(counter.url("segment.mp4"))));
    ASSERT_TRUE(errors.wait(10000));
    EXPECT_EQ(rig->current<AudioMsgUid>().state, AudioPlayerStoppedAtStart);
    // Gives a connection that is still waiting the chance to be counted before the check for zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.connections, 0);
}

}  // namespace
