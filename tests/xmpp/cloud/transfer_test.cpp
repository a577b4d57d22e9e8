// Uploads and downloads through both object stores of the local server:
// sizes around the chunk boundary, secure files, faults on the wire, the
// limit of ten at once, cancellation and the addresses a download may use.

#include "cloud_fixture.h"

#include "../e2e/e2e_fixture.h"
#include "support/log_capture.h"
#include "xmpp/cloud/cloudfileresult.h"
#include "xmpp/cloud/filepreparation.h"
#include "xmpp/cloud/transferjobs.h"
#include "xmpp/e2e/e2emessagecipher.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>

namespace {

using cloudFile::StoreKind;

// 4 MiB, 4194304 bytes: the chunk size around which the tests choose their file sizes.
constexpr int kChunk = 4 * 1024 * 1024;

// The requests that come before an upload: the first path is used for the chunk store and the
// second for the bucket. Tests set faults on them to change what the server answers.
const QString kSeaweedPath = QStringLiteral("/protocol/xmpp/iq/seaweedfschunksuploadtoken");
const QString kUploadTokenPath = QStringLiteral("/protocol/xmpp/iq/uploadtoken");

// The same word names the store in faults, names its folder under the server's objects, and ends
// the names of the parameterised tests, so the three must agree.
QString storeName(StoreKind kind)
{
    return kind == StoreKind::Bucket ? QStringLiteral("bucket") : QStringLiteral("chunk");
}

// Runs each of its tests once per store. Alice and bob know each other's public keys from the
// start, so a test can make a sender's state and turn it into the receiver's without further
// setup.
class CloudTransfers : public CloudFiles, public ::testing::WithParamInterface<StoreKind>
{
protected:
    void SetUp() override
    {
        CloudFiles::SetUp();
        useStore(GetParam());
        alice.publishTo(*bob.store);
        bob.publishTo(*alice.store);
    }

    // Makes a new message state on each call, so no two uploads share one. The state points into
    // alice's key store, which the fixture owns. The check is an expectation because a fatal
    // assertion cannot stand in a function that returns a value.
    SecureFileState sendingState()
    {
        SecureFileState secure;
        secure.store = alice.store.get();
        EXPECT_TRUE(e2eNewMessageState(*alice.store, alice.name, bob.name, &secure.state));
        return secure;
    }

    // What the receiver rebuilds from the message: the same step and
    // material on its side of the chain.
    SecureFileState receivingState(const SecureFileState &sent, TestAccount &at)
    {
        // The copy keeps everything the upload filled in, such as the file's digest. Only the key
        // store, the direction and the two names change sides. The peer is always alice, as she is
        // the one who sends.
        SecureFileState secure = sent;
        secure.store = at.store.get();
        secure.state.isSent = false;
        secure.state.self = at.name;
        secure.state.other = alice.name;
        return secure;
    }

    QString store() const { return storeName(GetParam()); }

