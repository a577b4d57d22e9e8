#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Platform {

// The download's file name: the URL's last path part (before any query)
// with everything but letters, digits, "_" and "-" removed; empty when
// nothing is left ("pkg-2.3.exe?x=1" gives "pkg-23exe").
QString updateDownloadFileName(const QString& url);

// The total size a "Content-Range" value names ("bytes 0-99/1000" gives
// 1000); -1 when it names none or a number past 64 bits.
qint64 contentRangeTotal(const QByteArray& value);

// The access token goes only over https to the application server's own
// host and port.
bool mayCarryAccessToken(const QUrl& url, const QString& appServerHost, quint16 appServerPort);

}  // namespace Platform
