#pragma once

#include <QString>
#include <QUrl>

// Marks a downloaded file with the address it came from, as the freedesktop
// attribute "user.xdg.origin.url" that file managers show. Only the scheme,
// host and path are written: a signed address's query can hold a token.
// Nothing happens where the file system keeps no user attributes.
void psMarkDownloaded(const QString& path, const QUrl& source);

// What the attribute holds for a source address.
QByteArray downloadOriginText(const QUrl& source);