    TestAccount alice{QStringLiteral("alice")};
    TestAccount bob{QStringLiteral("bob")};
};

TEST_P(CloudTransfers, EverySizeComesBackTheSameBytesPlainAndSecure)
{
    // Empty, one byte, and one byte on either side of a full chunk. The last size makes three
    // chunks: two of 4194304 bytes and one of 1611392.
    const int sizes[] = {0, 1, kChunk - 1, kChunk, kChunk + 1, 10 * 1000 * 1000};
    for (const bool secure : {false, true}) {
        for (const int size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1 bytes, %2").arg(size).arg(secure ? "secure" : "plain").toStdString());
            const QByteArray bytes = patternBytes(size, size + 7);
            CloudUploadRequest request = uploadOf(bytes);
            if (secure)
                request.secure = sendingState();
            const auto uploaded = upload(request);
            ASSERT_TRUE(uploaded);
            ASSERT_EQ(uploaded->result, CloudFileSucceeded) << qPrintable(uploaded->description);
            ASSERT_FALSE(uploaded->objectKey.isEmpty());
            // The target's name depends on the size alone, so the plain and the secure round use
            // the same path. The removal at the end of each pass frees it for the second.
            CloudDownloadRequest back = downloadOf(*uploaded, QStringLiteral("back-%1").arg(size));
            if (secure) {
                ASSERT_TRUE(uploaded->secure);
                EXPECT_EQ(uploaded->secure->state.fileDigest.size(), 32);
                // The receiver starts from the state the upload returned, not from the one
                // requested, because the returned one carries the digest.
                back.secure = receivingState(*uploaded->secure, bob);
            } else {
                // Only a plain download is told its size here. A secure one has its size in its
                // state.
                back.expectedSize = size;
            }
            const auto downloaded = download(back);
            ASSERT_TRUE(downloaded);
            ASSERT_EQ(downloaded->result, CloudFileSucceeded) << qPrintable(downloaded->description);
            EXPECT_EQ(downloaded->response, back.targetPath);
            const QByteArray arrived = readFile(back.targetPath);
            EXPECT_EQ(arrived.size(), bytes.size());
            // Compared as a bool, so that a mismatch does not print megabytes of bytes. The size
            // check before it already tells a short file from a changed one.
            EXPECT_TRUE(arrived == bytes);
            // Marked with the store's address, without its query.
            char origin[1024];
            const ssize_t length = ::getxattr(QFile::encodeName(back.targetPath).constData(), "user.xdg.origin.url",
                                              origin, sizeof(origin));
            // A file system without extended attributes answers ENOTSUP, and the mark is then not
            // checked. After any other failure the text is empty and the expectation fails.
            if (length >= 0 || errno != ENOTSUP) {
                const QByteArray text(origin, int(qMax<ssize_t>(length, 0)));
                EXPECT_TRUE(text.startsWith("http") && !text.contains('?')) << text.constData();
            }
            QFile::remove(back.targetPath);
        }
    }
}

TEST_P(CloudTransfers, ASecureFileOpensForItsPeerOnlyAndNotWhenTampered)
{
    const QByteArray bytes = patternBytes(300000, 3);
    CloudUploadRequest request = uploadOf(bytes);
    request.secure = sendingState();
    const auto uploaded = upload(request);
    ASSERT_TRUE(uploaded && uploaded->result == CloudFileSucceeded);

    // The sender reads its own history back too.
    CloudDownloadRequest own = downloadOf(*uploaded, QStringLiteral("own"));
    // Used as the upload returned it, still marked as sent, so the keys come from alice's own side
    // of the chain.
    own.secure = uploaded->secure;
    ASSERT_EQ(download(own)->result, CloudFileSucceeded);
    EXPECT_TRUE(readFile(own.targetPath) == bytes);

    // A third account holds no key of that chain.
    TestAccount carol(QStringLiteral("carol"));
    // Carol gets alice's public keys, so what she lacks is bob's private ones and not knowledge of
    // the sender.
    alice.publishTo(*carol.store);
    CloudDownloadRequest third = downloadOf(*uploaded, QStringLiteral("third"));
    third.secure = receivingState(*uploaded->secure, carol);
    EXPECT_EQ(download(third)->result, CloudFileCorrupted);

    // One bit changed in the store.
    const QByteArray name = uploaded->objectKey.toUtf8();
    // The server keeps an object in a file named after the hexadecimal SHA-256 of its key, in a
    // folder for each store.
    const QString objectPath = server->folder() + QStringLiteral("/objects/%1/").arg(store())
        + QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex());
    QFile object(objectPath);
    ASSERT_TRUE(object.open(QIODevice::ReadWrite)) << qPrintable(objectPath);
    QByteArray stored = object.readAll();
    // Flips a single bit in the middle and keeps the length, so a check of the size alone would
    // not notice.
    stored[stored.size() / 2] = char(stored.at(stored.size() / 2) ^ 0x10);
    // Reading left the position at the end. Without the seek the bytes would be appended instead
    // of replacing the old ones.
    object.seek(0);
    object.write(stored);
    object.close();
    CloudDownloadRequest tampered = downloadOf(*uploaded, QStringLiteral("tampered"));
    tampered.secure = receivingState(*uploaded->secure, bob);
    EXPECT_EQ(download(tampered)->result, CloudFileCorrupted);
    // The two failed downloads may leave neither a target nor a partial file, so only the sender's
    // copy remains.
    EXPECT_EQ(scratchEntries(), QStringList{QStringLiteral("own")});
}

// A receiver inflates a secure file no further than the cap: one larger
// would go up and be announced, yet open for nobody, so it is not sent.
TEST_P(CloudTransfers, ASecureFileLargerThanItsReadersOpenIsNotSent)
{
    // Puts the old cap back when the test ends, also when a fatal assertion returns early. The old
    // value is read as the object is made, so it must stand before the call that lowers the cap.
    struct CapKept
    {
        ~CapKept() { setE2EFileInflationCap(was); }
        qint64 was = e2eFileInflationCap();
    } kept;
    const int cap = 200000;
    ASSERT_TRUE(setE2EFileInflationCap(cap));
    // The cap itself is still allowed: 200000 bytes go up and open again, 200001 are refused.
    for (const int size : {cap, cap + 1}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = patternBytes(size, 8);
        CloudUploadRequest request = uploadOf(bytes);
        request.secure = sendingState();
        const auto uploaded = upload(request);
        ASSERT_TRUE(uploaded);
        if (size > cap) {
            EXPECT_EQ(uploaded->result, CloudFileFailed) << qPrintable(uploaded->description);
            // Without a key there is nothing a message could announce.
            EXPECT_TRUE(uploaded->objectKey.isEmpty());
            continue;
        }
        ASSERT_EQ(uploaded->result, CloudFileSucceeded) << qPrintable(uploaded->description);
        CloudDownloadRequest back = downloadOf(*uploaded, QStringLiteral("opened"));
        back.secure = receivingState(*uploaded->secure, bob);
        EXPECT_EQ(download(back)->result, CloudFileSucceeded);
        EXPECT_TRUE(readFile(back.targetPath) == bytes);
    }
}

