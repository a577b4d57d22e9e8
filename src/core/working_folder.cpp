/*
 * Keeps the folder path in a function-local static, built on first use, shared by getter and
 * setter.
 */
#include "core/working_folder.h"

#include <QDir>

namespace {

QString& storedFolder() {
    static QString folder;
    return folder;
}

}  // namespace

QString workingFolder() {
    return storedFolder();
}

void setWorkingFolder(const QString& folder) {
    storedFolder() = folder;
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
    }
}
