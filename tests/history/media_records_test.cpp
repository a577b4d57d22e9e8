// The media records' downloads through the local server's two object
// stores: videos, documents, voice messages and attachments arrive byte for
// byte, plain and secure, with the main widget's steps taking the reports.

#include "../xmpp/cloud/cloud_fixture.h"
#include "../xmpp/e2e/e2e_fixture.h"

#include "app/media_records.h"
#include "history/media_load_slots.h"
#include "history/records/media_loads.h"
#include "history/records/media_records.h"
#include "storage/localfilekeys.h"
#include "xmpp/cloud/normalcloudfileloader.h"
#include "xmpp/cloud/velkcloudfiledownloader.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/smkeysstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using cloudFile::StoreKind;

// The file of one message in the store, as its record names it.
struct StoredFile {
    QString id;
    QString objectKey;
    qint64 size = 0;
    bool encrypted = false;
    // Filled only for a secure upload; empty for a plain one.
    QString encryptHead;
};

// Each case runs once per store kind. Files go up through put, become records through valuesOf,
// and come back down into the scratch folder.
class MediaRecords : public CloudFiles, public ::testing::WithParamInterface<StoreKind> {
protected:
    void SetUp() override {
        CloudFiles::SetUp();
        // Comes after the base SetUp, which has to run first, and before any upload, so that the
        // whole case uses the store of its parameter.
        useStore(GetParam());
        // No case here waits for a stall: a busy machine must not fail one.
        cloudFile::storeSettings().stallLimitMs = 15000;
        installMediaLoadSlots();
        stores = std::make_unique<AccountStores>(server->domain());
        ASSERT_TRUE(stores->isOpen());
        // The process-wide keys are the sender's: a sender reads its own
        // secure files back from its history.
        static bool keysGiven = false;
        // The key store is a single instance for the process, so the keys are given once, by
        // whichever case runs first, and later cases reuse them.
        if (!keysGiven) {
            keysGiven = true;
            SMKeysStore& keys = *SMKeysStore::instance();
            const TestAccount& alice = sender();
            ASSERT_TRUE(keys.setUserIdentityKeyPair(alice.name, alice.bundle.identity.privateKey,
                                                    alice.bundle.identity.publicKey));
            ASSERT_TRUE(keys.setUserSignedKeyPair(alice.name, alice.bundle.signedPreKey.privateKey,
                                                  alice.publishedSignedKey()));
            peer().publishTo(keys);
        }
    }

    void TearDown() override {
        // Undone in the reverse order of SetUp: the records' storage is cleared while the account
        // stores are still open, and the base fixture goes last.
        App::clearStorage();
        stores.reset();
        CloudFiles::TearDown();
    }

    // Uploads the bytes and returns what a message would carry about them. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; after a failed upload the
    // result has its id and size but an empty objectKey.
    StoredFile put(const QByteArray& bytes, bool secure, const QString& id) {
        CloudUploadRequest request = uploadOf(bytes);
        request.key = {id, QStringLiteral("file.bin")};
        if (secure) {
            SecureFileState state;
            state.store = SMKeysStore::instance();
            // A secure file is encrypted with a fresh message state from sender to peer, drawn
            // from the same key store that SetUp filled.
            EXPECT_TRUE(e2eNewMessageState(*state.store, sender().name, peer().name, &state.state));
            request.secure = state;
        }
        const auto uploaded = upload(request);
        EXPECT_TRUE(uploaded && uploaded->result == CloudFileSucceeded)
            << (uploaded ? uploaded->description.toStdString() : std::string("no outcome"));
        StoredFile file;
        file.id = id;
        file.size = bytes.size();
        if (uploaded) {
            file.objectKey = uploaded->objectKey;
            file.encrypted = secure;
            if (secure && uploaded->secure) {
                // The head is taken from the state that the upload hands back, not from the one
                // put into the request, and valuesOf passes it on to the record.
                file.encryptHead = uploaded->secure->state.toJson();
            }
        }
        return file;
    }

    App::FileValues valuesOf(const StoredFile& file) {
        App::FileValues values;
        values.key = file.objectKey;
        values.size = file.size;
        values.encrypted = file.encrypted;
        values.encryptHead = file.encryptHead;
        values.date = 1700000000000;
        return values;
    }

    template <typename Record>
    bool loaded(Record* record) {
        // Waits for the end of a download, not for its success: a failed or cancelled one also
        // drops its loader. Callers therefore check file.status or the bytes afterwards. Voice
        // records name their pointer downloader and need a wait of their own.
        return waitUntil([&] { return !record->loader; }, 60000);
    }