// A secure file is deciphered into place on the download queue after it has
// arrived, and the download learns of it one turn of the event loop later.
// A cancel (a voice message deleted or destroyed from afar) or the log-out's
// end of every job that comes meanwhile has already been told as such: its
// plain text must not then be at the target, where nothing points to it any
// more. A download that ended whole keeps its file.
TEST_P(CloudTransfers, ASecureDownloadAbandonedWhileItsFileIsWrittenLeavesNothing)
{
    CloudUploadRequest request = uploadOf(patternBytes(300000, 21));
    request.secure = sendingState();
    const auto uploaded = upload(request);
    ASSERT_TRUE(uploaded && uploaded->result == CloudFileSucceeded);
    // A handshake with the thread that writes the file: "entered" tells the test that the hook was
    // reached, and "release" lets the write go on.
    QSemaphore entered;
    QSemaphore release;
    // Bounded, so that a failed expectation cannot leave the worker held.
    cloudFile::setBeforeReplacingTarget([&] {
        entered.release();
        release.tryAcquire(1, 60000);
    });
    // The hook refers to the two semaphores above. The guard is declared after them, so it runs
    // first when the test returns and the hook is gone before they are.
    const auto unhook = qScopeGuard([] { cloudFile::setBeforeReplacingTarget({}); });
    struct Case
    {
        const char *name;
        bool cancelled;
        // Whether the file may reach its target before the download is abandoned.
        bool oncePlaced;
    };
    // Two ways to abandon a download, each at two moments: with the writer held just before the
    // target is replaced, and with the file in place but its end not yet told.
    const Case cases[] = {{"destroyed while written", false, false},
                          {"destroyed once in place", false, true},
                          {"cancelled while written", true, false},
                          {"cancelled once in place", true, true}};
    for (const Case &abandon : cases) {
        SCOPED_TRACE(abandon.name);
        CloudDownloadRequest back = downloadOf(*uploaded, QString::fromLatin1(abandon.name));
        back.secure = receivingState(*uploaded->secure, bob);
        std::optional<CloudTransferOutcome> outcome;
        const CloudTransferId id = files->download(back, [&](const CloudTransferOutcome &ended) { outcome = ended; });
        ASSERT_NE(id, 0u);
        // From here the writer stands in the hook and the target does not exist yet.
        ASSERT_TRUE(waitUntil([&] { return entered.tryAcquire(); }, 120000));
        // Lets the write finish, then looks for the file for up to 6000 times 10 ms, one minute.
        if (abandon.oncePlaced) {
            release.release();
            // No events are handled here, so the write's end is not yet told.
            for (int polls = 0; polls < 6000 && !QFileInfo::exists(back.targetPath); ++polls)
                QThread::msleep(10);
            ASSERT_TRUE(QFileInfo::exists(back.targetPath));
        }
        if (abandon.cancelled) {
            files->cancelTransfer(id);
            // The cancel reports before it returns. No events are handled between the call and
            // this check.
            ASSERT_TRUE(outcome);
            EXPECT_EQ(outcome->result, CloudFileCancelled);
        } else if (!abandon.oncePlaced) {
            // The write may go on only once the job object is gone, so the release hangs on its
            // destruction, which the call to clear() below brings about. Exactly one job must
            // exist, or the signal could belong to another download.
            const auto jobs = files->findChildren<cloudFile::DownloadJob *>();
            ASSERT_EQ(jobs.size(), 1);
            QObject::connect(jobs.first(), &QObject::destroyed, [&] { release.release(); });
        }
        // Released only after the cancel has been told, so the write ends for a download that is
        // already over.
        if (abandon.cancelled && !abandon.oncePlaced)
            release.release();
        // Stopping the queues waits for the write in hand.
        files->clear();
        // The whole folder must be empty, which also rules out a temporary file under another
        // name.
        EXPECT_TRUE(scratchEntries().isEmpty()) << qPrintable(scratchEntries().join(' '));
    }
    // Taken off before the guard does it, or the next download would wait in the hook as well.
    cloudFile::setBeforeReplacingTarget({});
    CloudDownloadRequest whole = downloadOf(*uploaded, QStringLiteral("whole"));
    whole.secure = receivingState(*uploaded->secure, bob);
    ASSERT_EQ(download(whole)->result, CloudFileSucceeded);
    // The same call that cleans up after an abandoned download must leave the file of a finished
    // one alone.
    files->clear();
    EXPECT_TRUE(readFile(whole.targetPath) == request.bytes);
}

