#pragma once

#include "kxmpp/kxmpploggable.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

class KXmppSaslClientPrivate;

// A SASL mechanism for one sign-in attempt. The negotiation creates it by
// name, fills the parameters from the configuration and feeds it the
// server's challenges. password and the "access_token" server parameter are
// secrets: they are never logged.
class KXmppSaslClient : public KXmppLoggable
{
public:
    explicit KXmppSaslClient(QObject *parent = nullptr);
    ~KXmppSaslClient() override;

    // The two own mechanisms, token mechanism first.
    static QStringList availableMechanisms();
    // A new mechanism owned by parent, or null for any other name (the name
    // is compared exactly).
    static KXmppSaslClient *create(const QString &mechanism, QObject *parent = nullptr);

    virtual QString mechanism() const = 0;
    // Answers the initial step (empty challenge) or the server's challenge.
    // False ends the attempt; response is then the failure text.
    virtual bool respond(const QByteArray &challenge, QByteArray &response) = 0;
    // Every step the mechanism takes is done: only now can the server's
    // success be its verdict on what the client sent.
    virtual bool isComplete() const = 0;

    QString host() const;
    void setHost(const QString &host);
    QString serviceType() const;
    void setServiceType(const QString &serviceType);
    QString username() const;
    void setUsername(const QString &username);
    QString password() const;
    void setPassword(const QString &password);
    QString sessionId() const;
    void setSessionId(const QString &sessionId);
    QString platform() const;
    void setPlatform(const QString &platform);
    QString appVersion() const;
    void setAppVersion(const QString &appVersion);
    QString resource() const;
    void setResource(const QString &resource);
    QString serverPublicKey() const;
    void setServerPublicKey(const QString &serverPublicKey);
    bool useAlias() const;
    void setUseAlias(bool useAlias);
    QMap<QString, QString> serverParameters() const;
    void setServerParameters(const QMap<QString, QString> &parameters);
    void setServerParameter(const QString &key, const QString &value);

private:
    Q_DISABLE_COPY(KXmppSaslClient)
    KXmppSaslClientPrivate *const d;
};
