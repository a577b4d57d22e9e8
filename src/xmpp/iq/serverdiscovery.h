#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class XmppServerInfo;

namespace Xmpp {

// A deployment name as the discovery request may carry it: 1 to 64
// letters, digits, ".", "_" or "-". Anything else could reshape the request.
bool isDeploymentName(const QString &name);

// The discovery request for a deployment name on the discovery host
// ("host" or "host:port"): HTTPS, the name one query value.
QUrl discoveryUrl(const QString &discoveryHost, const QString &name);

// Refills the record from a discovery reply: true when the reply is a JSON
// object whose "xmpp" object names a domain; otherwise the record is left
// as it was.
bool fillServerInformation(XmppServerInfo &record, const QByteArray &reply);

// Asks the discovery host which servers a deployment name stands for and
// refills the server information from the answer. Only the latest request
// of any discovery counts; the server certificate is verified against the
// given authorities (the system's when none are given).
class ServerDiscovery : public QObject
{
    Q_OBJECT

public:
    explicit ServerDiscovery(QObject *parent = nullptr);
    ~ServerDiscovery() override;

    // False, starting nothing, for a name that is no deployment name.
    bool start(const QString &discoveryHost, const QString &name, const QList<QSslCertificate> &authorities);
    // After a failed request: whether the discovery host answered and named
    // no server for the name, rather than giving no answer at all.
    bool lastRefused() const { return m_lastRefused; }

    // Milliseconds without a byte moving after which a request fails as a
    // network failure does: a discovery host that accepts the connection and
    // never answers would otherwise keep the sign-in waiting for ever.
    // Applies to requests started afterwards.
    static int transferTimeout();
    static void setTransferTimeout(int milliseconds);

signals:
    // The record holds the new server information when ok.
    void finished(bool ok);

private:
    void onReply(QNetworkReply *reply, qint64 id);

    QNetworkAccessManager *m_network = nullptr;
    bool m_lastRefused = false;
};

}  // namespace Xmpp