TEST_P(CloudTransfers, CutsStallsAndServerErrorsAreRetriedToTheSameBytes)
{
    // One fault for the local server to play. The fields go to storeFault in this order, and those
    // a kind has no use for stay 0.
    struct Case
    {
        const char *method;
        const char *kind;
        int bytes;
        int ms;
        int status;
    };
    const Case cases[] = {
        {"POST", "cut", 100000, 0, 0},  {"GET", "cut", 100000, 0, 0},      {"POST", "status", 0, 0, 500},
        {"GET", "status", 0, 0, 503},   {"GET", "status", 0, 0, 429},      {"GET", "short", 10, 0, 0},
        {"GET", "stall", 50000, 8000, 0}, {"POST", "stall", 50000, 8000, 0}, {"GET", "trickle", 0, 20, 0},
    };
    // 600000 bytes, so faults set at 50000 or 100000 bytes strike well inside the transfer and a
    // new attempt has to make up for a part already moved.
    const QByteArray bytes = patternBytes(600000, 11);
    for (const Case &fault : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(fault.method, fault.kind).toStdString());
        ASSERT_TRUE(storeFault(store(), fault.method, fault.kind, fault.bytes, fault.ms, fault.status));
        QList<int> progress;
        // The connections below end with this object at the end of the round, so later signals do
        // not reach lists that are gone.
        QObject context;
        QObject::connect(files, &CloudFileManager::onProgress, &context,
                         [&](const CloudFileKey &, int done) { progress << done; });
        QList<qint64> received;
        QObject::connect(files, &CloudFileManager::downloadProgress, &context,
                         [&](const CloudFileKey &, qint64 done, qint64) { received << done; });
        const auto uploaded = upload(uploadOf(bytes));
        ASSERT_TRUE(uploaded);
        ASSERT_EQ(uploaded->result, CloudFileSucceeded) << qPrintable(uploaded->description);
        CloudDownloadRequest back = downloadOf(*uploaded, QStringLiteral("back"));
        back.expectedSize = bytes.size();
        const auto downloaded = download(back);
        ASSERT_EQ(downloaded->result, CloudFileSucceeded) << qPrintable(downloaded->description);
        EXPECT_TRUE(readFile(back.targetPath) == bytes);
        // Upload progress may repeat a value but must not step back, even when an attempt starts
        // over.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        // Download progress is held to more: the search finds any neighbours where the first is
        // not smaller than the second, so both 5, 5 and 5, 3 would fail.
        EXPECT_TRUE(std::adjacent_find(received.begin(), received.end(), std::greater_equal<qint64>())
                    == received.end());
        ASSERT_FALSE(progress.isEmpty());
        // The last report has to reach the full size, so progress does not stop at the point of
        // the fault.
        EXPECT_EQ(progress.last(), int(bytes.size()));
        // Retries are logged without the file's id.
        EXPECT_FALSE(LogCapture::allText().contains(uploaded->objectKey));
        QFile::remove(back.targetPath);
        // Faults stay with the server, so they are cleared before the next round sets its own.
        server->clearFaults();
    }
}

TEST_P(CloudTransfers, SpentRetriesFailAndLeaveNoFile)
{
    const QByteArray bytes = patternBytes(1000, 5);
    // A count of -1 keeps the fault in force until it is cleared, so the first attempt and both
    // retries meet it.
    ASSERT_TRUE(storeFault(store(), "POST", "status", 0, 0, 502, -1));
    CloudUploadRequest request = uploadOf(bytes);
    request.retries = 2;
    EXPECT_EQ(upload(request)->result, CloudFileRetriesSpent);
    server->clearFaults();

    const auto uploaded = upload(uploadOf(bytes));
    ASSERT_EQ(uploaded->result, CloudFileSucceeded);
    struct Case
    {
        const char *kind;
        int status;
        int expected;
    };
    // The download announces no size: only the store's answer tells a cut
    // from the end, with or without its length.
    const Case cases[] = {{"cut", 0, CloudFileRetriesSpent},
                          {"unsized", 0, CloudFileRetriesSpent},
                          {"status", 500, CloudFileRetriesSpent},
                          {"status", 404, CloudFileStoreRefused},
                          {"status", 413, CloudFileStoreRefused}};
    // Cuts and a 500 are tried again until the retries are spent. A 404 or a 413 is the store's
    // final word and gets a result of its own.
    for (const Case &fault : cases) {
        SCOPED_TRACE(fault.kind);
        ASSERT_TRUE(storeFault(store(), "GET", fault.kind, 100, 0, fault.status, -1));
        CloudDownloadRequest back = downloadOf(*uploaded, QStringLiteral("never"));
        back.retries = 2;
        EXPECT_EQ(download(back)->result, fault.expected);
        // Bytes did arrive before some of these failures, and none of them may stay behind.
        EXPECT_TRUE(scratchEntries().isEmpty()) << qPrintable(scratchEntries().join(' '));
        server->clearFaults();
    }
}

