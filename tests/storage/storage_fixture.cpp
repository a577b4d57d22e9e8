#include "storage_fixture.h"

#include "storage/filekey.h"
#include "storage/storagepaths.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex logMutex;
QStringList capturedLines;

void captureHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&logMutex);
    capturedLines << message;
}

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

LogCapture::LogCapture() {
    {
        QMutexLocker lock(&logMutex);
        capturedLines.clear();
    }
    previous_ = qInstallMessageHandler(captureHandler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
}

bool LogCapture::contains(const QString& text) const {
    QMutexLocker lock(&logMutex);
    for (const QString& line : capturedLines) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&logMutex);
    return capturedLines;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray fromHex(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex));
}
