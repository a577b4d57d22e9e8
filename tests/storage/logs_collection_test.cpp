// Log collection on a log folder with set file times; the zips are read back
// with python3's zipfile and with unzip.
#include "storage/logscollectiontask.h"

#include "core/logs.h"
#include "core/working_folder.h"
#include "storage/storagehooks.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <set>
#include <unistd.h>
#include <vector>

namespace {

// Checks log collection from the planted files to the finished zip and its upload. A fixture fills
// the log folder with files of fixed modification times, the collection packs those of a period,
// and outside tools open the zip, so the packer is not judged by a reader of its own. A fixed
// current time makes the zip's name predictable where a test passes it in. A second fixture adds
// hooks for the signed-in user and the uploader and records what is uploaded. The working folder
// and the hooks belong to the whole process, so what a test moves or replaces has to be put back.
const QDateTime kNow(QDate(2024, 5, 1), QTime(10, 20, 30));
// The collection appends the time and "_logs.zip" to this, so with kNow the name is
// alice_desktop_win_2024_05_01_10_20_30_logs.zip.
const QString kPrefix = QStringLiteral("alice_desktop_win");

// Takes no fourth part after the seconds, unlike the period texts given to the collection; a text
// of another form gives an invalid QDateTime.
QDateTime at(const char *time) { return QDateTime::fromString(QLatin1String(time), QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// The collection of the first half hour of 2020-01-01 10:00 with the working
// folder moved to the given one for it.
QString collectFrom(const QString &folder)
{
    const QString previous = workingFolder();
    // The slash is needed because names such as "DebugLogs" are appended to the working folder as
    // they are.
    setWorkingFolder(folder + QLatin1Char('/'));
    const QString name = LogsCollectionTask::logsCollection(kPrefix, QStringLiteral("2020-01-01 10:00:00:00"),
                                                            QStringLiteral("2020-01-01 10:30:00:00"), kNow);
    setWorkingFolder(previous);
    return name;
}

// What python's zipfile found in an archive. ok stays false when the archive could not be read,
// which tells that case from an empty zip. methods and dates are sets, so a size of one means that
// the entries agree.
struct ZipListing
{
    bool ok = false;
    QStringList names;
    std::set<int> methods;
    std::set<QString> dates;
    // Content by entry name. Two entries of the same name would leave one value here, while names
    // would hold both.
    QJsonObject contents;
};

// Lets python print the entries as a JSON array and turns that into a listing. A missing python3,
// a timeout or an exception in the script (a non-zero exit code) returns the listing with ok false
// and no names.
ZipListing readZip(const QString &path)
{
    // Reading an entry also verifies its checksum, so damaged data makes the script fail. Bytes
    // that are no UTF-8 are replaced, since the JSON output has to be text.
    static const char *script =
        "import json, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print(json.dumps([{'name': i.filename, 'method': i.compress_type, 'date': list(i.date_time),\n"
        "                   'flags': i.flag_bits, 'content': z.read(i).decode('utf-8', 'replace')}\n"
        "                  for i in z.infolist()]))\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(script), path});
    ZipListing listing;
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return listing;
    listing.ok = true;
    const QJsonArray entries = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(QStringLiteral("name")).toString();
        listing.names.append(name);
        listing.methods.insert(entry.value(QStringLiteral("method")).toInt());
        // The date is turned back into JSON text because a set needs values it can order.
        listing.dates.insert(QString::fromUtf8(QJsonDocument(entry.value(QStringLiteral("date")).toArray()).toJson()));
        // In the zip format this flag bit marks an entry name as UTF-8; the names packed here are
        // expected without it.
        EXPECT_EQ(entry.value(QStringLiteral("flags")).toInt() & 0x800, 0) << name.toStdString();
        listing.contents.insert(name, entry.value(QStringLiteral("content")));
    }
    // Sorted so that tests can compare names without depending on the order of packing.
    listing.names.sort();
    return listing;
}

// The zip's own table as unzip prints it: one line per entry, "defN" for
// deflated ones.
QString unzipTable(const QString &path)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z"), path});
    // An empty text stands for failure; the caller then counts no deflated entries and its check
    // fails.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return QString();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// Fixture with a log folder whose files lie on and around the bounds of the period 10:00 to 10:30,
// next to an earlier zip, a hidden file, a link and a subfolder. A collection of that period
// yields a.txt, b.txt and earlier_logs.zip.
class LogsCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogCapture opened;  // the log, and so the working folder, in a scratch folder
        logs_ = QDir(workingFolder() + QStringLiteral("DebugLogs"));
        ASSERT_TRUE(logs_.exists());
        // Files of the period lie in 2020, far from the live log file.
        write(QStringLiteral("a.txt"), at("2020-01-01 10:00:00"), "start exactly");
        // Both bounds belong to the period: a.txt and b.txt lie exactly on them, c.txt and d.txt
        // one second outside.
        write(QStringLiteral("b.txt"), at("2020-01-01 10:30:00"), "end exactly");
        write(QStringLiteral("c.txt"), at("2020-01-01 09:59:59"), "before");
        write(QStringLiteral("d.txt"), at("2020-01-01 10:30:01"), "after");
        write(QStringLiteral("earlier_logs.zip"), at("2020-01-01 10:10:00"), "an earlier collection");
        write(QStringLiteral(".hidden.txt"), at("2020-01-01 10:10:00"), "hidden");
        // A link reports the time of its target, which lies in the period, so its absence from the
        // zip cannot be put down to its time.
        ASSERT_TRUE(QFile::link(logs_.filePath(QStringLiteral("a.txt")), logs_.filePath(QStringLiteral("link.txt"))));
        ASSERT_TRUE(logs_.mkpath(QStringLiteral("sub")));
        // Also within the period, so that its absence shows that the collection does not look into
        // subfolders.
        write(QStringLiteral("sub/inner.txt"), at("2020-01-01 10:10:00"), "inner");
    }
    void TearDown() override
    {
        // Hidden is needed to find .hidden.txt, System to find links whose target no longer
        // exists.
        const QStringList made = logs_.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : made) {
            // These belong to the live log, which goes on across the tests.
            if (name.startsWith(QLatin1String("log_")))
                continue;
            // QFile::remove() fails on a folder, so what it cannot remove is treated as one. For a
            // link it removes the link, not the target.
            if (!QFile::remove(logs_.filePath(name)))
                QDir(logs_.filePath(name)).removeRecursively();
        }
    }

    // The name may lead into a subfolder, which must exist already. A failed ASSERT marks the test
    // as failed but ends this helper alone, not its caller.
    void write(const QString &name, const QDateTime &changed, const QByteArray &content)
    {
        QFile file(logs_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.flush();  // a later flush would change the time again
        ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    QString zipPath(const QString &name) const { return logs_.filePath(name); }

    QDir logs_;
};

// Three of the planted files qualify. c.txt and d.txt miss the period by a second; the hidden
// file, the link and the file in the subfolder are left out although their times fit.
TEST_F(LogsCollectionTest, CollectsTheFilesOfThePeriodUnderTheirBareNames)
{
    const QString name = LogsCollectionTask::logsCollection(kPrefix, QStringLiteral("2020-01-01 10:00:00:00"),
                                                            QStringLiteral("2020-01-01 10:30:00:00"), kNow);
    EXPECT_EQ(name, QStringLiteral("alice_desktop_win_2024_05_01_10_20_30_logs.zip"));
    const ZipListing zip = readZip(zipPath(name));
    ASSERT_TRUE(zip.ok);
    EXPECT_EQ(zip.names, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("earlier_logs.zip")}));
    // Method 8 is deflate, so a set of just this value means that no entry was stored
    // uncompressed.
    EXPECT_EQ(zip.methods, std::set<int>{8});
    // One date for three files changed at 10:00, 10:10 and 10:30: the entries do not carry the
    // files' own times.
    EXPECT_EQ(zip.dates.size(), 1u);
    EXPECT_EQ(zip.contents.value(QStringLiteral("a.txt")).toString(), QStringLiteral("start exactly"));

    const QString table = unzipTable(zipPath(name));
    const QStringList lines = table.split(QLatin1Char('\n'));
    int deflated = 0;
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String(" defN ")))
            continue;
        ++deflated;
        // The name is the last column of the line; a slash in it would mean that the entry carries
        // a folder.
        EXPECT_FALSE(line.section(QLatin1Char(' '), -1).contains(QLatin1Char('/'))) << line.toStdString();
    }
    EXPECT_EQ(deflated, 3) << table.toStdString();
}