TEST_P(CloudTransfers, AnAnswerLongerThanTheFileCanBeStopsOnceItPassesTheSize)
{
    const QByteArray bytes = patternBytes(600000, 13);
    const auto uploaded = upload(uploadOf(bytes));
    ASSERT_TRUE(uploaded && uploaded->result == CloudFileSucceeded);
    CloudUploadRequest sealed = uploadOf(bytes);
    sealed.secure = sendingState();
    const auto uploadedSealed = upload(sealed);
    ASSERT_TRUE(uploadedSealed && uploadedSealed->result == CloudFileSucceeded);
    // Where the bytes go decides where the limit comes from: the first two kinds take it from the
    // expected size, the secure one from its state.
    enum Kind { IntoAFile, IntoMemory, Secure };
    for (const Kind kind : {IntoAFile, IntoMemory, Secure}) {
        SCOPED_TRACE(kind == IntoAFile ? "into a file" : kind == IntoMemory ? "into memory" : "secure");
        // The first 100000 bytes, then a pause short of the stall limit
        // before the rest.
        ASSERT_TRUE(storeFault(store(), "GET", "stall", 100000, 2000));
        // The highest count reported. It shows how far the download got before it stopped.
        qint64 most = 0;
        QObject context;
        QObject::connect(files, &CloudFileManager::downloadProgress, &context,
                         [&](const CloudFileKey &, qint64 done, qint64) { most = qMax(most, done); });
        CloudDownloadRequest back = downloadOf(kind == Secure ? *uploadedSealed : *uploaded, QStringLiteral("longer"));
        if (kind == Secure) {
            // The message's authenticated body says 1000 bytes.
            back.secure = uploadedSealed->secure;
            // Changes the request's own copy of the state. The stored file still holds the 600000
            // bytes, so the answer is far longer than 1000 bytes can explain.
            back.secure->plainSize = 1000;
        } else {
            back.expectedSize = 1000;
        }
        back.intoMemory = kind == IntoMemory;
        const auto downloaded = download(back);
        ASSERT_TRUE(downloaded);
        EXPECT_EQ(downloaded->result, CloudFileCorrupted) << qPrintable(downloaded->description);
        EXPECT_TRUE(downloaded->data.isEmpty());
        // Nothing past the first 100000 bytes was counted, so the download ended at the pause and
        // did not take in the rest first.
        EXPECT_LE(most, 100000);
        EXPECT_TRUE(scratchEntries().isEmpty()) << qPrintable(scratchEntries().join(' '));
        server->clearFaults();
    }
}

TEST_P(CloudTransfers, AnEndlessAnswerToAnUploadIsRefusedWithoutBeingKept)
{
    // Taken whole, the answer would run until the upload's time-out and
    // fail as spent.
    ASSERT_TRUE(storeFault(store(), "POST", "endless", 0, 10));
    CloudUploadRequest request = uploadOf(patternBytes(1000, 17));
    request.timeoutSeconds = 20;
    // One attempt only. An answer read until the time-out would end as spent retries, so the
    // refusal expected below shows that reading stopped early.
    request.retries = 0;
    const auto refused = upload(request);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result, CloudFileStoreRefused) << qPrintable(refused->description);
    // The part of the answer that was read is not handed on either.
    EXPECT_TRUE(refused->response.isEmpty());
}

TEST_P(CloudTransfers, TwelveUploadsRunTenAtOnceAndCancelWaitingAndRunning)
{
    // Results are kept by the first part of the key, so twelve entries mean that every upload has
    // reported, the cancelled ones included.
    QMap<QString, int> results;
    for (int i = 0; i < 12; ++i) {
        CloudUploadRequest request = uploadOf(patternBytes(200000 + i, i));
        // The file name is the same for all twelve, so this part alone tells them apart for the
        // cancels below.
        request.key.first = QStringLiteral("r%1").arg(i);
        ASSERT_TRUE(files->upload(request, [&results](const CloudTransferOutcome &outcome) {
            results[outcome.key.first] = outcome.result;
        }));
    }
    // Counted before the test waits for anything: r0 to r9 have started, and r10 and r11 are in
    // line.
    EXPECT_EQ(files->runningUploads(), 10);
    EXPECT_EQ(files->waitingUploads(), 2);
    LogCapture log;
    // One cancel for a waiting upload, one for a running one, and one for a key that does not
    // exist, which must not log a cancel.
    files->cancel(QStringLiteral("r11"), QStringLiteral("file.bin"));
    files->cancel(QStringLiteral("r0"), QStringLiteral("file.bin"));
    files->cancel(QStringLiteral("nobody"), QStringLiteral("file.bin"));
    EXPECT_TRUE(log.contains(QStringLiteral("cancel file task (r11, file.bin).")));
    EXPECT_FALSE(log.contains(QStringLiteral("cancel file task (nobody")));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 12; }, 120000));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(results.value(QStringLiteral("r%1").arg(i)), i == 0 || i == 11 ? CloudFileCancelled : CloudFileSucceeded)
            << i;
    // Cancelled uploads must give back their places too, or the count would stay above zero.
    EXPECT_EQ(files->runningUploads() + files->waitingUploads(), 0);
}

