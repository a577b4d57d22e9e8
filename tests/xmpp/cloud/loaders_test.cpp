// The loaders the interface holds: attachments, media, voice messages and
// cloud pictures, over the local server's chunk store.

#include "cloud_fixture.h"

#include "support/log_capture.h"
#include "xmpp/cloud/cloudimagefileloader.h"
#include "xmpp/cloud/normalcloudfileloader.h"
#include "xmpp/cloud/velkcloudfiledownloader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CloudLoaders : public CloudFiles
{
protected:
    // A file in the store; its key as messages carry it.
    CloudFileKey stored(const QByteArray &bytes)
    {
        const auto uploaded = upload(uploadOf(bytes));
        EXPECT_TRUE(uploaded && uploaded->result == CloudFileSucceeded);
        return {QStringLiteral("record-1"), uploaded ? uploaded->objectKey : QString()};
    }
};

TEST_F(CloudLoaders, AnAttachmentArrivesWithRisingProgressAndStopsCleanly)
{
    const QByteArray bytes = patternBytes(300000, 2);
    const CloudFileKey key = stored(bytes);
    const QString target = scratch.filePath(QStringLiteral("attachment.pdf"));
    NormalCloudFileLoader loader(key, target);
    EXPECT_EQ(loader.id(), key.first);
    EXPECT_EQ(loader.location(), key.second);
    QSignalSpy progress(&loader, &NormalCloudFileLoader::progress);
    QSignalSpy failed(&loader, &NormalCloudFileLoader::failed);
    loader.start();
    ASSERT_TRUE(waitUntil([&] { return loader.finished(); }, 60000));
    EXPECT_TRUE(loader.done());
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(loader.filePath(), target);
    EXPECT_EQ(loader.readyBytes(), bytes.size());
    EXPECT_TRUE(readFile(target) == bytes);
    ASSERT_FALSE(progress.isEmpty());

    // Cancelled under way: told once more with finished set, nothing at
    // the target, no failure.
    ASSERT_TRUE(storeFault("chunk", "GET", "trickle", 0, 200));
    const QString second = scratch.filePath(QStringLiteral("second.pdf"));
    NormalCloudFileLoader slow(key, second);
    QSignalSpy slowProgress(&slow, &NormalCloudFileLoader::progress);
    QSignalSpy slowFailed(&slow, &NormalCloudFileLoader::failed);
    slow.start();
    ASSERT_TRUE(waitUntil([&] { return slow.readyBytes() > 0; }, 30000));
    slow.cancel();
    EXPECT_TRUE(slow.finished());
    EXPECT_FALSE(slow.done());
    EXPECT_TRUE(slow.filePath().isEmpty());
    QTest::qWait(300);
    EXPECT_TRUE(slowFailed.isEmpty());
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(scratchEntries(), QStringList{QStringLiteral("attachment.pdf")});
}

TEST_F(CloudLoaders, AnAttachmentWithoutTargetOrObjectFails)
{
    NormalCloudFileLoader noTarget(stored(patternBytes(10)), QString());
    QSignalSpy failed(&noTarget, &NormalCloudFileLoader::failed);
    noTarget.start();
    // From inside the start.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed.first().at(1).toBool());
    EXPECT_TRUE(noTarget.finished());

    NormalCloudFileLoader missing({QStringLiteral("r"), QStringLiteral("77,00000000000000000000")},
                                  scratch.filePath(QStringLiteral("missing")));
    QSignalSpy missingFailed(&missing, &NormalCloudFileLoader::failed);
    missing.start();
    ASSERT_TRUE(waitUntil([&] { return !missingFailed.isEmpty(); }, 30000));
    EXPECT_TRUE(missing.finished());
    EXPECT_TRUE(scratchEntries().isEmpty());
}

