/*
 * Points XDG_RUNTIME_DIR at an owner-only temporary folder while the object lives; an earlier
 * value that was empty ends up unset.
 */
#include "support/runtime_folder.h"

#include <QFile>

RuntimeFolder::RuntimeFolder(const QString& pattern) : dir(pattern) {
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
}

RuntimeFolder::~RuntimeFolder() {
    if (previous.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", previous);
    }
}
