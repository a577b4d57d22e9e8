#include "audio_rig.h"
#include "voip/ffmpeg_setup.h"
#include "voip/song_tags.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// An ID3v2.3 text frame of Latin-1 text.
QByteArray textFrame(const char* id, const QByteArray& text) {
    QByteArray frame(id, 4);
    char size[4];
    qToBigEndian<quint32>(quint32(text.size() + 1), size);
    frame.append(size, 4);
    frame.append(QByteArray(2, '\0'));
    frame.append('\0');
    return frame + text;
}

// The MPEG audio with an ID3v2.3 tag of the frames in front.
QString taggedFixture(const QString& name, const QByteArray& frames) {
    const QString plain = sineFixture(QStringLiteral("plain-") + name, 2, 48000, 1, {"-c:a", "mp3"});
    const QByteArray audio = readFixture(plain);
    if (audio.isEmpty()) {
        return QString();
    }
    QByteArray tag("ID3\x03\x00\x00", 6);
    const quint32 size = quint32(frames.size());
    for (int shift = 21; shift >= 0; shift -= 7) {
        tag.append(char((size >> shift) & 0x7f));
    }
    const QString path = QFileInfo(plain).dir().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(tag + frames + audio) < 0) {
        return QString();
    }
    return path;
}

TEST(SongTagsTest, TagsAreReadAndTrimmed) {
    setUpFfmpeg();
    const QString path =
        taggedFixture(QStringLiteral("tagged.mp3"), textFrame("TPE1", "  Someone ") + textFrame("TIT2", "A Song"));
    ASSERT_FALSE(path.isEmpty());
    SongTags tags;
    ASSERT_TRUE(readSongTags(path, &tags));
    EXPECT_EQ(tags.performer, QStringLiteral("Someone"));
    EXPECT_EQ(tags.title, QStringLiteral("A Song"));
    EXPECT_EQ(tags.seconds, 2);
}

// A sender picks the size of the tags: a title of megabytes is measured
// and elided for every paint of the message, so only its start is kept,
// cut between characters (the Latin-1 text becomes two bytes a letter).
TEST(SongTagsTest, AHugeTitleKeepsOnlyItsStart) {
    setUpFfmpeg();
    const QByteArray huge = "Start" + QByteArray(8 * 1048576, '\xe9');
    const QString path = taggedFixture(QStringLiteral("huge.mp3"), textFrame("TIT2", huge));
    ASSERT_FALSE(path.isEmpty());
    SongTags tags;
    ASSERT_TRUE(readSongTags(path, &tags));
    EXPECT_TRUE(tags.title.startsWith(QStringLiteral("Start\u00e9\u00e9")));
    EXPECT_LE(tags.title.size(), 1024);
    EXPECT_FALSE(tags.title.contains(QChar::ReplacementCharacter));
}

}  // namespace