TEST_F(LogsCollectionTest, PeriodsAndTimeTexts)
{
    // In order: a period without files fails; an unreadable start sets no lower bound, so c.txt of
    // 09:59:59 joins a.txt; an unreadable end, here one without the fourth part of the time,
    // yields nothing; and a start equal to the end still matches b.txt, changed in that second.
    const struct
    {
        const char *start;
        const char *end;
        QStringList names;
    } cases[] = {
        {"2020-01-01 11:00:00:00", "2020-01-01 12:00:00:00", {}},
        {"not a time", "2020-01-01 10:00:00:00", {QStringLiteral("a.txt"), QStringLiteral("c.txt")}},
        {"2020-01-01 10:00:00:00", "2020-01-01 10:30:00", {}},
        {"2020-01-01 10:30:00:00", "2020-01-01 10:30:00:00", {QStringLiteral("b.txt")}},
    };
    for (const auto &c : cases) {
        LogCapture log;
        const QString name = LogsCollectionTask::logsCollection(kPrefix, QLatin1String(c.start), QLatin1String(c.end), kNow);
        if (c.names.isEmpty()) {
            EXPECT_TRUE(name.isEmpty()) << c.start << " " << c.end;
            EXPECT_TRUE(log.contains(QStringLiteral("logs file pack failed."))) << c.start << " " << c.end;
            continue;
        }
        // The zip of an earlier round lies in the same folder, but its time is the present, far
        // from 2020, so it is not collected itself.
        const ZipListing zip = readZip(zipPath(name));
        EXPECT_EQ(zip.names, c.names) << c.start << " " << c.end;
    }
}