TEST_P(CloudTransfers, LackOfSpaceRaisesTheSignalOfItsChatKind)
{
    // The lack of space is told in the answer to the token request, and each store has its own
    // request.
    const QString path = GetParam() == StoreKind::Bucket ? kUploadTokenPath : kSeaweedPath;
    struct Case
    {
        QString peer;
        const char *signal;
    };
    // The peer decides the signal: another account, a group, or the account itself, whose chat
    // counts as its notes.
    const Case cases[] = {{QStringLiteral("u1002"), "single"},
                          {QStringLiteral("u1001_1"), "group"},
                          {account(), "notes"}};
    for (const Case &chat : cases) {
        SCOPED_TRACE(chat.signal);
        // The spies are made anew in each round, so every count starts from zero.
        QSignalSpy notes(files, &CloudFileManager::cloudDiskFull);
        QSignalSpy single(files, &CloudFileManager::uploadFileError);
        QSignalSpy group(files, &CloudFileManager::groupUploadFileError);
        ASSERT_TRUE(server->setIqFault(faults::returnCode(path, cloudFile::storeSettings().lackOfSpaceCode,
                                                          QStringLiteral("full up"))));
        const auto outcome = upload(uploadOf(patternBytes(10), chat.peer));
        EXPECT_EQ(outcome->result, CloudFileLackOfSpace);
        // Exactly one of the three signals is raised, and the other two stay silent.
        EXPECT_EQ(notes.count(), QString(chat.signal) == "notes" ? 1 : 0);
        EXPECT_EQ(single.count(), QString(chat.signal) == "single" ? 1 : 0);
        EXPECT_EQ(group.count(), QString(chat.signal) == "group" ? 1 : 0);
        if (!single.isEmpty())
            EXPECT_EQ(single.first().first().toString(), QStringLiteral("full up"));
        // Another refusal is no lack of space.
        ASSERT_TRUE(server->setIqFault(faults::returnCode(path, 9, QStringLiteral("no"))));
        EXPECT_EQ(upload(uploadOf(patternBytes(10), chat.peer))->result, CloudFileTokenRefused);
        // The sum is still the 1 from the first refusal, so the second one raised no signal.
        EXPECT_EQ(notes.count() + single.count() + group.count(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(BothStores, CloudTransfers, ::testing::Values(StoreKind::Bucket, StoreKind::Chunk),
                         [](const ::testing::TestParamInfo<StoreKind> &info) {
                             // The store's word becomes the end of the test's name. It must differ
                             // for each value and may hold only letters, digits and underscores.
                             return storeName(info.param).toStdString();
                         });

TEST_F(CloudFiles, ABucket401FetchesOneNewToken)
{
    useStore(StoreKind::Bucket);
    const QByteArray bytes = patternBytes(5000);
    ASSERT_TRUE(storeFault("bucket", "POST", "status", 0, 0, 401, 1));
    const auto renewed = upload(uploadOf(bytes));
    ASSERT_EQ(renewed->result, CloudFileSucceeded) << qPrintable(renewed->description);
    // Two refusals in a row use up the single renewal: the first leads to a new token, the second
    // ends the upload. With one refusal, as above, the new token is accepted.
    ASSERT_TRUE(storeFault("bucket", "POST", "status", 0, 0, 401, 2));
    EXPECT_EQ(upload(uploadOf(bytes))->result, CloudFileTokenRefused);
    // Neither token reached the log.
    const QString logText = LogCapture::allText();
    // Looks for the quoted member name, which would show that a token's JSON was logged.
    EXPECT_FALSE(logText.contains(QStringLiteral("\"token\"")));
}

// What the store is handed: a plain file's name goes with it, a secure
// chat's file, whose name its message carries enciphered, goes nameless.
TEST_F(CloudFiles, ASecureFilesNameStaysOffTheStore)
{
    TestAccount alice(QStringLiteral("alice"));
    TestAccount bob(QStringLiteral("bob"));
    alice.publishTo(*bob.store);
    bob.publishTo(*alice.store);
    useStore(StoreKind::Bucket);
    // The form is taken in and refused: what it carried is all that counts.
    QTcpServer listener;
    // A plain listener takes the place of the store, so the test can read the form exactly as it
    // was sent.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QByteArray form;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = listener.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&form, socket] {
            form += socket->readAll();
            // The closing boundary ends in these four bytes, and the form may arrive in several
            // reads. The answer waits for the end, so that the whole form is in hand before the
            // refusal.
            if (form.endsWith("--\r\n"))
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
    });
    // The listener speaks no TLS, so plain HTTP has to be allowed for this address.
    cloudFile::storeSettings().allowPlainHttp = true;
    cloudFile::storeSettings().bucketUploadUrl = QStringLiteral("http://127.0.0.1:%1/upload").arg(listener.serverPort());
    const QString path = scratch.filePath(QStringLiteral("salaries 2027.xlsx"));
    {
        // The inner scope closes the file, which puts its bytes on disk before an upload reads
        // them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(patternBytes(3000, 4));
    }
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "secure" : "plain");
        form.clear();
        CloudUploadRequest request = uploadOf(QByteArray());
        request.path = path;
        // With no name given, the path is the only place a name could come from.
        request.fileName.clear();
        request.retries = 0;
        if (secure) {
            request.secure.emplace();
            request.secure->store = alice.store.get();
            ASSERT_TRUE(e2eNewMessageState(*alice.store, alice.name, bob.name, &request.secure->state));
        }
        EXPECT_EQ(upload(request)->result, CloudFileStoreRefused);
        // The form must have arrived whole. In a partial one, a missing name would prove nothing.
        ASSERT_TRUE(form.endsWith("--\r\n")) << form.size();
        EXPECT_EQ(form.contains("salaries"), !secure);
        EXPECT_EQ(form.contains(".xlsx"), !secure);
    }
}