TEST_F(CloudLoaders, MediaAndVoiceDownloadsReportUnderTheirNames)
{
    const QByteArray bytes = patternBytes(120000, 8);
    const CloudFileKey key = stored(bytes);
    const QString video = scratch.filePath(QStringLiteral("clip.mp4"));
    VelkCloudFileDownloader downloader(key, bytes.size(), false, QString(), QStringLiteral("any tag"), video, true);
    EXPECT_EQ(downloader.objectId(), key.first);
    EXPECT_EQ(downloader.fileName(), QStringLiteral("clip.mp4"));
    QSignalSpy failed(&downloader, &VelkCloudFileDownloader::failed);
    downloader.start();
    ASSERT_TRUE(waitUntil([&] { return downloader.done() || !failed.isEmpty(); }, 60000));
    EXPECT_TRUE(downloader.done());
    EXPECT_TRUE(readFile(downloader.filePath()) == bytes);

    // A secure file whose head does not read fails before anything moves.
    VelkCloudFileDownloader unreadable(key, bytes.size(), true, QStringLiteral("{not a state"), QString(),
                                       scratch.filePath(QStringLiteral("never")), false);
    QSignalSpy unreadableFailed(&unreadable, &VelkCloudFileDownloader::failed);
    unreadable.start();
    ASSERT_EQ(unreadableFailed.count(), 1);
    EXPECT_FALSE(unreadableFailed.first().at(1).toBool());
    EXPECT_EQ(unreadableFailed.first().at(2).value<CloudFileResult>(), CloudFileCorrupted);

    // A size that is not the file's is no success.
    VelkCloudFileDownloader wrongSize(key, bytes.size() + 1, false, QString(), QString(),
                                      scratch.filePath(QStringLiteral("wrong")), false);
    QSignalSpy wrongFailed(&wrongSize, &VelkCloudFileDownloader::failed);
    wrongSize.start();
    ASSERT_TRUE(waitUntil([&] { return !wrongFailed.isEmpty(); }, 60000));
    EXPECT_EQ(wrongFailed.first().at(2).value<CloudFileResult>(), CloudFileCorrupted);

    AudioFileDownloder voice(key, scratch.filePath(QStringLiteral("voice.amr")), false, QString(), bytes.size());
    QSignalSpy succeeded(&voice, &AudioFileDownloder::audioDownloadSucceed);
    QSignalSpy voiceProgress(&voice, &AudioFileDownloder::audioDownloadProgress);
    voice.start();
    ASSERT_TRUE(waitUntil([&] { return !succeeded.isEmpty(); }, 60000));
    EXPECT_EQ(succeeded.first().first().toString(), key.first);
    ASSERT_FALSE(voiceProgress.isEmpty());
    EXPECT_EQ(voiceProgress.last().at(2).toULongLong(), quint64(bytes.size()));
    EXPECT_TRUE(readFile(voice.filePath()) == bytes);

    AudioFileDownloder lost({QStringLiteral("record-9"), QStringLiteral("77,00000000000000000000")},
                            scratch.filePath(QStringLiteral("lost.amr")), false, QString(), 10);
    QSignalSpy lostFailed(&lost, &AudioFileDownloder::audioDownloadFailed);
    lost.start();
    ASSERT_TRUE(waitUntil([&] { return !lostFailed.isEmpty(); }, 60000));
    EXPECT_EQ(lostFailed.first().first().toString(), QStringLiteral("record-9"));
    EXPECT_EQ(scratchEntries(), (QStringList{QStringLiteral("clip.mp4"), QStringLiteral("voice.amr")}));
}

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(20, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(CloudLoaders, APictureComesFromTheCacheOrTheStoreAndDecodesOnce)
{
    const QByteArray png = pngOf(40, 30);
    const CloudFileKey key = stored(png);
    CloudImageFileLoader loader(key.first, key.second, png.size(), false, QString());
    QSignalSpy imageLoaded(files, &CloudFileManager::imageLoaded);
    // Nothing is cached in this process: the picture comes from the store.
    EXPECT_FALSE(loader.loadLocal());
    EXPECT_FALSE(loader.loadLocal());
    EXPECT_TRUE(loader.imageFormat().isEmpty());
    loader.start();
    ASSERT_TRUE(waitUntil([&] { return loader.done(); }, 60000));
    EXPECT_TRUE(loader.imageData() == png);
    EXPECT_EQ(imageLoaded.count(), 1);
    const QPixmap pixmap = loader.pixmap();
    EXPECT_EQ(pixmap.size(), QSize(40, 30));
    EXPECT_EQ(loader.imageFormat(), QByteArray("png"));
    EXPECT_EQ(loader.pixmap().cacheKey(), pixmap.cacheKey());
    loader.start();
    EXPECT_EQ(imageLoaded.count(), 1);

    // The cache's answer: a picture is taken as it stands, "not cached"
    // goes to the store.
    CloudImageFileLoader cached(key.first, key.second, png.size(), false, QString());
    cached.localLoaded(StoredImage{0, png}, QByteArray(), QPixmap());
    EXPECT_TRUE(cached.done());
    EXPECT_EQ(cached.pixmap().size(), QSize(40, 30));
    CloudImageFileLoader notCached(key.first, key.second, png.size(), false, QString());
    notCached.localLoaded(StoredImage{unknownFileKind, {}}, QByteArray(), QPixmap());
    EXPECT_FALSE(notCached.done());
    ASSERT_TRUE(waitUntil([&] { return notCached.done(); }, 60000));
    EXPECT_TRUE(notCached.imageData() == png);
}

// Avatars, covers and link previews come without a size: a store answer
// that goes on is taken no further than the largest picture decoded.
TEST_F(CloudLoaders, APictureOfUnknownSizeIsTakenNoFurtherThanThePictureCap)
{
    const CloudFileKey key = stored(pngOf(40, 30));
    ASSERT_TRUE(storeFault(QStringLiteral("chunk"), "GET", "endless", 0, 5));
    qint64 most = 0;
    QObject context;
    QObject::connect(files, &CloudFileManager::downloadProgress, &context,
                     [&](const CloudFileKey &, qint64 done, qint64) { most = qMax(most, done); });
    CloudImageFileLoader loader(key.first, key.second, 0, false, QString());
    QSignalSpy failed(&loader, &CloudImageFileLoader::failed);
    loader.start();
    EXPECT_TRUE(waitUntil([&] { return failed.count() == 1; }, 30000)) << most << " bytes taken";
    EXPECT_FALSE(loader.done());
    EXPECT_TRUE(loader.imageData().isEmpty());
    // Counted as they come: the piece that passed the cap shows too.
    EXPECT_LT(most, kMostCloudImageBytes + (1 << 20));
    server->clearFaults();
}

// A picture sent without its thumbnail names no file for it: nothing is
// asked of the stores.
TEST_F(CloudLoaders, APictureThatNamesNoFileFailsWithoutATransfer)
{
    LogCapture log;
    CloudImageFileLoader loader(QStringLiteral("no-thumb"), QString(), 0, false, QString());
    QSignalSpy failed(&loader, &CloudImageFileLoader::failed);
    loader.start();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(loader.done());
    QTest::qWait(100);
    EXPECT_FALSE(log.contains(QStringLiteral("transfer failed"))) << qPrintable(log.text());
}

TEST(CloudImageDecode, PicturesBeyondTheCapsAreNotDecoded)
{
    QByteArray format;
    EXPECT_FALSE(decodeCappedImage(pngOf(8, 8), &format).isNull());
    EXPECT_EQ(format, QByteArray("png"));
    // A header that announces 40000 x 40000 pixels: refused before decoding.
    QByteArray huge = pngOf(8, 8);
    const char side[] = {0, 0, char(0x9c), 0x40};
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    format.clear();
    EXPECT_TRUE(decodeCappedImage(huge, &format).isNull());
    EXPECT_TRUE(format.isEmpty());
    // The chunk after the header announces 2 GiB in a file of a few dozen
    // bytes: refused before libpng allocates it.
    QByteArray lying = pngOf(8, 8);
    const char length[] = {0x7f, 0, 0, 0};
    lying.replace(33, 4, length, 4);
    EXPECT_TRUE(decodeCappedImage(lying, &format).isNull());
    EXPECT_TRUE(decodeCappedImage(QByteArray("not a picture"), &format).isNull());
    EXPECT_TRUE(decodeCappedImage(QByteArray(), &format).isNull());
}

}  // namespace
