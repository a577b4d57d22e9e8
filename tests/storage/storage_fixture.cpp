/*
 * Gives the storage tests a temporary folder and helpers that read, write and forge files in it.
 * StorageFolderTest sets the paths itself and marks storage as running, while LocalStorageTest
 * clears the globals and starts through readSettings. Paths, settings, map and keys belong to the
 * whole process, so each TearDown puts back what its tests used, or one test would see another's
 * state.
 */
#include "storage_fixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/crypto_random.h"
#include "storage/filekey.h"
#include "storage/framedformat.h"
#include "storage/localkeys.h"
#include "storage/localstorage.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "storage/storagehooks.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// Random bytes need the crypto library's generator started, as main does.
class CryptoEnvironment : public ::testing::Environment {
public:
    void SetUp() override { initOpenSsl(); }
};

// Initialised before main runs, which registers the environment in time for the first test.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* cryptoEnvironment = ::testing::AddGlobalTestEnvironment(new CryptoEnvironment);

}  // namespace

void StorageFolderTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    const QString working = dir_.path() + QLatin1Char('/');
    Local::setWorkingDir(working);
    Local::setBasePath(working + QStringLiteral("kdata/"));
    Local::setUserBasePath(working + QStringLiteral("kdata/") + Local::toFilePart(Local::dataNameKey()) +
                           QLatin1Char('/'));
    ASSERT_TRUE(QDir().mkpath(Local::userBasePath()));
    Local::setRunning(true);
}

void StorageFolderTest::TearDown() {
    Local::setRunning(false);
    Local::setUserBasePath(QString());
    Local::setBasePath(QString());
    Local::setWorkingDir(QString());
}

QString StorageFolderTest::dataPath(const QString& name) const {
    return Local::basePath() + name;
}

QString StorageFolderTest::userPath(const QString& name) const {
    return Local::userBasePath() + name;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a test that
    // cares about the difference must check that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray fromHex(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex));
}

void LocalStorageTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    resetMemory();
    // A hook set by an earlier test may refer to locals of that test, so the hooks are replaced
    // before readSettings can call one.
    Local::hooks() = Local::StorageHooks();
    Local::readSettings(dir_.path() + QLatin1Char('/'));
}

void LocalStorageTest::TearDown() {
    Local::stop();
    resetMemory();
    Local::setUserBasePath(QString());
    Local::setBasePath(QString());
    Local::setWorkingDir(QString());
}

void LocalStorageTest::resetMemory() {
    Local::settings() = Local::SettingsValues();
    Local::userMap() = Local::UserMap();
    Local::localKey().clear();
    Local::passKey().clear();
}

QString LocalStorageTest::dataPath(const QString& name) const {
    return dir_.path() + QStringLiteral("/kdata/") + name;
}

QString LocalStorageTest::userPath(const QString& name) const {
    // Must match the folder the storage code uses for user files, or forged files would land where
    // nothing reads them.
    return dataPath(QStringLiteral("D877F783D5D3EF8C/") + name);
}

void writeFramedFile(const QString& path, qint32 version, const QList<QByteArray>& blocks) {
    QByteArray payload;
    {
        // Each block is written as a 4-byte length and its bytes, so a salt of 32 bytes takes 36.
        QDataStream stream(&payload, QIODevice::WriteOnly);
        for (const QByteArray& block : blocks) {
            stream << block;
        }
    }
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(payload);
    // The tail goes into the sum after the payload; a different order gives another MD5, and the
    // file would read as damaged.
    Local::addFramedTail(md5, payload.size(), version);
    QDir().mkpath(QFileInfo(path).path());
    writeAll(path, QByteArray("WQF$") + Local::littleEndian32(version) + payload + md5.result());
}

int modeOf(const QString& path) {
    struct stat info = {};
    // lstat reports on a symbolic link itself, not its target. -1 cannot be mistaken for a mode,
    // as the mask leaves no negative value.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    // By default, writing past the limit ends the process with this signal; ignored, it lets the
    // write fail with an error the storage code can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    previous_[0] = qint64(limit.rlim_cur);
    previous_[1] = qint64(limit.rlim_max);
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
    // limit again without privileges. Until then the limit holds for every file the process
    // writes.
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit = {rlim_t(previous_[0]), rlim_t(previous_[1])};
    setrlimit(RLIMIT_FSIZE, &limit);
}
