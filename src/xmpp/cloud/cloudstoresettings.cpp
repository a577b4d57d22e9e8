/*
 * Keeps the one set of store settings and decides which addresses may be fetched. The settings are
 * shared by reference, so a change shows in the next check.
 */
#include "xmpp/cloud/cloudstoresettings.h"

namespace cloudFile {

CloudStoreSettings &storeSettings()
{
    static CloudStoreSettings settings;
    return settings;
}

bool isAllowedScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && storeSettings().allowPlainHttp);
}

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && !b.host().isEmpty() && a.scheme().toLower() == b.scheme().toLower()
        && a.host().toLower() == b.host().toLower() && a.port(a.scheme() == QLatin1String("http") ? 80 : 443)
        == b.port(b.scheme() == QLatin1String("http") ? 80 : 443);
}

}  // namespace

bool isStoreAddress(const QUrl &url)
{
    // An address carrying a user name or password is refused even when its host matches.
    if (!isAllowedScheme(url) || !url.userInfo().isEmpty())
        return false;
    const CloudStoreSettings &settings = storeSettings();
    if (!settings.bucketDownloadBase.isEmpty() && sameOrigin(url, QUrl(settings.bucketDownloadBase)))
        return true;
    return !settings.chunkStoreAddress.isEmpty()
        && sameOrigin(url, QUrl(settings.chunkScheme + QStringLiteral("://") + settings.chunkStoreAddress));
}

}  // namespace cloudFile
