#pragma once

#include <QMutex>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Adds the user's access token as "X-Access-Token" to the requests for the
// application server and to nothing else. The engine calls interceptRequest
// on its own I/O thread, so the token and the origin sit behind a lock.
class VelkWebEngineUrlRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit VelkWebEngineUrlRequestInterceptor(QObject* parent = nullptr);

    // An empty token stops the header.
    void setAccessToken(const QString& token);
    // The application server's https origin; empty: no request gets the token.
    void setAppServerOrigin(const QString& origin);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

signals:
    // Connected to the log forwarding; nothing emits it yet.
    void log(const QString& text);

private:
    QMutex tokenLock;
    QString accessToken;
    QString appServerOrigin;
};