TEST_F(LogsCollectionTest, TheGrowingLogFileIsCollectedAndASecondCollectionReplacesTheZip)
{
    // The real clock is needed because the live log file changes now. Ten minutes either way take
    // in that file and leave out the planted ones of 2020.
    const QDateTime now = QDateTime::currentDateTime();
    LOG_INFO(QStringLiteral("a line of the live log"));
    const QString recent = now.addSecs(-600).toString(LogsCollectionTask::kTimeFormat);
    const QString soon = now.addSecs(600).toString(LogsCollectionTask::kTimeFormat);
    const QString first = LogsCollectionTask::logsCollection(kPrefix, recent, soon, kNow);
    ZipListing zip = readZip(zipPath(first));
    ASSERT_EQ(zip.names.size(), 1);
    EXPECT_TRUE(zip.names.first().startsWith(QLatin1String("log_")));

    // The same kNow gives the same zip name. With b.txt alone in the result, nothing of the first
    // zip has been carried over.
    const QString second = LogsCollectionTask::logsCollection(kPrefix, QStringLiteral("2020-01-01 10:30:00:00"),
                                                              QStringLiteral("2020-01-01 10:30:00:00"), kNow);
    EXPECT_EQ(second, first);
    zip = readZip(zipPath(second));
    EXPECT_EQ(zip.names, QStringList{QStringLiteral("b.txt")});
}

TEST_F(LogsCollectionTest, PackingExpandsFoldersAndLeavesOutHiddenAndLinkedEntries)
{
    // Names are relative to the log folder and times do not matter here: c.txt goes in although
    // the period above would exclude it. The folder is replaced by its file under the bare name
    // inner.txt, and a missing name does not fail the call.
    ASSERT_TRUE(Logs::packFiles({QStringLiteral("sub"), QStringLiteral(".hidden.txt"), QStringLiteral("link.txt"),
                                 QStringLiteral("missing.txt"), QStringLiteral("c.txt")},
                                QStringLiteral("packed.zip")));
    const ZipListing zip = readZip(zipPath(QStringLiteral("packed.zip")));
    EXPECT_EQ(zip.names, (QStringList{QStringLiteral("c.txt"), QStringLiteral("inner.txt")}));
}

TEST_F(LogsCollectionTest, NothingToPackOrNowhereToWrite)
{
    EXPECT_FALSE(Logs::packFiles({}, QStringLiteral("x.zip")));
    EXPECT_FALSE(Logs::packFiles({QStringLiteral("a.txt")}, QString()));
    LogCapture log;
    // The folder of the zip must exist beforehand; packing fails and logs the name as it was
    // given.
    EXPECT_FALSE(Logs::packFiles({QStringLiteral("a.txt")}, QStringLiteral("nofolder/x.zip")));
    EXPECT_TRUE(log.contains(QStringLiteral("create zip file nofolder/x.zip failed")));
}

