#include "platform/updates/update_download_rules.h"

#include <QRegularExpression>

namespace Platform {

QString updateDownloadFileName(const QString& url) {
    static const QRegularExpression lastPart(QStringLiteral("/([^/\\?]+)(\\?|$)"));
    static const QRegularExpression unwanted(QStringLiteral("[^a-zA-Z0-9_\\-]"));
    const QRegularExpressionMatch match = lastPart.match(url);
    if (!match.hasMatch()) {
        return QString();
    }
    return match.captured(1).remove(unwanted);
}

qint64 contentRangeTotal(const QByteArray& value) {
    static const QRegularExpression total(QStringLiteral("/(\\d+)([^\\d]|$)"));
    const QRegularExpressionMatch match = total.match(QString::fromLatin1(value));
    if (!match.hasMatch()) {
        return -1;
    }
    bool ok = false;
    const qint64 number = match.captured(1).toLongLong(&ok);
    return ok ? number : -1;
}

bool mayCarryAccessToken(const QUrl& url, const QString& appServerHost, quint16 appServerPort) {
    return !appServerHost.isEmpty() && url.scheme() == QLatin1String("https") &&
           url.host().compare(appServerHost, Qt::CaseInsensitive) == 0 && url.port(443) == appServerPort;
}

}  // namespace Platform
