/*
 * Compares scheme, host and port of two addresses; path and query play no part.
 */
#include "browser/app_server_origin.h"

namespace {

bool isHttps(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool isAppServerOrigin(const QUrl& url, const QString& origin) {
    const QUrl server(origin);
    if (!server.isValid() || !isHttps(server) || server.host().isEmpty() || !isHttps(url)) {
        return false;
    }
    // No port equals 443; 8443 matches only 8443.
    return url.host().compare(server.host(), Qt::CaseInsensitive) == 0 && url.port(443) == server.port(443);
}
