#pragma once

#include <QList>
#include <QMap>
#include <QNetworkProxy>
#include <QSharedDataPointer>
#include <QSslCertificate>
#include <QString>

class KXmppConfigurationPrivate;

// Where the stream connects, who signs in and how. Copy-on-write value: the
// session manager fills one before every sign-in; the stream keeps its copy
// and the negotiation writes the bound JID and the server parameters back.
class KXmppConfiguration
{
public:
    enum StreamSecurityMode {
        TlsEnabled = 0,  // TLS when the server offers it
        TlsDisabled,     // never TLS
        TlsRequired,     // give up without TLS (the default)
        LegacySsl,       // TLS from the first byte
    };

    enum NonSASLAuthMechanism {
        NonSaslPlain = 0,
        NonSaslDigest,
    };

    KXmppConfiguration();
    KXmppConfiguration(const KXmppConfiguration &other);
    KXmppConfiguration &operator=(const KXmppConfiguration &other);
    ~KXmppConfiguration();

    QString host() const;
    void setHost(const QString &host);
    int port() const;
    void setPort(int port);
    QString user() const;
    void setUser(const QString &user);
    // Secret: handed to the SASL mechanism only.
    QString password() const;
    void setPassword(const QString &password);
    QString domain() const;
    void setDomain(const QString &domain);
    QString resource() const;
    void setResource(const QString &resource);
    QString sessionId() const;
    void setSessionId(const QString &sessionId);
    QString platform() const;
    void setPlatform(const QString &platform);
    QString appVersion() const;
    void setAppVersion(const QString &appVersion);
    QString serverPublicKey() const;
    void setServerPublicKey(const QString &serverPublicKey);
    bool useAlias() const;
    void setUseAlias(bool useAlias);
    bool autoAcceptSubscriptions() const;
    void setAutoAcceptSubscriptions(bool autoAccept);
    bool sendInitialPresence() const;
    void setSendInitialPresence(bool send);
    bool sendRosterRequest() const;
    void setSendRosterRequest(bool send);
    // Seconds; 0 or less disables the pings / the time-out.
    int keepAliveInterval() const;
    void setKeepAliveInterval(int seconds);
    int keepAliveTimeout() const;
    void setKeepAliveTimeout(int seconds);
    bool autoReconnectionEnabled() const;
    void setAutoReconnectionEnabled(bool enabled);
    bool useSASLAuthentication() const;
    void setUseSASLAuthentication(bool use);
    bool useNonSASLAuthentication() const;
    void setUseNonSASLAuthentication(bool use);
    // Kept for stored configurations; it excuses no TLS error. A pinned
    // server certificate excuses the trust errors of its chain by itself,
    // and nothing excuses a wrong name or ended validity.
    bool ignoreSslErrors() const;
    void setIgnoreSslErrors(bool ignore);
    StreamSecurityMode streamSecurityMode() const;
    void setStreamSecurityMode(StreamSecurityMode mode);
    NonSASLAuthMechanism nonSASLAuthMechanism() const;
    void setNonSASLAuthMechanism(NonSASLAuthMechanism mechanism);
    QString saslAuthMechanism() const;
    void setSaslAuthMechanism(const QString &mechanism);
    QNetworkProxy networkProxy() const;
    void setNetworkProxy(const QNetworkProxy &proxy);
    QList<QSslCertificate> caCertificates() const;
    void setCaCertificates(const QList<QSslCertificate> &certificates);
    // With pins, they are the only trust anchors: the server's own
    // certificate or the authority its chain verifies to must be one.
    QList<QSslCertificate> pinnedCertificates() const;
    void setPinnedCertificates(const QList<QSslCertificate> &certificates);
    // Collected by the SASL mechanism at the last sign-in; holds the session's
    // access token under "access_token" (a secret).
    QMap<QString, QString> serverParameters() const;
    void setServerParameters(const QMap<QString, QString> &parameters);

    // domain without a user, else user@domain.
    QString jidBare() const;
    // domain without a user, else user@domain/resource.
    QString jid() const;
    // Takes user, domain and (when not empty) resource from a JID.
    void setJid(const QString &jid);

private:
    QSharedDataPointer<KXmppConfigurationPrivate> d;
};
