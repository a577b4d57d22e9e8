/*
 * Exercises WebFileManager, which keeps the list of files web pages have downloaded, against a
 * real leveldb database in a scratch folder and a shared local HTTPS server. Each fixture test has
 * its own working folder, download folder and manager; destroying the manager and building a new
 * one over the same folder plays a restart, so what is still there afterwards came from the
 * database. Downloads go through addDownload and then beginDownload, and their course is followed
 * by polling the manager's JSON. Expected bytes are worked out apart from the manager, with
 * QJsonDocument, QCryptographicHash and pattern(), and compared with what it stored, reported or
 * saved.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QThread>

#include <sys/xattr.h>

#include <cerrno>
#include <limits>
#include <memory>

#include "history/file_targets.h"
#include "platform/mark_downloaded.h"
#include "storage/settingsvalues.h"
#include "support/shared_dev_server.h"
#include "support/raw_leveldb.h"
#include "webbroswer/link_test_support.h"
#include "webbroswer/webfile_json.h"
#include "webbroswer/webfile_manager.h"
#include "xmpp/net/velknetwork.h"

namespace {

DevServer& server() {
    return sharedDevServer();
}

// The body the server sends for a given size: byte 250 is 250 and byte 251 is 0 again. As 251 is
// no divisor of the usual block sizes, a lost or doubled block shows up: dropping 4096 bytes
// shifts the rest of the pattern by 80.
QByteArray pattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = char(i % 251);
    }
    return bytes;
}

// A file that cannot be opened gives a marker text instead of no bytes, so it is not mistaken for
// an empty file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A store in a scratch working folder, and what it showed in the folder.
class WebFileStore : public ::testing::Test {
protected:
    // The local server's certificate is registered before any download can start, since the
    // addresses from url() are HTTPS.
    void SetUp() override {
        VelkNetWork::setExtraCaCertificates({server().certificate()});
        open();
    }

    void open() {
        files = std::make_unique<WebFileManager>(work.path() + QLatin1Char('/'));
        files->setShowInFolder([this](const QString& path) { shown << path; });
    }
    // The old manager has to go first. leveldb locks its folder, and open() alone would build the
    // second manager while the first still held the database.
    void reopen() {
        files.reset();
        open();
    }
    // Has to match the folder the manager picks itself: the MD5 of a fixed text as 32 lowercase
    // hex digits, below kdata. The raw reads, the write counts and the blocked database all rely
    // on it.
    QString databasePath() const {
        return work.path() + QStringLiteral("/kdata/") +
               QString::fromLatin1(QCryptographicHash::hash("webfiledb", QCryptographicHash::Md5).toHex());
    }
    QJsonArray list() { return QJsonDocument::fromJson(files->fileListJson()).array(); }
    // Goes through the progress JSON. A removed key gives an empty array there and so an empty
    // object here, which the tests take as the sign that an entry is gone.
    QJsonObject entry(const QString& key) {
        const QJsonArray entries = QJsonDocument::fromJson(files->downloadOffsetJson({key})).array();
        return entries.isEmpty() ? QJsonObject() : entries.first().toObject();
    }
    // The states met here are 0 for added, 1 for running, 2 for finished and 3 for failed; -1
    // means there is no such entry.
    int status(const QString& key) { return entry(key).value("status").toInt(-1); }
    // The query steers the server: size is the length of the body, pace slows it down and cut
    // breaks it off early.
    QString url(const QString& name, const QString& query) {
        return QStringLiteral("https://localhost:%1/app/webfile/%2?%3").arg(server().appPort()).arg(name, query);
    }
    // Suited to the end states 2 and 3, which stay. A passing state such as 1 could be over
    // between two looks, so the tests check it right after beginDownload instead.
    bool waitForStatus(const QString& key, int wanted, int timeoutMs = 30000) {
        return waitFor([&] { return status(key) == wanted; }, timeoutMs);
    }

    // Declared ahead of files: members are destroyed in reverse order, so the manager lets go of
    // its database before the folder is deleted.
    QTemporaryDir work;
    QTemporaryDir downloads;
    std::unique_ptr<WebFileManager> files;
    QStringList shown;
};

TEST_F(WebFileStore, StoredBytesOfTheListAndOfANewEntry) {
    ASSERT_TRUE(files->isOpen());
    const QString key = files->addDownload(QStringLiteral("https://h.test/a.pdf"), QStringLiteral("a.pdf"));
    // Closes the database, as leveldb would refuse the raw handle while the manager has it open.
    files.reset();

    auto raw = openRaw(databasePath());
    ASSERT_TRUE(raw);
    std::string list;
    ASSERT_TRUE(raw->Get(leveldb::ReadOptions(), "webfile:list", &list).ok());
    // A string list: type 11, not null, one string of 64 UTF-16BE bytes.
    QByteArray expectedList = QByteArray::fromHex("0000000b00" "00000001" "00000040");
    // The key is made of ASCII hex digits, so each UTF-16BE unit is a zero byte and the character
    // code: "a" becomes 00 61. Its 32 characters fill the 64 bytes (hex 40) announced in the
    // header.
    for (const QChar c : key) {
        expectedList += '\0';
        expectedList += char(c.unicode());
    }
    EXPECT_EQ(QByteArray::fromStdString(list).toHex(), expectedList.toHex());

    std::string item;
    ASSERT_TRUE(raw->Get(leveldb::ReadOptions(), ("webfile:item:" + key).toStdString(), &item).ok());
    const QByteArray bytes = QByteArray::fromStdString(item);
    // Four bytes of type, one null flag and four bytes of length come before the JSON, so a tenth
    // byte means the JSON is not empty.
    ASSERT_GT(bytes.size(), 9);
    // Type 12 is QByteArray in the stream format of QVariant: the record is stored as bytes, while
    // the list above is a string list.
    EXPECT_EQ(bytes.left(5).toHex(), QByteArray("0000000c00"));
    const QByteArray json = bytes.mid(9);
    // The length is a big-endian 32-bit number: a JSON of 120 bytes would give 00000078.
    EXPECT_EQ(bytes.mid(5, 4).toHex(), QByteArray::number(json.size(), 16).rightJustified(8, '0'));
    // The manager takes the time from its own clock, so it is read from the record and put back
    // into the expected text twice: a new entry has the same creation and update time. It goes
    // through a variant because milliseconds since 1970 do not fit an int.
    const qint64 created = QJsonDocument::fromJson(json).object().value("createTime").toVariant().toLongLong();
    EXPECT_EQ(json, QStringLiteral(R"({"createTime":%1,"fileSize":0,"name":"a.pdf","savedPath":"","status":0,)"
                                   R"("updateTime":%1,"url":"https://h.test/a.pdf"})")
                        .arg(created)
                        .toUtf8());
    // The key: MD5 of address, name and creation time.
    EXPECT_EQ(key, QString::fromLatin1(QCryptographicHash::hash(("https://h.test/a.pdfa.pdf" +
                                                                  QByteArray::number(created)),
                                                                 QCryptographicHash::Md5)
                                           .toHex()));
}

TEST_F(WebFileStore, NewestFirstAtMostAThousandAndGoneEntriesLeaveTheList) {
    const QString older = files->addDownload("https://h.test/a", "a");
    // The key hashes address, name and creation time. With the first two equal, only a later
    // millisecond keeps the keys apart.
    QThread::msleep(2);
    const QString newer = files->addDownload("https://h.test/a", "a");
    EXPECT_NE(older, newer);
    EXPECT_EQ(list().at(0).toObject().value("key").toString(), newer);

    // 1001 entries: the 1000 newest are listed.
    QStringList keys;
    for (int i = 0; i < 1001; ++i) {
        const QString key = QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0'));
        WebFileItem item(key);
        item.name = QString::number(i);
        ASSERT_TRUE(files->putValue("webfile:item:" + key, item.toStoredJson()));
        // Prepending puts the highest number first, as the stored list runs from newest to oldest.
        keys.prepend(key);
    }
    files->putValue("webfile:list", keys);
    reopen();
    const QJsonArray entries = list();
    // The 1001 entries run from 1000 down to 0, so the cut takes number 0 and leaves 1 as the
    // last.
    ASSERT_EQ(entries.size(), 1000);
    EXPECT_EQ(entries.first().toObject().value("name").toString(), "1000");
    EXPECT_EQ(entries.last().toObject().value("name").toString(), "1");

    // An entry whose record went is dropped from the stored list for good.
    files->putValue("webfile:list", QStringList{"gone", keys.first()});
    reopen();
    EXPECT_EQ(list().size(), 1);
    // Looks at the stored list and not at list(): a manager that only skipped the dead key while
    // listing would pass the check above and fail here.
    EXPECT_EQ(files->getValue("webfile:list").toStringList(), QStringList{keys.first()});
}

// The list and progress bytes are the toolkit's own JSON of the same
// members, whatever the texts and numbers hold; read back after a restart,
// in one pass for many entries and one by one for a single key.
TEST_F(WebFileStore, ListAndProgressBytesAreTheToolkitsJson) {
    const QString existing = downloads.filePath("there.pdf");
    // An empty file will do: fileExists depends on the file being there, not on its size matching
    // the record.
    QFile(existing).open(QIODevice::WriteOnly);
    // The saved paths cover an existing file, a folder, a path that leads nowhere and none at all.
    // Only the existing file may be reported as there; the folder must not count.
    const struct {
        const char* name;
        QString text;
        qint64 size;
        int status;
        QString saved;
    } cases[] = {
        {"plain", QStringLiteral("report.pdf"), 123456, 2, existing},
        {"quotes and backslashes", QStringLiteral("a \"b\" \\ c/d"), 0, 0, QString()},
        {"controls", QStringLiteral("tab\there\nnew\x01\x1f\x7f"), 1, 3, downloads.path()},
        {"wide characters", QString::fromUtf8("\xe6\x8a\xa5\xe5\x91\x8a \xf0\x9f\x93\x84 \xe2\x80\xa8"), 5, 2,
         QStringLiteral("/nonexistent/x.pdf")},
        {"a lone surrogate", QString(QChar(0xd800)) + QStringLiteral("x"), 7, 2, existing},
        {"2^53", QStringLiteral("big"), qint64(1) << 53, 2, existing},
        {"a large size", QStringLiteral("large"), (qint64(1) << 53) - 1, 3, QString()},
        {"a negative size", QStringLiteral("neg"), -(qint64(1) << 40), 0, QString()},
    };
    QStringList keys;
    QJsonArray expected;
    // Goes through the eight cases three times under different keys, which gives the list pass
    // many entries. The single-key loop further down needs just the first eight.
    for (int i = 0; i < 24; ++i) {
        const auto& c = cases[i % 8];
        const QString key = QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0'));
        WebFileItem item(key);
        item.name = c.text;
        item.url = QStringLiteral("https://h.test/") + c.text;
        item.savedPath = c.saved;
        item.fileSize = c.size;
        item.status = c.status;
        item.createTime = 1703000000000 + i;
        // Runs from 0 to -23, so negative times are written as well.
        item.updateTime = -i;
        ASSERT_TRUE(files->putValue("webfile:item:" + key, item.toStoredJson()));
        keys.append(key);
        // The expected values come from a record that went through the stored JSON, not from the
        // case itself, because the trip may change a text: a lone surrogate has no UTF-8 form.
        WebFileItem back(key);
        back.fromStoredJson(item.toStoredJson());
        // QJsonObject sorts its members by name, so their order here has no effect on the bytes.
        // The offset is 0 because no download runs after a restart.
        expected.append(QJsonObject{{"key", key},
                                    {"name", back.name},
                                    {"createTime", back.createTime},
                                    {"updateTime", back.updateTime},
                                    {"fileSize", back.fileSize},
                                    {"status", back.status},
                                    {"downloadOffset", 0},
                                    {"fileExists", c.saved == existing}});
    }
    files->putValue("webfile:list", keys);
    reopen();
    EXPECT_EQ(files->fileListJson(), QJsonDocument(expected).toJson(QJsonDocument::Compact));
    // The manager above has already read the records for its list. A new one has to look up each
    // key below by itself.
    reopen();
    for (int i = 0; i < 8; ++i) {
        QJsonObject progress = expected.at(i).toObject();
        // Progress entries carry the members of list entries except these three.
        for (const char* member : {"name", "createTime", "updateTime"}) {
            progress.remove(member);
        }
        EXPECT_EQ(files->downloadOffsetJson({keys.at(i)}),
                  QJsonDocument(QJsonArray{progress}).toJson(QJsonDocument::Compact))
            << cases[i].name;
    }
}

// Numbers sizes can reach in memory, beyond what doubles hold exactly.
TEST(WebFileJson, NumbersAreWrittenAsTheToolkitWritesThem) {
    // 2^53 + 1 is the first whole number a double cannot hold, so writing by way of a double shows
    // from there on. The smallest qint64 has no positive counterpart, which would trip a writer
    // that simply negates.
    for (const qint64 number : {qint64(0), qint64(-1), qint64(1703000000000), qint64(1) << 53, -(qint64(1) << 53),
                                (qint64(1) << 53) + 1, qint64(123456789012345678), std::numeric_limits<qint64>::max(),
                                std::numeric_limits<qint64>::min()}) {
        QByteArray written;
        WebFileJson::appendNumber(written, number);
        const QByteArray toolkit = QJsonDocument(QJsonArray{QJsonValue(number)}).toJson(QJsonDocument::Compact);
        // QJsonDocument writes only an array or an object at the top level, so the bare number
        // gets the array's brackets for the comparison.
        EXPECT_EQ("[" + written + "]", toolkit) << number;
    }
}

TEST_F(WebFileStore, ARunningDownloadIsReportedFailedAfterARestart) {
    const QString key = files->addDownload("https://h.test/a", "a");
    WebFileItem running(key);
    running.fromStoredJson(files->getValue("webfile:item:" + key).toByteArray());
    // Leaves the record as a run that ended in the middle of a download would.
    running.status = 1;
    files->putValue("webfile:item:" + key, running.toStoredJson());
    reopen();
    EXPECT_EQ(list().at(0).toObject().value("status").toInt(), 3);
    // The stored status is still 1: a restart turns it into 3 for what is reported, without
    // writing the record again.
    EXPECT_EQ(QJsonDocument::fromJson(files->getValue("webfile:item:" + key).toByteArray())
                  .object()
                  .value("status")
                  .toInt(),
              1);
    // Stored records that do not read give empty texts and zeros.
    WebFileItem broken(key);
    broken.fromStoredJson("{not json");
    EXPECT_EQ(broken.name, QString());
    EXPECT_EQ(broken.createTime, 0);
    EXPECT_EQ(broken.status, 0);
}

TEST_F(WebFileStore, WithoutADatabaseTheRunStillWorksFromMemory) {
    files.reset();
    ASSERT_TRUE(QDir(databasePath()).removeRecursively());
    // A plain file under the database's name keeps leveldb from making its folder there, so
    // opening fails. The real folder had to go first, as both cannot share the name.
    QFile blocker(databasePath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open();
    EXPECT_FALSE(files->isOpen());
    const QString key = files->addDownload(url("m.bin", "size=5000"), "m.bin");
    files->beginDownload(key, downloads.filePath("m.bin"));
    ASSERT_TRUE(waitForStatus(key, 2));
    EXPECT_EQ(list().size(), 1);
    // The blocking file is still there, so the new manager has no store either, and the entry went
    // with the old one's memory.
    reopen();
    EXPECT_EQ(list().size(), 0);
}

TEST_F(WebFileStore, ADownloadFromTheApplicationServerEndsFinishedAndMarked) {
    const QString address = url("report.pdf", "size=300000&pace=5");
    const QString key = files->addDownload(address, "report.pdf");
    const QString target = downloads.filePath("report.pdf");
    // Counted after addDownload, so that storing the new entry does not use up the three writes
    // allowed below.
    const int writesBefore = loggedWrites(databasePath());
    files->beginDownload(key, target);
    EXPECT_EQ(status(key), 1);
    // The second condition lets the test go on when the download ends before any look has seen an
    // offset.
    ASSERT_TRUE(waitFor([&] { return entry(key).value("downloadOffset").toInt() > 0 || status(key) == 2; }));
    ASSERT_TRUE(waitForStatus(key, 2));
    const QJsonObject done = entry(key);
    EXPECT_EQ(done.value("fileSize").toInt(), 300000);
    EXPECT_TRUE(done.value("fileExists").toBool());
    // Compared inside EXPECT_TRUE, so a mismatch does not print 300000 bytes.
    EXPECT_TRUE(readAll(target) == pattern(300000));
    // Many progress reports, but only the start, the size and the end were
    // written.
    EXPECT_LE(loggedWrites(databasePath()) - writesBefore, 3);
    char origin[512] = {};
    const ssize_t length = ::getxattr(QFile::encodeName(target).constData(), "user.xdg.origin.url", origin,
                                      sizeof(origin));
    // Skips the check only where the file system has no extended attributes. For any other error
    // the length is -1, which makes QByteArray read the zeroed buffer as an empty text, and that
    // is then compared.
    if (length >= 0 || errno != ENOTSUP) {
        EXPECT_EQ(QByteArray(origin, int(length)), downloadOriginText(QUrl(address)));
    }

    // Again: a finished entry only shows its file.
    files->beginDownload(key, downloads.filePath("other.pdf"));
    // The path given this time is ignored: what is shown is the file saved by the first run.
    EXPECT_EQ(shown, QStringList{target});
    // The folder of a finished entry opens even when its file went.
    QFile::remove(target);
    files->openFileFolder(key);
    EXPECT_EQ(shown, (QStringList{target, target}));
    EXPECT_FALSE(entry(key).value("fileExists").toBool());
}

TEST_F(WebFileStore, CancelAndRemovalUnderWayRecordNothingFinished) {
    const QString slow = url("slow.bin", "size=2000000&pace=50");
    const QString one = files->addDownload(slow, "one.bin");
    const QString two = files->addDownload(slow, "two.bin");
    files->beginDownload(one, downloads.filePath("one.bin"));
    files->beginDownload(two, downloads.filePath("two.bin"));
    // Bytes must have arrived, so that the removal meets a transfer under way and not just a
    // queued request.
    ASSERT_TRUE(waitFor([&] { return entry(one).value("downloadOffset").toInt() > 0; }));
    files->removeHistory(one);
    EXPECT_TRUE(entry(one).isEmpty());
    EXPECT_TRUE(files->getValue("webfile:item:" + one).isNull());
    files->removeAllHistory();
    EXPECT_TRUE(entry(two).isEmpty());
    EXPECT_EQ(files->getValue("webfile:list").toStringList(), QStringList());
    // Gives a late write or finish of the removed downloads time to show before the folder is
    // searched.
    settle(300);
    EXPECT_FALSE(QFile::exists(downloads.filePath("one.bin")));
    EXPECT_FALSE(QFile::exists(downloads.filePath("two.bin")));
    // Hidden files are listed too, so a partial file under a dot name would be found.
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    reopen();
    EXPECT_EQ(list().size(), 0);
}

TEST_F(WebFileStore, DownloadsOfOneNameUnderWayKeepTheirOwnFiles) {
    // Pages often give every file the same name; each download takes the
    // free name the messenger picks at its start.
    Local::settings().askDownloadPath = false;
    Local::settings().downloadPath = downloads.path();
    const auto freePath = [] {
        return sanitizeFileName(QStringLiteral("Save file"), QString(), QStringLiteral("doc"),
                                QStringLiteral("export.xlsx"), false, QStringLiteral("."));
    };
    const QString slow = files->addDownload(url("export.xlsx", "size=300000&pace=20"), "export.xlsx");
    files->beginDownload(slow, freePath());
    const QString quick = files->addDownload(url("export.xlsx", "size=5000"), "export.xlsx");
    // The slow download is still running here, so its name must count as taken from its start on,
    // not only once its file is complete.
    files->beginDownload(quick, freePath());
    ASSERT_TRUE(waitForStatus(quick, 2));
    ASSERT_TRUE(waitForStatus(slow, 2));
    // The progress JSON does not carry the saved path, so it is read from the stored record.
    const auto savedPath = [this](const QString& key) {
        return QJsonDocument::fromJson(files->getValue("webfile:item:" + key).toByteArray())
            .object()
            .value("savedPath")
            .toString();
    };
    EXPECT_NE(savedPath(slow), savedPath(quick));
    EXPECT_TRUE(readAll(savedPath(slow)) == pattern(300000));
    EXPECT_TRUE(readAll(savedPath(quick)) == pattern(5000));

    // A download that ends without its file leaves nothing at its name (the
    // name stays taken for this run all the same).
    const QString cut = files->addDownload(url("export.xlsx", "size=100000&cut=1"), "export.xlsx");
    const QString cutPath = freePath();
    files->beginDownload(cut, cutPath);
    ASSERT_TRUE(waitForStatus(cut, 3));
    EXPECT_FALSE(QFile::exists(cutPath));
    const QString cancelled = files->addDownload(url("export.xlsx", "size=2000000&pace=50"), "export.xlsx");
    const QString cancelledPath = freePath();
    files->beginDownload(cancelled, cancelledPath);
    files->removeHistory(cancelled);
    // Nothing waits in between, so the name must be clear by the time removeHistory returns.
    EXPECT_FALSE(QFile::exists(cancelledPath));
    // Nor does one under way when the messenger quits.
    const QString unfinished = files->addDownload(url("export.xlsx", "size=2000000&pace=50"), "export.xlsx");
    files->beginDownload(unfinished, freePath());
    ASSERT_TRUE(waitFor([&] { return entry(unfinished).value("downloadOffset").toInt() > 0; }));
    // The signal is private to QCoreApplication and cannot be emitted from here, so it is invoked
    // through its meta method. The direct connection runs the connected slots before the next
    // line, and the test program itself does not quit.
    QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(QCoreApplication::instance(), Qt::DirectConnection);
    // The two files are those of the slow and the quick download; the cut, the cancelled and the
    // unfinished one have left nothing, hidden files included.
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(WebFileStore, AFailedDownloadStartsAfreshWhenAskedAgain) {
    const QString target = downloads.filePath("cut.bin");
    // The server breaks off the first answer only, so the same address fails once and then
    // succeeds.
    const QString key = files->addDownload(url("cut.bin", "size=400000&cut_once=restart"), "cut.bin");
    files->beginDownload(key, target);
    ASSERT_TRUE(waitForStatus(key, 3));
    EXPECT_FALSE(QFile::exists(target));
    files->beginDownload(key, target);
    EXPECT_EQ(status(key), 1);
    ASSERT_TRUE(waitForStatus(key, 2));
    // The whole pattern from byte 0 on: bytes kept from the first try would shift or lengthen it.
    EXPECT_TRUE(readAll(target) == pattern(400000));

    // No save path, or no web address: failed, never finished.
    const QString nowhere = files->addDownload(url("x.bin", "size=10"), "x.bin");
    files->beginDownload(nowhere, QString());
    const QString local = files->addDownload("file:///etc/passwd", "passwd");
    files->beginDownload(local, downloads.filePath("passwd"));
    ASSERT_TRUE(waitForStatus(nowhere, 3));
    ASSERT_TRUE(waitForStatus(local, 3));
    EXPECT_FALSE(QFile::exists(downloads.filePath("passwd")));
    // An entry without a saved path opens no folder.
    files->openFileFolder(nowhere);
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
