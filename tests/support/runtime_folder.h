#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// The user's private runtime folder for the test, so that sockets of tests
// never meet each other or a copy the user runs.
// Socket paths are limited to about 100 bytes, so it sits close to the root.
struct RuntimeFolder {
    QTemporaryDir dir;
    QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    explicit RuntimeFolder(const QString& pattern = QStringLiteral("/tmp/tvx-XXXXXX"));
    ~RuntimeFolder();
};