TEST_F(CloudFiles, ChunkLayoutsTheServerMayGive)
{
    // Without a chunk size (or without ids) a large file goes up whole.
    const QByteArray bytes = patternBytes(kChunk + 10, 9);
    // Each round blanks one field of the server's answer. The file is 10 bytes longer than a
    // chunk, so with both fields present it would be split.
    for (const QString &cleared : {QStringLiteral("chunksize"), QStringLiteral("chunkfidList")}) {
        SCOPED_TRACE(cleared.toStdString());
        ASSERT_TRUE(server->setIqFault(faults::clearing(kSeaweedPath, {cleared})));
        const auto uploaded = upload(uploadOf(bytes));
        ASSERT_EQ(uploaded->result, CloudFileSucceeded) << qPrintable(uploaded->description);
        CloudDownloadRequest back = downloadOf(*uploaded, QStringLiteral("whole"));
        ASSERT_EQ(download(back)->result, CloudFileSucceeded);
        EXPECT_TRUE(readFile(back.targetPath) == bytes);
        QFile::remove(back.targetPath);
    }
    // Chunks go up a few at once; a refused one is sent again alone and the
    // file still comes back whole.
    const QByteArray chunked = patternBytes(3 * kChunk + 5, 12);
    // Two separate faults, each played once: a refusal, and a cut after 300000 bytes, which falls
    // inside a full chunk.
    ASSERT_TRUE(storeFault("chunk", "POST", "status", 0, 0, 503, 1));
    ASSERT_TRUE(storeFault("chunk", "POST", "cut", 300000, 0, 0, 1));
    const auto uploaded = upload(uploadOf(chunked));
    ASSERT_EQ(uploaded->result, CloudFileSucceeded) << qPrintable(uploaded->description);
    CloudDownloadRequest back = downloadOf(*uploaded, QStringLiteral("chunked"));
    back.expectedSize = chunked.size();
    ASSERT_EQ(download(back)->result, CloudFileSucceeded);
    EXPECT_TRUE(readFile(back.targetPath) == chunked);

    // An answer without the file id or the address fails the upload.
    for (const QString &cleared : {QStringLiteral("fid"), QStringLiteral("publicUrl")}) {
        // These two fields cannot be done without, unlike the chunk fields above, so the result is
        // a refused token and not an upload in one piece.
        ASSERT_TRUE(server->setIqFault(faults::clearing(kSeaweedPath, {cleared})));
        EXPECT_EQ(upload(uploadOf(bytes))->result, CloudFileTokenRefused);
    }
}