    QString target(const QString& name) const { return scratch.filePath(name); }
    void clearFaults() { server->control(QStringLiteral("clear-faults"), QJsonObject()); }

    std::unique_ptr<AccountStores> stores;
    // Built on first use and kept for the process, as the keys in SetUp are given only once: an
    // account made anew for each case could differ from what the key store holds.
    static TestAccount& sender() {
        static TestAccount account(QStringLiteral("alice"));
        return account;
    }
    static TestAccount& peer() {
        static TestAccount account(QStringLiteral("bob"));
        return account;
    }
};

TEST_P(MediaRecords, EveryKindArrivesByteForBytePlainAndSecure) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "secure" : "plain");
        // The tag keeps the two rounds apart in ids and file names, "p-video" and "pclip.mp4"
        // against "s-video" and "sclip.mp4", so the secure round cannot find the copy of the plain
        // one.
        const QString tag = secure ? QStringLiteral("s") : QStringLiteral("p");
        const QByteArray videoBytes = patternBytes(700000, 1);
        VideoRecord* video =
            App::videoSet(tag + QStringLiteral("-video"), valuesOf(put(videoBytes, secure, tag + QStringLiteral("-video"))),
                          640, 360, 12);
        video->save(target(tag + QStringLiteral("clip.mp4")));
        ASSERT_TRUE(loaded(video));
        EXPECT_EQ(video->file.status, 1);
        EXPECT_EQ(video->localFile(true).path, target(tag + QStringLiteral("clip.mp4")));
        EXPECT_TRUE(readFile(video->localFile(false).path) == videoBytes);
        // Remembered for the id: a record made afresh knows the copy.
        EXPECT_EQ(Local::localFilePath(video->id, true).path, video->localFile(false).path);

        // 4194307 bytes, three more than 4 MiB: split into pieces of any power of two from 4 bytes
        // to 4 MiB, the last piece holds just 3 bytes.
        const QByteArray documentBytes = patternBytes(4 * 1024 * 1024 + 3, 2);
        DocumentRecord* document = App::documentSet(
            tag + QStringLiteral("-doc"), valuesOf(put(documentBytes, secure, tag + QStringLiteral("-doc"))),
            QStringLiteral("report.pdf"));
        document->save(target(tag + QStringLiteral("report.pdf")));
        ASSERT_TRUE(loaded(document));
        EXPECT_TRUE(readFile(document->localFile(true).path) == documentBytes);

        const QByteArray voiceBytes = patternBytes(30000, 3);
        AudioRecord* voice = App::audioSet(tag + QStringLiteral("-voice"),
                                           valuesOf(put(voiceBytes, secure, tag + QStringLiteral("-voice"))),
                                           QStringLiteral("audio/amr"), 3);
        voice->startDownload(target(tag + QStringLiteral("voice.amr")));
        ASSERT_TRUE(waitUntil([&] { return !voice->downloader; }, 60000));
        // Unlike the video and the document, a voice message is also checked in memory: its bytes
        // are in data as well as in the target file.
        EXPECT_TRUE(voice->data == voiceBytes);
        EXPECT_EQ(voice->loadedBytes, voiceBytes.size());
        EXPECT_EQ(Local::localFilePath(voice->id, true).path, target(tag + QStringLiteral("voice.amr")));
    }

    // An attachment of a vote, whose box connects the loader itself.
    const QByteArray attachmentBytes = patternBytes(50000, 4);
    const StoredFile stored = put(attachmentBytes, false, QStringLiteral("vote-file"));
    // This record is a local of the test and not made through App. The callbacks below hold
    // references to it and to reports, so the wait for the loader's end has to come before the
    // test returns.
    AttachmentRecord attachment(stored.id, QStringLiteral("plan.xlsx"), stored.objectKey);
    int reports = 0;
    attachment.startLoad(target(QStringLiteral("plan.xlsx")), [&](NormalCloudFileLoader* loader) {
        QObject::connect(loader, &NormalCloudFileLoader::progress, [&](NormalCloudFileLoader* from) {
            ++reports;
            // Progress is reported during the transfer as well as at its end; finish is called
            // only for the report that finds the loader finished.
            if (from->finished()) {
                attachment.finish();
            }
        });
    });
    ASSERT_TRUE(waitUntil([&] { return !attachment.loader; }, 60000));
    EXPECT_GT(reports, 0);
    EXPECT_TRUE(readFile(attachment.localFile(true).path) == attachmentBytes);
}

