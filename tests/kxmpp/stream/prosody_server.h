#pragma once

#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

// A real prosody on 127.0.0.1 for one test program: its own folder, a
// certificate for "localhost" made per run with the openssl tool, a free
// port, accounts written straight into its data folder, a MUC component on
// "conference.localhost", and the module that speaks the messenger's own
// SASL mechanisms. Every start and stop is bounded in time; the destructor
// stops the server.
class ProsodyServer
{
public:
    struct Options
    {
        // Account name (starting with "u") to password.
        QMap<QString, QString> accounts;
        // Load the module with the two own mechanisms; without it the server
        // offers only its standard ones.
        bool ownMechanisms = true;
        // Login session ids for the token mechanism, to account names.
        QMap<QString, QString> sessions;
        // Refuse a wrong answer by a second challenge instead of a failure.
        bool refuseByChallenge = false;
        // The key text the password mechanism's "druv-response" must prove.
        QString serverKey = QStringLiteral("test-server-key");
    };

    explicit ProsodyServer(const Options &options);
    ~ProsodyServer();

    // False, with errorString(), when the server did not come up within the
    // time limit. May be called again after stop() on the same port.
    bool start();
    void stop();

    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    QString domain() const { return QStringLiteral("localhost"); }
    QString mucDomain() const { return QStringLiteral("conference.localhost"); }
    QString certificatePath() const;
    QSslCertificate certificate() const;
    // A second, unrelated self-signed certificate, for pins that must fail.
    QSslCertificate otherCertificate() const;
    QString folder() const { return m_dir.path(); }

private:
    bool prepare();
    bool writeAccounts();
    bool writeConfiguration();
    bool waitUntilListening(int timeoutMs);

    Options m_options;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_prepared = false;
    QProcess m_process;
    QString m_error;
};
