#pragma once

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppconfiguration.h"
#include "kxmpp/kxmppiq.h"
#include "kxmpp/kxmpplogger.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

// One KXmppClient set up for a test server, with the events the tests wait
// for recorded as they happen.
struct ClientRig
{
    ClientRig();
    bool logged(const QString &line) const { return logLines.contains(line); }

    // A configuration for user on the server at port, trusting certificate.
    static KXmppConfiguration configuration(quint16 port, const QString &user, const QString &password,
                                            const QSslCertificate &certificate, const QString &resource);

    // Connects and waits (bounded) for connected(); false on a time-out.
    bool signIn(const KXmppConfiguration &configuration, int timeoutMs = 15000);

    // Everything the client logs, as "WARNING text", "SENT text" and so on.
    QStringList logLines;
    KXmppLogger logger;
    std::unique_ptr<KXmppClient> client;
    int connectedCount = 0;
    int disconnectedCount = 0;
    QVector<KXmppClient::Error> errors;
    QVector<KXmppMessage> messages;
    QVector<KXmppPresence> presences;
    QVector<KXmppIq> iqs;
    QList<QByteArray> saslErrors;
    int sslErrorCount = 0;
};

// An IQ with a payload given as literal XML, for requests no class sends.
class RawIq : public KXmppIq
{
public:
    RawIq(Type type, const QString &payload)
        : KXmppIq(type), m_payload(payload) {}

protected:
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    QString m_payload;
};

// Runs the event loop until done() holds or timeoutMs passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);