TEST_P(MediaRecords, ASecondStartStopsTheFirstAndKeepsItsRequest) {
    const QByteArray bytes = patternBytes(2 * 1024 * 1024, 5);
    DocumentRecord* document =
        App::documentSet(QStringLiteral("doc-twice"), valuesOf(put(bytes, false, QStringLiteral("doc-twice"))),
                         QStringLiteral("twice.bin"));
    // The fault keeps the first transfer going long enough for the second save to meet a loader
    // that is still at work.
    ASSERT_TRUE(storeFault(GetParam() == StoreKind::Chunk ? "chunk" : "bucket", "GET", "trickle", 0, 200, 500, 2));
    // The request to open the file is set by hand, as a click would leave it, to see that the
    // second save carries it over.
    document->file.openOnSave = 1;
    document->file.openOnSaveId = document->id;
    document->save(target(QStringLiteral("first.bin")));
    VelkCloudFileDownloader* first = document->loader;
    ASSERT_TRUE(first);
    // QPointer turns null when its object is deleted, so the deletion can be observed without
    // touching a dangling pointer. The raw pointer serves only to compare addresses.
    QPointer<VelkCloudFileDownloader> firstAlive(first);
    document->save(target(QStringLiteral("second.bin")));
    EXPECT_NE(document->loader, first);
    EXPECT_EQ(document->file.openOnSave, 1);
    EXPECT_EQ(document->file.openOnSaveId, document->id);
    // Deleted on the event loop, never inside the call.
    EXPECT_TRUE(firstAlive);
    // Running the event loop is what lets the postponed deletion happen.
    QTest::qWait(50);
    EXPECT_FALSE(firstAlive);

    // A cancel leaves no file and forgets the request.
    QTest::qWait(300);
    document->cancel(false);
    EXPECT_FALSE(document->loader);
    EXPECT_EQ(document->file.openOnSave, 0);
    EXPECT_TRUE(document->file.openOnSaveId.isEmpty());
    EXPECT_TRUE(document->localFile(false).path.isEmpty());
    // Time for anything still under way to write, so that a late file would show up. The empty
    // list then covers first.bin, second.bin and any partial file.
    QTest::qWait(300);
    EXPECT_EQ(scratchEntries(), QStringList());
}

TEST_P(MediaRecords, AFailedDownloadIsMarkedAndCanBeTriedAgain) {
    const QString store = GetParam() == StoreKind::Chunk ? QStringLiteral("chunk") : QStringLiteral("bucket");
    const QByteArray bytes = patternBytes(300000, 6);
    VideoRecord* video =
        App::videoSet(QStringLiteral("video-again"), valuesOf(put(bytes, false, QStringLiteral("video-again"))), 10,
                      10, 1);
    // A file already at the target stays while the download fails.
    const QString path = target(QStringLiteral("kept.mp4"));
    {
        // The inner block closes the file, and so flushes its buffered text to disk, before the
        // download starts.
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("older copy");
    }
    ASSERT_TRUE(storeFault(store, "GET", "status", 0, 0, 500, 20));
    video->save(path);
    ASSERT_TRUE(loaded(video));
    // Status goes from -1 after the failure to 1 as soon as the next save is called, and stays 1
    // at the end. As 1 covers both running and done, the loader tells when the download is over.
    EXPECT_EQ(video->file.status, -1);
    EXPECT_TRUE(readFile(path) == QByteArray("older copy"));
    clearFaults();

    video->save(path);
    EXPECT_EQ(video->file.status, 1);
    ASSERT_TRUE(loaded(video));
    EXPECT_EQ(video->file.status, 1);
    EXPECT_TRUE(readFile(path) == bytes);

    // The copy deleted on disk is noticed by the checked look-up only.
    ASSERT_TRUE(QFile::remove(path));
    // The unchecked look-up still returns the remembered path, although the file is gone; the
    // checked one returns an empty path.
    EXPECT_EQ(video->localFile(false).path, path);
    EXPECT_TRUE(video->localFile(true).path.isEmpty());
}

