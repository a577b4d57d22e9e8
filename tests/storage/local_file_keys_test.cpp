// The local copies of cloud files in the info database, and when a stale
// check forgets one.
#include "storage_fixture.h"

#include "storage/localdatabase.h"
#include "storage/localfilekeys.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace Local;

namespace {

const QByteArray kHeadKey(32, '\x42');

class LocalFileKeysTest : public StorageFolderTest {
protected:
    void SetUp() override {
        StorageFolderTest::SetUp();
        ASSERT_TRUE(openDb(QStringLiteral("u1001@tarnovelix.test"), kHeadKey));
    }
    void TearDown() override {
        closeDb();
        StorageFolderTest::TearDown();
    }
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = dataPath(name);
        writeAll(path, bytes);
        return path;
    }
    static QByteArray stored(const QString& cloudKey) {
        return infoDbGet(QStringLiteral("localfilekey::") + cloudKey).toByteArray();
    }
};

bool sameRecord(const LocalFileRecord& a, const LocalFileRecord& b) {
    return a.kind == b.kind && a.path == b.path && a.modified == b.modified && a.size == b.size;
}

}  // namespace

TEST_F(LocalFileKeysTest, RecordsKeepTheirStoredFormAndPathlessOnesAreNeverStored) {
    const QString path = file(QStringLiteral("photo.jpg"), "twelve bytes");
    const LocalFileRecord record = LocalFileRecord::fromPath(path);
    EXPECT_EQ(record.kind, unknownFileKind);
    EXPECT_EQ(record.size, 12);
    EXPECT_TRUE(record.modified.isValid());

    setLocalFilePath(QStringLiteral("m1"), record);
    // The kind goes as a sign-extended 64-bit number.
    EXPECT_EQ(stored(QStringLiteral("m1")).left(8).toHex(), QByteArray("ffffffffaa963b05"));
    EXPECT_TRUE(sameRecord(localFilePath(QStringLiteral("m1"), false), record));
    EXPECT_TRUE(sameRecord(localFilePath(QStringLiteral("m1"), true), record));

    const LocalFileRecord missing = LocalFileRecord::fromPath(dataPath(QStringLiteral("gone.jpg")));
    EXPECT_TRUE(missing.path.isEmpty());
    EXPECT_EQ(missing.size, 0);
    setLocalFilePath(QStringLiteral("m2"), missing);
    EXPECT_TRUE(stored(QStringLiteral("m2")).isEmpty());
    EXPECT_TRUE(localFilePath(QStringLiteral("m2"), true).isEmpty());
    EXPECT_TRUE(localFilePath(QStringLiteral("never"), false).isEmpty());

    // Bytes that are not a record read as the empty record and stay.
    infoDbPut(QStringLiteral("localfilekey::damaged"), QByteArray("\x00\x01", 2));
    EXPECT_TRUE(localFilePath(QStringLiteral("damaged"), true).isEmpty());
    EXPECT_FALSE(stored(QStringLiteral("damaged")).isEmpty());
}

TEST_F(LocalFileKeysTest, TheStaleCheckComparesTimeAndSizeExceptForOfficeDocuments) {
    enum Change { Unchanged, Edited, Deleted };
    struct Case {
        const char* name;
        Change change;
        bool kept;
    } cases[] = {
        {"report.docx", Edited, true},   {"sheet.xlsx", Edited, true},   {"slides.ppt", Edited, true},
        {"REPORT.DOCX", Edited, false},  {"notes.txt", Edited, false},   {"noextension", Edited, false},
        {"archive.docx.txt", Edited, false}, {"notes.txt", Unchanged, true}, {"report.docx", Deleted, false},
        {"dotted.dir/docx", Edited, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString key = QStringLiteral("key%1").arg(++n);
        const QString name = QString::number(n) + QLatin1Char('_') + QLatin1String(c.name);
        if (name.contains(QLatin1Char('/'))) {
            ASSERT_TRUE(QDir().mkpath(dataPath(name.section(QLatin1Char('/'), 0, 0))));
        }
        const QString path = file(name, "first");
        const LocalFileRecord record = LocalFileRecord::fromPath(path);
        setLocalFilePath(key, record);
        if (c.change == Edited) {
            writeAll(path, "edited, longer");
            QFile edited(path);
            ASSERT_TRUE(edited.open(QIODevice::ReadWrite));
            ASSERT_TRUE(edited.setFileTime(record.modified.addSecs(-3600), QFileDevice::FileModificationTime));
        } else if (c.change == Deleted) {
            ASSERT_TRUE(QFile::remove(path));
        }
        // Without the check the record comes back as stored.
        EXPECT_TRUE(sameRecord(localFilePath(key, false), record)) << c.name;
        const LocalFileRecord checked = localFilePath(key, true);
        EXPECT_EQ(!checked.isEmpty(), c.kept) << c.name;
        EXPECT_EQ(!stored(key).isEmpty(), c.kept) << c.name;
        // Dropping the entry leaves the file alone.
        EXPECT_EQ(QFile::exists(path), c.change != Deleted) << c.name;
    }
}