TEST_F(LogsCollectionTest, AMissingLogFolderGivesNothing)
{
    QTemporaryDir empty;
    LogCapture log;
    EXPECT_TRUE(collectFrom(empty.path()).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("debug logs path does not exists.")));
}

// A file outside the log folder, changed within the period.
QString plantOutside(const QTemporaryDir &outside)
{
    // The time lies in the period on purpose: a collection that accepted the folder would pack
    // this file. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    const QString path = outside.filePath(QStringLiteral("victim.txt"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.flush();
    EXPECT_TRUE(file.setFileTime(at("2020-01-01 10:10:00"), QFileDevice::FileModificationTime));
    return path;
}

// Folders the log is never written to: a link to another folder, and
// (where this test may hand a folder to someone else) another user's.
TEST_F(LogsCollectionTest, ALogFolderThatIsALinkOrAnotherUsersIsNotCollected)
{
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "another user's folder");
        QTemporaryDir outside;
        plantOutside(outside);
        QTemporaryDir working;
        const QString logs = working.filePath(QStringLiteral("DebugLogs"));
        if (link) {
            ASSERT_TRUE(QFile::link(outside.path(), logs));
        } else {
            // The folder is moved with its file to become DebugLogs, and an empty one takes its
            // old path so that QTemporaryDir still has something to remove.
            ASSERT_TRUE(QDir().rename(outside.path(), logs));
            ASSERT_TRUE(QDir().mkpath(outside.path()));
            // Giving a folder away usually needs root; where it is refused, this round is skipped.
            // The added number just makes the owner differ from the current user.
            if (::chown(QFile::encodeName(logs).constData(), ::getuid() + 4242, ::getgid()) != 0)
                continue;
        }
        LogCapture log;
        EXPECT_TRUE(collectFrom(working.path()).isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("logs collection refused")));
        // With victim.txt as the single entry, no zip was left in the folder before the refusal.
        EXPECT_EQ(QDir(link ? outside.path() : logs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("victim.txt")});
    }
}

// Whatever stands at the zip's name (a link to a file elsewhere, say) is
// replaced; the zip is never written through it.
TEST_F(LogsCollectionTest, TheZipIsNeverWrittenThroughALinkAtItsName)
{
    QTemporaryDir outside;
    const QString victim = plantOutside(outside);
    const QString zipName = QStringLiteral("alice_desktop_win_2024_05_01_10_20_30_logs.zip");
    // The link has the very name that kPrefix and kNow produce. Opening it for writing would empty
    // victim.txt, which is why the text is read again at the end.
    ASSERT_TRUE(QFile::link(victim, zipPath(zipName)));
    const QString name = LogsCollectionTask::logsCollection(kPrefix, QStringLiteral("2020-01-01 10:00:00:00"),
                                                            QStringLiteral("2020-01-01 10:30:00:00"), kNow);
    EXPECT_EQ(name, zipName);
    EXPECT_FALSE(QFileInfo(zipPath(zipName)).isSymLink());
    // The count stays at three: the link stood in the log folder with a target time inside the
    // period, yet was not packed.
    EXPECT_EQ(readZip(zipPath(zipName)).names.size(), 3);
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
}

// One call of the upload hook. The members are grouped by type and not in the order of the hook's
// parameters, so the braces in SetUp() must follow the order here.
struct Upload {
    QString user, path, textOption;
    int option, timeout, retries;
    // first holds the id of the request, second the zip's name.
    CloudFileKey key;
};

// The task with the signed-in user and the upload hook of the cloud files,
// which records what it is given.
class LogsCollectionTaskTest : public LogsCollectionTest
{
protected:
    void SetUp() override
    {
        LogsCollectionTest::SetUp();
        // The dot becomes an underscore in the zip's name, which starts with alice_desktop_win_.
        Local::hooks().platformString = [] { return QStringLiteral("desktop.win"); };
        // The lambda holds this, so the hook must be gone before the fixture is; TearDown()
        // replaces the hooks first.
        Local::hooks().uploadFilePath = [this](const QString &user, const QString &path, int option,
                                               const QString &textOption, int timeout, int retries,
                                               const CloudFileKey &key) {
            uploads_.push_back({user, path, textOption, option, timeout, retries, key});
            return true;
        };
    }
    void TearDown() override
    {
        Local::hooks() = Local::StorageHooks();
        LogsCollectionTest::TearDown();
    }
    void signIn(const QString &user)
    {
        // The name is captured by value, since the hook is called after signIn() has returned.
        Local::hooks().currentUsername = [user] { return user; };
    }
    // Calls both steps directly on the test's thread, so uploads_ can be checked as soon as this
    // returns.
    static void run(Task &task)
    {
        task.process();
        task.finish();
    }

