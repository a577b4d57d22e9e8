/*
 * Checks and reserves file names, and turns paths and texts into encoded or hashed forms. A name
 * is reserved by creating its file, so the disk itself settles which of two callers gets it.
 */
#include "core/path_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/hashing.h"
#include "platform/process_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace App {

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

QString uniqueFilePath(const QString& folder, const QString& name) {
    if (!isPlainFileName(name)) {
        return QString();
    }
    const QDir dir(folder);
    if (!dir.exists()) {
        return name;
    }
    const QString base = dir.absolutePath() + QLatin1Char('/');
    QString candidate = name;
    for (int copy = 2;; ++copy) {
        // O_EXCL makes the test for existence and the creation one step; a separate test would let
        // another process take the name in between. Any existing entry, even a dangling link,
        // counts as taken.
        const int fd = ::open(QFile::encodeName(base + candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) {
            return candidate;  // not creatable here: the caller's own write reports it
        }
        // Built from the original name, so suffixes don't pile up: "a.txt", "a.txt (2)", "a.txt
        // (3)".
        candidate = name + QStringLiteral(" (%1)").arg(copy);
    }
}

QByteArray nativePathBytes(const QString& path) {
    return Platform::local8BitCodec()->fromUnicode(path);
}

QString hexBase64(const QString& text) {
    // "A" becomes "QQ==" in base64, then "51513d3d".
    return QString::fromLatin1(text.toUtf8().toBase64().toHex());
}

}  // namespace App

QString hashMd5HexOfText(const QString& text) {
    // The same text can hash differently where the local encoding differs.
    return QString::fromLatin1(hashMd5Hex(Platform::local8BitCodec()->fromUnicode(text)));
}
