#include "xmpp/net/velknetwork.h"

#include "xmpp/model/xmppserverinfo.h"

#include "core/logs.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/net/velknetworkreceiver.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

namespace VelkNetWork {

namespace {

struct RequestRecord
{
    ReplyCallback callback;
    QList<QSslError> sslErrors;
};

QMutex initMutex;
bool initialised = false;

QMutex registryMutex;
QHash<qint64, RequestRecord> registry;
QList<QSslCertificate> extraCaCertificates;

// The application server's answers are small and quick; a whole minute
// without a byte is a connection that is gone.
constexpr int kDefaultTransferTimeoutMs = 60000;
QAtomicInt transferTimeoutMs = kDefaultTransferTimeoutMs;

QNetworkAccessManager *accessObject = nullptr;
VelkNetWorkReceiver *receiver = nullptr;

qint64 requestId(QNetworkReply *reply) { return static_cast<qint64>(reinterpret_cast<quintptr>(reply)); }

QString normalisedUrl(QString url, bool https)
{
    if (url.startsWith(QLatin1String("https://")))
        url.remove(0, 8);
    else if (url.startsWith(QLatin1String("http://")))
        url.remove(0, 7);
    url.prepend(https ? QLatin1String("https://") : QLatin1String("http://"));
    if (url.endsWith(QLatin1Char('/')) || url.endsWith(QLatin1Char('?')))
        url.chop(1);
    return url;
}

QSslConfiguration verifiedTls()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    QMutexLocker lock(&registryMutex);
    if (!extraCaCertificates.isEmpty())
        tls.setCaCertificates(tls.caCertificates() + extraCaCertificates);
    return tls;
}

qint64 startRequest(const QString &url, const QString &queryOrBody, const ReplyCallback &callback,
                    const RawHeaders &headers, int method, bool https)
{
    if (method != Post && method != Get)
        return 0;
    const QString base = normalisedUrl(url, https);
    const QString full = method == Get ? base + QLatin1Char('?') + queryOrBody : base;
    QNetworkRequest request(QUrl(full, QUrl::TolerantMode));
    request.setTransferTimeout(transferTimeoutMs.loadRelaxed());
    if (https)
        request.setSslConfiguration(verifiedTls());

    // The token is the application server's alone: partner platforms and
    // any other host never see it.
    const QString token = Xmpp::Session::accessToken();
    const QString appServer = XmppServerInfo::instance()->appServerIp;
    if (https && !token.isEmpty() && !appServer.isEmpty()
        && request.url().host().compare(appServer, Qt::CaseInsensitive) == 0)
        request.setRawHeader("X-Access-Token", token.toUtf8());
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);

    QNetworkReply *reply = nullptr;
    if (method == Post) {
        const QByteArray body = queryOrBody.toUtf8();
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        reply = accessObject->post(request, body);
    } else {
        reply = accessObject->get(request);
    }
    const qint64 id = requestId(reply);
    QMutexLocker lock(&registryMutex);
    registry[id].callback = callback;
    return id;
}

}  // namespace

void VelkNetWorkReceiver::httpRequestFinished(QNetworkReply *reply)
{
    RequestRecord record;
    bool known = false;
    {
        QMutexLocker lock(&registryMutex);
        auto it = registry.find(requestId(reply));
        if (it != registry.end()) {
            record = it.value();
            registry.erase(it);
            known = true;
        }
    }
    if (known && record.callback)
        record.callback(reply);
    reply->deleteLater();
}

void VelkNetWorkReceiver::onHttpSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    {
        QMutexLocker lock(&registryMutex);
        registry[requestId(reply)].sslErrors = errors;
    }
    // Not ignored: the reply ends with its TLS error and the callback sees it.
    for (const QSslError &error : errors)
        LOG_WARNING(QStringLiteral("https %1: %2").arg(reply->url().host(), error.errorString()));
}

