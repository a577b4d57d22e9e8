/*
 * Reads the roots from the environment at each call; without TVX_BINARY_DIR, builtProgram gives a
 * path relative to the current folder.
 */
#include "support/test_environment.h"

#include <QDir>

namespace TestEnvironment {

QString sourceDir() {
    return QString::fromLocal8Bit(qgetenv("TVX_SOURCE_DIR"));
}

QString binaryDir() {
    return QString::fromLocal8Bit(qgetenv("TVX_BINARY_DIR"));
}

QString builtProgram(const QString& name) {
    return QDir(binaryDir()).filePath(QStringLiteral("bin/") + name);
}

}  // namespace TestEnvironment
