// Downloaded pictures cached in enciphered per-user files and loaded back on
// the storage queue, with pictures encoded by python3-pil.
#include "storage_fixture.h"

#include "core/hashing.h"

#include "storage/cloudfilecallback.h"
#include "storage/cloudimagecache.h"
#include "storage/keyedfiles.h"
#include "storage/localstorage.h"
#include "storage/mapfile.h"
#include "storage/settingsfile.h"
#include "storage/storagehooks.h"
#include "storage/usermap.h"
#include "support/pil_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace Local;

namespace {

class Loader : public CloudFileCallBack {};

struct Answer {
    CloudFileCallBack* loader;
    StoredImage image;
    QByteArray format;
    QPixmap pixmap;
    bool onGuiThread;
};

// A real PNG whose header announces width x height.
QByteArray withAnnouncedSize(QByteArray png, quint32 width, quint32 height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    const QByteArray header = png.mid(12, 17);
    const quint32 crc = hashCrc32(header.constData(), size_t(header.size()));
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = char(crc >> (24 - 8 * i));
    }
    return png;
}

class CloudImagesTest : public LocalStorageTest {
protected:
    void SetUp() override {
        LocalStorageTest::SetUp();
        ASSERT_EQ(readMap(QByteArray()), ReadMapFailed);
        hooks().localLoaded = [this](CloudFileCallBack* loader, const StoredImage& image, const QByteArray& format,
                                     const QPixmap& pixmap) {
            answers.push_back(
                {loader, image, format, pixmap, QThread::currentThread() == QCoreApplication::instance()->thread()});
        };
    }
    // Forget everything in memory and read the map again, as after a restart.
    void restart() {
        stop();
        resetMemory();
        readSettings(dir_.path() + "/");
        ASSERT_EQ(readMap(QByteArray()), ReadMapDone);
    }
    // The answer for a load of the key.
    Answer load(const CloudFileKey& key) {
        Loader loader;
        const size_t before = answers.size();
        EXPECT_NE(startCloudImageLoad(key, &loader), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.size() > before; }, 20000));
        return answers.size() > before ? answers.back() : Answer{};
    }
    static FileKey fileOf(const CloudFileKey& key) {
        return userMap().cloudImagesMap.value(qMakePair(key.first, key.second)).first;
    }
    bool fileThere(FileKey file) const { return QFile::exists(userPath(toFilePart(file) + "0")); }

    std::vector<Answer> answers;
};

}  // namespace

TEST_F(CloudImagesTest, APictureWrittenComesBackAfterARestartWithBytesFormatAndPixmap) {
    const QByteArray png = pilPicture("PNG", 40, 30);
    const QByteArray jpeg = pilPicture("JPEG", 64, 48);
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(jpeg.isEmpty());
    const CloudFileKey pngKey{"m1", "objects/photo.png"};
    // Key texts that would climb out of the folder if they named a file.
    const CloudFileKey jpegKey{"../../escape", "a/../../b.jpg"};

    writeCloudImage(pngKey, {0, jpeg});
    const FileKey pngFile = fileOf(pngKey);
    writeCloudImage(pngKey, {0, png});  // again: the same entry and file
    writeCloudImage(jpegKey, {0, jpeg});
    EXPECT_EQ(userMap().cloudImagesMap.size(), 2);
    EXPECT_EQ(fileOf(pngKey), pngFile);
    EXPECT_EQ(userMap().cloudImagesSize,
              cloudImageSizeEstimate(pngKey, png) + cloudImageSizeEstimate(jpegKey, jpeg));
    // The record's content rounded up to whole blocks, and the framing.
    EXPECT_EQ(cloudImageSizeEstimate({"ab", "c"}, QByteArray(20, 'x')), 48 + 44);
    EXPECT_EQ(cloudImageSizeEstimate({"a", "b"}, QByteArray(18, 'x')), 32 + 44);
    const QStringList names = QDir(userPath("")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        EXPECT_TRUE(name.startsWith("map") || QRegularExpression("^[0-9A-F]{16}0$").match(name).hasMatch()) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir_.path() + "/escape"));

    restart();
    struct Case {
        CloudFileKey key;
        QByteArray bytes;
        const char* format;
        QSize size;
    } cases[] = {{pngKey, png, "png", {40, 30}}, {jpegKey, jpeg, "jpeg", {64, 48}}};
    for (const Case& c : cases) {
        const Answer answer = load(c.key);
        EXPECT_EQ(answer.image.kind, 0) << c.format;
        EXPECT_EQ(answer.image.bytes, c.bytes) << c.format;
        EXPECT_EQ(answer.format, QByteArray(c.format));
        EXPECT_EQ(answer.pixmap.size(), c.size) << c.format;
        EXPECT_TRUE(answer.onGuiThread);
    }
}

