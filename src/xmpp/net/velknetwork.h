#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <functional>

class QNetworkReply;

// The small HTTP client for the organisation's application server: GET
// requests with a query and form POST requests, over HTTP or HTTPS, each
// answered once through its callback with the finished reply (on the GUI
// thread; the reply is deleted after the callback returns). One network
// access object serves the whole process; it is made by the first request
// and torn down when the process exits.
//
// HTTPS always verifies the chain and the host name, with TLS 1.2 or later;
// certificate errors are never ignored and reach the callback as the reply's
// error. The session's access token goes out as "X-Access-Token" over HTTPS
// to the application server's host only, never over plain http.
namespace VelkNetWork {

using ReplyCallback = std::function<void(QNetworkReply *reply)>;
using Parameters = QMap<QString, QString>;
using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

enum Method { Post = 0, Get = 1 };

// Request ids identify the reply of a request; 0 means nothing was sent.
qint64 httpPost(const QString &url, const QString &body, ReplyCallback callback,
                int tlsOption = 0, const RawHeaders &headers = RawHeaders());
qint64 httpGet(const QString &url, const Parameters &parameters, ReplyCallback callback,
               int tlsOption = 0, const RawHeaders &headers = RawHeaders());
qint64 httpsPost(const QString &url, const QString &body, ReplyCallback callback,
                 int tlsOption = 0, const RawHeaders &headers = RawHeaders());
qint64 httpsGet(const QString &url, const Parameters &parameters, ReplyCallback callback,
                int tlsOption = 0, const RawHeaders &headers = RawHeaders());

// The common form. queryOrBody is the ready query (GET) or body (POST) text.
// The TLS option is accepted for the callers' sake and has no effect: every
// HTTPS request is verified. Any thread may call; the request is started on
// the thread of the network access object.
qint64 sendRequest(const QString &url, const QString &queryOrBody, ReplyCallback callback,
                   int tlsOption, const RawHeaders &headers, int method, bool https);

// key=value pairs in key order joined by "&", each key and value
// percent-encoded so that "&", "=", "+", "#" and "%" arrive as written.
// Callers pass plain text; also the form of a POST body.
QString formQuery(const Parameters &parameters);

// Certificate authorities trusted besides the system's, for a deployment
// whose application server has a certificate of its own authority. Applies
// to requests started afterwards.
void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
// Those set now; the update download trusts them too.
QList<QSslCertificate> trustedExtraCaCertificates();
// The same from a PEM file; false (and nothing changed) when it holds no
// certificate.
bool loadExtraCaCertificates(const QString &pemPath);

// Milliseconds without a byte moving after which a request ends with an
// error (its callback still runs once): a server that accepts and never
// answers, or a kept-alive connection that died without a word, would keep a
// request waiting for ever. Applies to requests started afterwards.
int transferTimeout();
void setTransferTimeout(int milliseconds);

// Made by the first request; destroy runs by itself when the process exits.
void init();
void destroy();

// Requests whose answer has not arrived yet.
int pendingCount();

}  // namespace VelkNetWork

// True when the text is neither null nor empty.
bool notEmpty(const QString &text);
// "[" + the items joined by ", " + "]".
QString joinedListText(const QStringList &items);
