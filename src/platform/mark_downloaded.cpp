#include "platform/mark_downloaded.h"

#include <QFile>

#include <sys/xattr.h>

QByteArray downloadOriginText(const QUrl& source) {
    if (!source.isValid() || source.isRelative()) {
        return QByteArray();
    }
    return source.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toEncoded();
}

void psMarkDownloaded(const QString& path, const QUrl& source) {
    const QByteArray origin = downloadOriginText(source);
    if (origin.isEmpty()) {
        return;
    }
    // A link in place of the download is not followed.
    ::lsetxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url", origin.constData(),
                static_cast<size_t>(origin.size()), 0);
}