TEST_F(CloudImagesTest, BytesThatDoNotDecodeComeBackWithoutAPixmap) {
    const QByteArray png = pilPicture("PNG", 40, 30);
    ASSERT_FALSE(png.isEmpty());
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not a picture", "GIF89a? no, plain text"},
        {"a truncated PNG", png.left(40)},
        {"a header beyond the picture budget", withAnnouncedSize(png, 60000, 60000)},
        {"nothing", QByteArray()},
    };
    for (const Case& c : cases) {
        const CloudFileKey key{"id", c.what};
        writeCloudImage(key, {0, c.bytes});
        const Answer answer = load(key);
        EXPECT_EQ(answer.image.kind, 0) << c.what;
        EXPECT_EQ(answer.image.bytes, c.bytes) << c.what;
        EXPECT_TRUE(answer.format.isEmpty()) << c.what;
        EXPECT_TRUE(answer.pixmap.isNull()) << c.what;
        EXPECT_TRUE(userMap().cloudImagesMap.contains(qMakePair(key.first, key.second))) << c.what;
    }
}

TEST_F(CloudImagesTest, AFileWithoutTheExpectedPictureIsNotCachedAndLosesEntryAndFile) {
    const QByteArray jpeg = pilPicture("JPEG", 16, 16);
    ASSERT_FALSE(jpeg.isEmpty());
    enum Fault { SwappedPair, FileGone, FileDamaged };
    for (const Fault fault : {SwappedPair, FileGone, FileDamaged}) {
        userMap().cloudImagesMap.clear();
        userMap().cloudImagesSize = 0;
        const CloudFileKey asked{"first", "second"};
        const CloudFileKey swapped{"second", "first"};
        writeCloudImage(asked, {0, jpeg});
        writeCloudImage(swapped, {0, jpeg});
        const FileKey askedFile = fileOf(asked);
        if (fault == SwappedPair) {
            // The entry leads to the file holding the other pair.
            userMap().cloudImagesMap[qMakePair(asked.first, asked.second)].first = fileOf(swapped);
            userMap().cloudImagesMap[qMakePair(swapped.first, swapped.second)].first = askedFile;
        } else if (fault == FileGone) {
            ASSERT_TRUE(QFile::remove(userPath(toFilePart(askedFile) + "0")));
        } else {
            writeAll(userPath(toFilePart(askedFile) + "0"), "not a cache file at all");
        }
        const FileKey readFile = fileOf(asked);
        const Answer answer = load(asked);
        EXPECT_EQ(answer.image.kind, unknownFileKind) << fault;
        EXPECT_TRUE(answer.image.bytes.isEmpty()) << fault;
        EXPECT_TRUE(answer.format.isEmpty()) << fault;
        EXPECT_TRUE(answer.pixmap.isNull()) << fault;
        EXPECT_FALSE(userMap().cloudImagesMap.contains(qMakePair(asked.first, asked.second))) << fault;
        EXPECT_FALSE(fileThere(readFile)) << fault;
        EXPECT_EQ(userMap().cloudImagesSize, cloudImageSizeEstimate(swapped, jpeg)) << fault;
        EXPECT_TRUE(userMap().cloudImagesMap.contains(qMakePair(swapped.first, swapped.second))) << fault;
    }
}

TEST_F(CloudImagesTest, OnlyLoadersAliveAtTheFinishHearTheAnswer) {
    const QByteArray png = pilPicture("PNG", 8, 8);
    const CloudFileKey key{"m9", "objects/9"};
    writeCloudImage(key, {0, png});
    Loader alive;
    EXPECT_EQ(startCloudImageLoad(key, nullptr), nullptr);
    EXPECT_EQ(startCloudImageLoad({"m9", "not cached"}, &alive), nullptr);

    auto gone = std::make_unique<Loader>();
    ASSERT_NE(startCloudImageLoad(key, gone.get()), nullptr);
    gone.reset();
    // The queue finishes in order: once the living loader hears, the other
    // load has finished too.
    ASSERT_NE(startCloudImageLoad(key, &alive), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 20000));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].loader, &alive);
    EXPECT_EQ(answers[0].image.bytes, png);
}

TEST(FileResultHandlerTest, TheOwnersMemberIsCalledOnlyWhileTheOwnerLives) {
    struct Owner : CloudFileCallBack {
        void onSent(int result, const QString& description, const CloudFileKey& key, const QString& response) {
            seen << QStringLiteral("%1 %2 %3/%4 %5").arg(result).arg(description, key.first, key.second, response);
        }
        QStringList seen;
    };
    auto owner = std::make_unique<Owner>();
    const FileResultHandlerPtr handler = makeFileResultHandler(owner.get(), &Owner::onSent);
    EXPECT_TRUE((*handler)(0, "done", {"c1", "logs.zip"}, "file-7"));
    EXPECT_EQ(owner->seen, QStringList{"0 done c1/logs.zip file-7"});
    owner.reset();
    EXPECT_FALSE((*handler)(3, "late", {"c1", "logs.zip"}, QString()));
}