TEST_F(CloudFiles, DownloadsTakeOnlyTheStoresAddressesAndAWritableTarget)
{
    const auto uploaded = upload(uploadOf(patternBytes(100)));
    ASSERT_EQ(uploaded->result, CloudFileSucceeded);
    // The full address of the object in the chunk store. The rows below change one part of it at a
    // time.
    const QString own = QStringLiteral("https://127.0.0.1:%1/%2").arg(server->chunkPort()).arg(uploaded->objectKey);
    struct Case
    {
        QString location;
        QString target;
        int expected;
    };
    // Another port, plain HTTP and a user name in the address each make it no store's address. A
    // bare object key is accepted as a location, so those rows get as far as the target, and the
    // last one as far as the store, which does not have the object.
    const Case cases[] = {
        {own, QStringLiteral("ok"), CloudFileSucceeded},
        {QStringLiteral("https://127.0.0.1:%1/x").arg(server->appPort()), QStringLiteral("a"), CloudFileNoStore},
        {QStringLiteral("http://127.0.0.1:%1/%2").arg(server->chunkPort()).arg(uploaded->objectKey),
         QStringLiteral("b"), CloudFileNoStore},
        {QStringLiteral("https://user@127.0.0.1:%1/%2").arg(server->chunkPort()).arg(uploaded->objectKey),
         QStringLiteral("c"), CloudFileNoStore},
        {uploaded->objectKey, QString(), CloudFileTargetUnavailable},
        {uploaded->objectKey, QStringLiteral("missing/folder/file"), CloudFileTargetUnavailable},
        {QStringLiteral("99,0000000000000000"), QStringLiteral("d"), CloudFileStoreRefused},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.location.toStdString());
        CloudDownloadRequest request;
        request.key = {QStringLiteral("r"), item.location};
        // An empty target must stay empty. Joined to the scratch folder, it would name the folder
        // itself.
        request.targetPath = item.target.isEmpty() ? QString() : scratch.filePath(item.target);
        request.timeoutSeconds = 60;
        EXPECT_EQ(download(request)->result, item.expected);
    }
    // Of all the rows, only the good download leaves anything in the folder.
    EXPECT_EQ(scratchEntries(), QStringList{QStringLiteral("ok")});
}

// The handler of an upload whose owner is gone delivers nothing.
class LogsOwner : public CloudFileCallBack
{
public:
    // Appends instead of overwriting, so the lists keep every report in the order it came.
    void onLogsSent(int result, const QString &, const CloudFileKey &key, const QString &response)
    {
        results << result;
        keys << key;
        responses << response;
    }
    QList<int> results;
    QList<CloudFileKey> keys;
    QStringList responses;
};

TEST_F(CloudFiles, UploadFilePathReportsToItsLivingOwnerOnly)
{
    const QString path = scratch.filePath(QStringLiteral("logs.zip"));
    QFile zip(path);
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write(patternBytes(4000));
    zip.close();
    LogsOwner owner;
    const CloudFileKey key{QStringLiteral("collect-1"), QStringLiteral("logs.zip")};
    {
        LogCapture log;
        // A time-out of 0 is turned down at once: the call returns false and logs the path.
        EXPECT_FALSE(files->uploadFilePath(account(), path, 0, QString(), 0, 3, key,
                                           makeFileResultHandler(&owner, &LogsOwner::onLogsSent)));
        EXPECT_TRUE(log.contains(
            QStringLiteral("cloud file path upload request (%1) timeout and retries params invalid.").arg(path)));
    }
    ASSERT_TRUE(files->uploadFilePath(account(), path, 0, QString(), 20864, 3, key,
                                      makeFileResultHandler(&owner, &LogsOwner::onLogsSent)));
    ASSERT_TRUE(waitUntil([&] { return !owner.results.isEmpty(); }, 60000));
    EXPECT_EQ(owner.results.first(), CloudFileSucceeded);
    EXPECT_EQ(owner.keys.first(), key);
    // The owner receives the store's own answer, recognised here by its file id member.
    EXPECT_TRUE(owner.responses.first().contains(QStringLiteral("\"fid\"")));

    auto gone = std::make_unique<LogsOwner>();
    bool reported = false;
    // The file does not exist, yet the request is accepted. The failure comes later, through the
    // handler.
    ASSERT_TRUE(files->uploadFilePath(account(), scratch.filePath(QStringLiteral("absent.zip")), 0, QString(), 60, 0,
                                      key, makeFileResultHandler(gone.get(), &LogsOwner::onLogsSent)));
    // The owner goes before the test waits again, so a report that arrives during the wait finds
    // it gone.
    gone.reset();
    // A second upload gives the test something to wait for. Meanwhile the first one's handler has
    // its chance to run without its owner.
    ASSERT_TRUE(files->upload(uploadOf(patternBytes(1)), [&](const CloudTransferOutcome &) { reported = true; }));
    ASSERT_TRUE(waitUntil([&] { return reported; }, 60000));
}

TEST_F(CloudFiles, IdleQueuesStopAndStartAgain)
{
    const QByteArray bytes = patternBytes(2000, 4);
    CloudUploadRequest request = uploadOf(bytes);
    request.secure.reset();
    ASSERT_EQ(upload(request)->result, CloudFileSucceeded);
    // Beyond the queues' idle time: their threads are gone and come back.
    QTest::qWait(CloudFileManager::kQueueIdleMs + 1500);
    // The same request once more, then a download, so both directions are tried after the pause.
    const auto again = upload(request);
    ASSERT_EQ(again->result, CloudFileSucceeded);
    CloudDownloadRequest back = downloadOf(*again, QStringLiteral("again"));
    ASSERT_EQ(download(back)->result, CloudFileSucceeded);
    EXPECT_TRUE(readFile(back.targetPath) == bytes);
}

}  // namespace
