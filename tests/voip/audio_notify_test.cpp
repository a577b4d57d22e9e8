/*
 * Checks how notification sounds in WAV form are accepted and turned into playable samples, and
 * which FFmpeg messages reach the log. The tests build small files in memory from a WavShape,
 * whose defaults give a valid file, and spoil one property at a time. What checkNotifySound
 * returns for a file is then passed, with the same file bytes where samples are wanted, to the
 * functions that give samples, format and length.
 */
#include "support/log_capture.h"
#include "voip/ffmpeg_setup.h"
#include "voip/notify_sound.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include "resources/art_resources.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The tables below fill this by position, so the order of the fields matters: {2, 8, 8000, 16, -1,
// 64} is stereo, 8 bits, 8000 Hz, a 16-byte format chunk and 64 data bytes.
struct WavShape {
    int channels = 1;
    int bits = 16;
    int rate = 22050;
    int formatSize = 16;
    int extensionSize = -1;  // -1: as the format size asks
    int dataSize = 100;
    int audioFormat = 1;
    int byteRateDelta = 0;
    // Added to the true RIFF size, so anything but 0 makes the header disagree with the file.
    int riffDelta = 0;
    const char* dataId = "data";
};

void put32(QByteArray& bytes, quint32 value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void put16(QByteArray& bytes, quint16 value) {
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

// With a 16-byte format chunk the data starts at 12 + 8 + 16 + 8 = 44; an 18-byte chunk moves it
// to 46 and a 20-byte one to 48.
QByteArray wav(const WavShape& shape) {
    const int block = shape.channels * shape.bits / 8;
    QByteArray body;
    body.append("WAVEfmt ");
    put32(body, quint32(shape.formatSize));
    put16(body, quint16(shape.audioFormat));
    put16(body, quint16(shape.channels));
    put32(body, quint32(shape.rate));
    put32(body, quint32(block * shape.rate + shape.byteRateDelta));
    put16(body, quint16(block));
    put16(body, quint16(shape.bits));
    if (shape.formatSize > 16) {
        put16(body, quint16(shape.extensionSize >= 0 ? shape.extensionSize : shape.formatSize - 18));
        body.append(QByteArray(shape.formatSize - 18, 0));
    }
    body.append(shape.dataId, 4);
    put32(body, quint32(shape.dataSize));
    // The filler 7 is neither 0 nor 0x80, so sound data can be told from leading silence.
    body.append(QByteArray(shape.dataSize, 7));
    QByteArray file("RIFF");
    // The size counts what follows this field: 136 for the default shape, whose whole file is 144
    // bytes.
    put32(file, quint32(body.size() + shape.riffDelta));
    return file + body;
}

TEST(AudioNotifySound, AcceptsAndRefusesHeaders) {
    struct Case {
        const char* name;
        WavShape shape;
        bool accepted;
        int dataOffset;
    };
    // The refused shapes stay consistent otherwise: 96 bytes are 16 blocks of three 16-bit
    // channels and 99 bytes are 33 blocks of 24-bit mono, so the data size is not what refuses
    // them. In the block case, 26 bytes do not divide by 4.
    const Case cases[] = {
        {"16-bit mono", {}, true, 44},
        {"8-bit stereo", {2, 8, 8000, 16, -1, 64}, true, 44},
        {"18-byte format chunk, no extension", {1, 16, 22050, 18, 0, 100}, true, 46},
        {"20-byte format chunk with 2 extension bytes", {1, 16, 22050, 20, 2, 100}, true, 48},
        {"17-byte format chunk", {1, 16, 22050, 17, 0, 100}, false, 0},
        {"extension size disagrees", {1, 16, 22050, 20, 0, 100}, false, 0},
        {"not PCM", {1, 16, 22050, 16, -1, 100, 3}, false, 0},
        {"three channels", {3, 16, 22050, 16, -1, 96}, false, 0},
        {"24-bit samples", {1, 24, 22050, 16, -1, 99}, false, 0},
        {"wrong byte rate", {1, 16, 22050, 16, -1, 100, 1, 2}, false, 0},
        {"RIFF size wrong", {1, 16, 22050, 16, -1, 100, 1, 0, 4}, false, 0},
        {"data not whole blocks", {2, 16, 22050, 16, -1, 6 * 4 + 2}, false, 0},
        {"no data chunk", {1, 16, 22050, 16, -1, 100, 1, 0, 0, "LIST"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = checkNotifySound(wav(c.shape));
        ASSERT_EQ(sound.has_value(), c.accepted);
        if (sound) {
            EXPECT_EQ(sound->dataOffset, c.dataOffset);
            EXPECT_EQ(sound->dataSize, c.shape.dataSize);
        }
    }
    // A data chunk that claims more than the file holds, and a cut file.
    QByteArray longer = wav({});
    // Offset 40 is the size field of the data chunk in a 44-byte header; it now claims 1000 bytes
    // where 100 follow.
    qToLittleEndian<quint32>(1000, longer.data() + 40);
    EXPECT_FALSE(checkNotifySound(longer));
    // 43 bytes end inside that size field, one byte short of a full header.
    EXPECT_FALSE(checkNotifySound(wav({}).left(43)));
}

TEST(AudioNotifySound, SilenceLeadsTheDataAndLengthLeavesItOut) {
    // 8-bit stereo at 8000 Hz: 1200 silent frames of 0x80 bytes.
    WavShape eight{2, 8, 8000, 16, -1, 8000};
    const QByteArray file8 = wav(eight);
    const auto sound8 = checkNotifySound(file8);
    ASSERT_TRUE(sound8);
    const QByteArray samples8 = notifySoundSamples(file8, *sound8);
    // 1200 frames are 150 ms at 8000 Hz and take 2 bytes each, hence 2400 bytes before the 8000 of
    // the file.
    EXPECT_EQ(samples8.size(), 2400 + 8000);
    EXPECT_EQ(samples8.left(2400), QByteArray(2400, char(0x80)));
    EXPECT_EQ(samples8.mid(2400, 8), QByteArray(8, 7));
    EXPECT_EQ(notifySoundFormat(*sound8), AL_FORMAT_STEREO8);
    // 8000 bytes are 4000 stereo frames, or 500 ms; the 150 ms of silence are not counted.
    EXPECT_EQ(notifySoundLengthMs(*sound8), 500);

    // 16-bit mono at 22050 Hz: 3307 silent samples of zero bytes.
    const QByteArray file16 = wav({1, 16, 22050, 16, -1, 44100});
    const auto sound16 = checkNotifySound(file16);
    ASSERT_TRUE(sound16);
    // 150 ms at 22050 Hz would be 3307.5 samples, so the count is rounded down.
    EXPECT_EQ(notifySoundSamples(file16, *sound16).left(3307 * 2), QByteArray(3307 * 2, 0));
    EXPECT_EQ(notifySoundFormat(*sound16), AL_FORMAT_MONO16);
    EXPECT_EQ(notifySoundLengthMs(*sound16), 1000);
}

TEST(AudioNotifySound, EmbeddedSoundPasses) {
    initArtResources();
    QFile file(QStringLiteral(":/gui/art/newmsg.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto sound = checkNotifySound(file.readAll());
    ASSERT_TRUE(sound);
    EXPECT_GT(notifySoundLengthMs(*sound), 0);
}

TEST(AudioFfmpegLog, WarningsAndErrorsReachTheLogAndTheRestIsDropped) {
    LogCapture log;
    setUpFfmpeg();
    // The expected line holds the formatted number, so the arguments must be expanded before the
    // text is logged.
    av_log(nullptr, AV_LOG_ERROR, "broken frame %d\n", 7);
    av_log(nullptr, AV_LOG_WARNING, "odd header\n");
    av_log(nullptr, AV_LOG_INFO, "stream info\n");
    av_log(nullptr, AV_LOG_TRACE, "packet\n");
    EXPECT_TRUE(log.contains(QStringLiteral("FFmpeg: broken frame 7")));
    EXPECT_TRUE(log.contains(QStringLiteral("FFmpeg: odd header")));
    EXPECT_FALSE(log.contains(QStringLiteral("stream info")));
    EXPECT_FALSE(log.contains(QStringLiteral("packet")));
}

}  // namespace
