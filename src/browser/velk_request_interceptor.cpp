/*
 * Sets a token header on requests whose address matches the configured origin, reading both
 * strings under the lock the setters take, so a change applies from the next request on.
 */
#include "browser/velk_request_interceptor.h"

#include <QMutexLocker>

#include "browser/app_server_origin.h"

VelkWebEngineUrlRequestInterceptor::VelkWebEngineUrlRequestInterceptor(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent) {}

void VelkWebEngineUrlRequestInterceptor::setAccessToken(const QString& token) {
    QMutexLocker locker(&tokenLock);
    accessToken = token;
}

void VelkWebEngineUrlRequestInterceptor::setAppServerOrigin(const QString& origin) {
    QMutexLocker locker(&tokenLock);
    appServerOrigin = origin;
}

void VelkWebEngineUrlRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    QString token;
    QString origin;
    {
        // Copies both values under one lock, so the origin check and the header call run without
        // holding it.
        QMutexLocker locker(&tokenLock);
        token = accessToken;
        origin = appServerOrigin;
    }
    if (!token.isEmpty() && isAppServerOrigin(info.requestUrl(), origin)) {
        info.setHttpHeader(QByteArrayLiteral("X-Access-Token"), token.toUtf8());
    }
}