TEST_P(MediaRecords, ADownloadStoppedByItsKeyEndsWithoutFailing) {
    // The store's transfer of a message's file is stopped by its key when
    // the message goes while the file comes: its record's download ends as
    // cancelled, with no failure to report nor a retry to offer.
    const QByteArray bytes = patternBytes(2 * 1024 * 1024, 8);
    VideoRecord* video =
        App::videoSet(QStringLiteral("video-gone"), valuesOf(put(bytes, false, QStringLiteral("video-gone"))), 10, 10,
                      1);
    DocumentRecord* document = App::documentSet(
        QStringLiteral("doc-gone"), valuesOf(put(bytes, false, QStringLiteral("doc-gone"))), QStringLiteral("gone.bin"));
    ASSERT_TRUE(storeFault(GetParam() == StoreKind::Chunk ? "chunk" : "bucket", "GET", "trickle", 0, 200, 500, 2));
    MediaLoadHooks& hooks = mediaLoadHooks();
    const MediaLoadHooks installed = hooks;
    // The hooks are shared beyond this test, and the wrappers below refer to its locals. Restoring
    // them in a destructor also covers an ASSERT that returns early, which would otherwise leave
    // later cases calling into dead variables.
    struct Reinstall {
        const MediaLoadHooks& installed;
        ~Reinstall() { mediaLoadHooks() = installed; }
    } reinstall{installed};
    int failures = 0;
    hooks.videoFailed = [&](VelkCloudFileDownloader* loader, bool started) {
        // Counts the report and then passes it on, so the record is still handled by the installed
        // hook as usual.
        ++failures;
        installed.videoFailed(loader, started);
    };
    hooks.documentFailed = [&](VelkCloudFileDownloader* loader, bool started) {
        ++failures;
        installed.documentFailed(loader, started);
    };
    const std::initializer_list<ThumbnailedFile*> records{video, document};
    for (ThumbnailedFile* record : records) {
        // Set so that the check for 0 below shows the stop clearing the request.
        record->file.openOnSave = 1;
        record->file.openOnSaveId = record->id;
    }
    video->save(target(QStringLiteral("gone.mp4")));
    document->save(target(QStringLiteral("gone.bin")));
    QTest::qWait(300);
    for (ThumbnailedFile* record : records) {
        SCOPED_TRACE(record->id.toStdString());
        // The download must still be running here, or the cancel would have nothing to stop and
        // the checks would prove little.
        ASSERT_TRUE(record->loader);
        // Stopped from the store's side by key, not through the record's own cancel, so the record
        // learns of it only through its loader.
        files->cancel(record->file.cloudKey);
        ASSERT_TRUE(waitUntil([&] { return !record->loader; }, 10000));
        // Not the -1 of a failed download: nothing is marked for another try.
        EXPECT_EQ(record->file.status, 1);
        EXPECT_EQ(record->file.openOnSave, 0);
        EXPECT_TRUE(record->localFile(true).path.isEmpty());
    }
    // A failure reported late would still be counted before the check.
    QTest::qWait(300);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(scratchEntries(), QStringList());
}

TEST_P(MediaRecords, ACutOrStalledVoiceMessageFailsAndComesOnTheNextTry) {
    const QString store = GetParam() == StoreKind::Chunk ? QStringLiteral("chunk") : QStringLiteral("bucket");
    const QByteArray bytes = patternBytes(400000, 7);
    AudioRecord* voice = App::audioSet(QStringLiteral("voice-cut"),
                                       valuesOf(put(bytes, false, QStringLiteral("voice-cut"))), QString(), 5);
    // The cache keeps no empty file of a download that failed or was cancelled.
    const QString cacheFolder = voiceCacheFolder();
    // Compared as a before and after list, since the folder may already hold files from elsewhere.
    // entryList sorts by name, so equal contents give equal lists.
    const QStringList cachedBefore = QDir(cacheFolder).entryList(QDir::Files);
    ASSERT_TRUE(storeFault(store, "GET", "cut", 1000, 0, 500, 10));
    voice->startDownload(QString());
    ASSERT_TRUE(waitUntil([&] { return !voice->downloader; }, 120000));
    EXPECT_EQ(voice->file.status, -1);
    // The part that came before the cut is not kept as if it were a message.
    EXPECT_TRUE(voice->data.isEmpty());
    EXPECT_EQ(QDir(cacheFolder).entryList(QDir::Files), cachedBefore);
    voice->startDownload(QString());
    // Cancelled right after the start, with no wait before the folder is compared, so the cancel
    // itself must leave no file behind.
    voice->cancel(false);
    EXPECT_EQ(QDir(cacheFolder).entryList(QDir::Files), cachedBefore);
    clearFaults();

    // An empty target is a fresh file of the user's cache folder.
    voice->startDownload(QString());
    EXPECT_EQ(voice->file.status, 1);
    ASSERT_TRUE(waitUntil([&] { return !voice->downloader; }, 120000));
    EXPECT_TRUE(voice->data == bytes);
    // fileName includes any extension, so the generated name is 32 characters in all.
    EXPECT_EQ(QFileInfo(voice->localFile(true).path).fileName().size(), 32);
}

// Five cases over two stores make ten tests.
INSTANTIATE_TEST_SUITE_P(BothStores, MediaRecords, ::testing::Values(StoreKind::Chunk, StoreKind::Bucket));

}  // namespace