    std::vector<Upload> uploads_;
};

TEST_F(LogsCollectionTaskTest, TheZipOfThePeriodIsUploadedOnceUnderTheRequestsId)
{
    signIn(QStringLiteral("alice"));
    LogsCollectionTask task(QStringLiteral("collect-17"), QStringLiteral("2020-01-01 10:00:00:00"),
                            QStringLiteral("2020-01-01 10:30:00:00"));
    run(task);

    ASSERT_EQ(uploads_.size(), 1u);
    const Upload &upload = uploads_[0];
    // The task reads the clock itself, so the date in the name is not known here. The name is
    // taken from the key, its start and end are checked, and the path has to agree with it.
    const QString zipName = upload.key.second;
    EXPECT_TRUE(zipName.startsWith(QLatin1String("alice_desktop_win_"))) << zipName.toStdString();
    EXPECT_TRUE(zipName.endsWith(QLatin1String("_logs.zip"))) << zipName.toStdString();
    EXPECT_EQ(upload.user, QStringLiteral("alice"));
    EXPECT_EQ(upload.path, workingFolder() + QStringLiteral("DebugLogs/") + zipName);
    EXPECT_EQ(upload.option, 0);
    EXPECT_EQ(upload.textOption, QString());
    EXPECT_EQ(upload.timeout, 20864);
    EXPECT_EQ(upload.retries, 3);
    EXPECT_EQ(upload.key.first, QStringLiteral("collect-17"));
    const ZipListing zip = readZip(upload.path);
    ASSERT_TRUE(zip.ok);
    EXPECT_EQ(zip.names, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("earlier_logs.zip")}));
}

TEST_F(LogsCollectionTaskTest, NothingIsCollectedOrUploadedForANameThatIsNoPlainFileName)
{
    // An empty name, names that mean a folder, and names with a slash, a backslash or a line
    // break: put into the zip's name, some of them would lead out of the log folder.
    for (const char *user : {"", ".", "..", "../alice", "a/b", "a\\b", "line\nbreak"}) {
        SCOPED_TRACE(user);
        signIn(QString::fromUtf8(user));
        // Comparing the listing before and after shows that no zip was made, not even one that was
        // never uploaded.
        const QStringList before = logs_.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        LogCapture log;
        LogsCollectionTask task(QStringLiteral("collect-1"), QStringLiteral("2020-01-01 10:00:00:00"),
                                QStringLiteral("2020-01-01 10:30:00:00"));
        run(task);
        EXPECT_TRUE(log.contains(QStringLiteral("the user name is no plain file name")));
        EXPECT_EQ(logs_.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
    EXPECT_TRUE(uploads_.empty());
}

TEST_F(LogsCollectionTaskTest, AFailedCollectionUploadsNothing)
{
    signIn(QStringLiteral("alice"));
    // Nothing in the period.
    LogsCollectionTask empty(QStringLiteral("collect-2"), QStringLiteral("2021-01-01 10:00:00:00"),
                             QStringLiteral("2021-01-01 10:30:00:00"));
    run(empty);
    // No log folder at all.
    const QString previous = workingFolder();
    QTemporaryDir elsewhere;
    setWorkingFolder(elsewhere.path() + QLatin1Char('/'));
    LogsCollectionTask missing(QStringLiteral("collect-3"), QStringLiteral("2020-01-01 10:00:00:00"),
                               QStringLiteral("2020-01-01 10:30:00:00"));
    run(missing);
    setWorkingFolder(previous);
    EXPECT_TRUE(uploads_.empty());
}

TEST_F(LogsCollectionTaskTest, WithoutAnUploaderTheZipStaysAndNothingBreaks)
{
    signIn(QStringLiteral("alice"));
    // Takes away the recorder set in SetUp(). The task has to notice the empty hook and log a
    // message in place of calling it.
    Local::hooks().uploadFilePath = nullptr;
    LogCapture log;
    LogsCollectionTask task(QStringLiteral("collect-4"), QStringLiteral("2020-01-01 10:00:00:00"),
                            QStringLiteral("2020-01-01 10:30:00:00"));
    run(task);
    EXPECT_TRUE(log.contains(QStringLiteral("nothing uploads files")));
}

}  // namespace
