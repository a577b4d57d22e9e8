// The upload front end: chat media with their thumbnails (or none for a
// secure chat), its failures, and dropping everything at log-out.

#include "cloud_fixture.h"

#include "../e2e/e2e_fixture.h"
#include "xmpp/cloud/fileuploader.h"
#include "xmpp/e2e/e2emessagecipher.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Uploads : public CloudFiles
{
protected:
    QString fileOf(const QString &name, const QByteArray &bytes)
    {
        const QString path = scratch.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
};

TEST_F(Uploads, MediaGoUpWithTheirThumbnailAndSayWhenReady)
{
    FileUploader uploader;
    QSignalSpy ready(&uploader, &FileUploader::photoReady);
    QSignalSpy progress(&uploader, &FileUploader::photoProgress);
    QSignalSpy audio(&uploader, &FileUploader::audioReady);
    const QByteArray photo = patternBytes(400000, 3);
    // Written once: writing it again would cut the file the upload reads.
    const QString photoPath = fileOf("photo.jpg", photo);
    QImage thumbnail(64, 48, QImage::Format_RGB32);
    thumbnail.fill(Qt::darkGreen);
    ASSERT_TRUE(uploader.uploadMedia(FileUploader::MediaKind::Photo, QStringLiteral("u1002"), QStringLiteral("m1"),
                                     photoPath, QString(), thumbnail, std::nullopt));
    // One id is under way once.
    EXPECT_FALSE(uploader.uploadMedia(FileUploader::MediaKind::Photo, QStringLiteral("u1002"), QStringLiteral("m1"),
                                      photoPath, QString(), thumbnail, std::nullopt));
    ASSERT_TRUE(uploader.uploadMedia(FileUploader::MediaKind::Audio, QStringLiteral("u1002"), QStringLiteral("m2"),
                                     fileOf("voice.amr", patternBytes(3000)), QString(), QImage(), std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty() && !audio.isEmpty(); }, 60000));
    EXPECT_EQ(ready.first().at(0).toString(), QStringLiteral("m1"));
    EXPECT_EQ(ready.first().at(3).toLongLong(), photo.size());
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first().first().toString(), QStringLiteral("m1"));
    EXPECT_EQ(audio.first().at(0).toString(), QStringLiteral("m2"));
    EXPECT_EQ(audio.first().at(2).toLongLong(), 3000);

    // Both objects read back: the file and the thumbnail picture.
    CloudDownloadRequest file;
    file.key = {QStringLiteral("m1"), ready.first().at(1).toString()};
    file.intoMemory = true;
    file.timeoutSeconds = 60;
    EXPECT_TRUE(download(file)->data == photo);
    CloudDownloadRequest preview = file;
    preview.key.second = ready.first().at(2).toString();
    QImage back;
    ASSERT_TRUE(back.loadFromData(download(preview)->data));
    EXPECT_EQ(back.size(), QSize(64, 48));
}

TEST_F(Uploads, ASecureChatsFileGoesEncryptedWithoutThumbnail)
{
    TestAccount alice(QStringLiteral("alice"));
    TestAccount bob(QStringLiteral("bob"));
    alice.publishTo(*bob.store);
    bob.publishTo(*alice.store);
    SecureFileState secure;
    secure.store = alice.store.get();
    ASSERT_TRUE(e2eNewMessageState(*alice.store, alice.name, bob.name, &secure.state));
    FileUploader uploader;
    QSignalSpy ready(&uploader, &FileUploader::videoReady);
    const QByteArray video = patternBytes(250000, 6);
    QImage thumbnail(32, 32, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    ASSERT_TRUE(uploader.uploadMedia(FileUploader::MediaKind::Video, QStringLiteral("u1002"), QStringLiteral("v1"),
                                     fileOf("clip.mp4", video), QString(), thumbnail, secure));
    ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty(); }, 60000));
    EXPECT_TRUE(ready.first().at(2).toString().isEmpty());
    const std::optional<SecureFileState> kept = uploader.mediaKeyState(QStringLiteral("v1"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->state.fileDigest.size(), 32);
    EXPECT_EQ(kept->plainSize, video.size());

    CloudDownloadRequest back;
    back.key = {QStringLiteral("v1"), ready.first().at(1).toString()};
    back.intoMemory = true;
    back.timeoutSeconds = 60;
    const auto raw = download(back);
    EXPECT_NE(raw->data, video);
    back.secure = kept;
    EXPECT_TRUE(download(back)->data == video);
}

TEST_F(Uploads, FailuresAndLogOut)
{
    FileUploader uploader;
    QSignalSpy failed(&uploader, &FileUploader::documentFailed);
    ASSERT_TRUE(uploader.uploadMedia(FileUploader::MediaKind::Document, QStringLiteral("u1002"), QStringLiteral("d1"),
                                     scratch.filePath("absent.pdf"), QString(), QImage(), std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }, 30000));
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("d1"));

    int answers = 0;
    bool lastOk = true;
    uploader.uploadAvatar({QStringLiteral("k1")}, {}, [&](bool ok, const QStringList &, const QMap<QString, QString> &,
                                                          const QMap<QString, QString> &) {
        ++answers;
        lastOk = ok;
    });
    ASSERT_TRUE(waitUntil([&] { return answers == 1; }, 5000));
    EXPECT_FALSE(lastOk);

    // Dropped at log-out: nothing more is told.
    ASSERT_TRUE(storeFault("chunk", "POST", "stall", 0, 5000, 500, -1));
    QSignalSpy ready(&uploader, &FileUploader::photoReady);
    const QString avatar = fileOf("avatar.jpg", patternBytes(2000));
    uploader.uploadAvatar({QStringLiteral("k2")}, {avatar}, [&](bool, const QStringList &,
                                                                 const QMap<QString, QString> &,
                                                                 const QMap<QString, QString> &) { ++answers; });
    ASSERT_TRUE(uploader.uploadMedia(FileUploader::MediaKind::Photo, QStringLiteral("u1002"), QStringLiteral("p9"),
                                     avatar, QString(), QImage(), std::nullopt));
    uploader.clear();
    QTest::qWait(1500);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(ready.isEmpty());
    EXPECT_EQ(files->runningUploads() + files->waitingUploads(), 0);
}

}  // namespace