void init()
{
    LOG_DEBUG(QStringLiteral("VelkNetWork init"));
    accessObject = new QNetworkAccessManager;
    accessObject->setProxy(QNetworkProxy::NoProxy);
    receiver = new VelkNetWorkReceiver;
    QThread *gui = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    if (gui && QThread::currentThread() != gui) {
        accessObject->moveToThread(gui);
        receiver->moveToThread(gui);
    }
    QObject::connect(accessObject, &QNetworkAccessManager::finished, receiver,
                     &VelkNetWorkReceiver::httpRequestFinished);
    QObject::connect(accessObject, &QNetworkAccessManager::sslErrors, receiver,
                     &VelkNetWorkReceiver::onHttpSslErrors);
    qAddPostRoutine(destroy);
}

void destroy()
{
    QMutexLocker initLock(&initMutex);
    if (!initialised)
        return;
    LOG_DEBUG(QStringLiteral("VelkNetWork destory:%1").arg(pendingCount()));
    QObject::disconnect(accessObject, nullptr, receiver, nullptr);
    delete accessObject;
    accessObject = nullptr;
    {
        QMutexLocker lock(&registryMutex);
        registry.clear();
    }
    delete receiver;
    receiver = nullptr;
    initialised = false;
}

qint64 sendRequest(const QString &url, const QString &queryOrBody, ReplyCallback callback, int tlsOption,
                   const RawHeaders &headers, int method, bool https)
{
    Q_UNUSED(tlsOption);
    {
        QMutexLocker lock(&initMutex);
        if (!initialised) {
            init();
            initialised = true;
        }
    }
    if (url.isEmpty())
        return 0;
    if (QThread::currentThread() == receiver->thread())
        return startRequest(url, queryOrBody, callback, headers, method, https);
    qint64 id = 0;
    QMetaObject::invokeMethod(
        receiver, [&] { id = startRequest(url, queryOrBody, callback, headers, method, https); },
        Qt::BlockingQueuedConnection);
    return id;
}

qint64 httpPost(const QString &url, const QString &body, ReplyCallback callback, int tlsOption,
                const RawHeaders &headers)
{
    return sendRequest(url, body, std::move(callback), tlsOption, headers, Post, false);
}

qint64 httpGet(const QString &url, const Parameters &parameters, ReplyCallback callback, int tlsOption,
               const RawHeaders &headers)
{
    return sendRequest(url, formQuery(parameters), std::move(callback), tlsOption, headers, Get, false);
}

qint64 httpsPost(const QString &url, const QString &body, ReplyCallback callback, int tlsOption,
                 const RawHeaders &headers)
{
    return sendRequest(url, body, std::move(callback), tlsOption, headers, Post, true);
}

qint64 httpsGet(const QString &url, const Parameters &parameters, ReplyCallback callback, int tlsOption,
                const RawHeaders &headers)
{
    return sendRequest(url, formQuery(parameters), std::move(callback), tlsOption, headers, Get, true);
}

QString formQuery(const Parameters &parameters)
{
    QStringList pairs;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=')
                     + QString::fromLatin1(QUrl::toPercentEncoding(it.value())));
    }
    return pairs.join(QLatin1Char('&'));
}

void setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    {
        QMutexLocker lock(&registryMutex);
        extraCaCertificates = certificates;
    }
    // A kept-alive connection was verified under the old trust.
    QMutexLocker initLock(&initMutex);
    if (accessObject)
        QMetaObject::invokeMethod(accessObject, &QNetworkAccessManager::clearConnectionCache);
}

QList<QSslCertificate> trustedExtraCaCertificates()
{
    QMutexLocker lock(&registryMutex);
    return extraCaCertificates;
}

bool loadExtraCaCertificates(const QString &pemPath)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(pemPath, QSsl::Pem);
    if (certificates.isEmpty()) {
        LOG_WARNING(QStringLiteral("no certificate authority in %1").arg(pemPath));
        return false;
    }
    setExtraCaCertificates(certificates);
    return true;
}

int transferTimeout() { return transferTimeoutMs.loadRelaxed(); }

void setTransferTimeout(int milliseconds) { transferTimeoutMs.storeRelaxed(milliseconds); }

int pendingCount()
{
    QMutexLocker lock(&registryMutex);
    return registry.size();
}

}  // namespace VelkNetWork

bool notEmpty(const QString &text) { return !text.isEmpty(); }

QString joinedListText(const QStringList &items)
{
    return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
}
