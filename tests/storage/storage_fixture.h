#pragma once

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh working folder per test with local storage pointed at it: the data
// folder and the user folder exist and storage counts as running.
class StorageFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dataPath(const QString& name) const;
    QString userPath(const QString& name) const;

    QTemporaryDir dir_;
};

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);
QByteArray fromHex(const char* hex);
// The permission bits of the file or folder itself (not of a link's target).
int modeOf(const QString& path);

// Local storage started on a fresh working folder with default values in
// memory, stopped again afterwards.
class LocalStorageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void resetMemory();

    QString dataPath(const QString& name) const;
    QString userPath(const QString& name) const;

    QTemporaryDir dir_;
};

// Writes a framed file by hand, with any format version.
void writeFramedFile(const QString& path, qint32 version, const QList<QByteArray>& blocks);

// While it lives, no file of the process may grow past the given size: a
// write beyond it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    qint64 previous_[2];
};
