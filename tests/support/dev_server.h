#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The local organisation server of devserver/ for one test program: prosody
// (with the messenger's own SASL mechanisms and a MUC component on
// "conference.<domain>") and, unless switched off, the organisation program
// and the HTTPS application server, all on free loopback ports with a
// certificate authority made for the run. Every start, stop and control
// request is bounded in time; the destructor stops everything, and the
// server also stops by itself when the test program dies.
//
//   DevServer::Options options;
//   options.accounts = {{"u1001", "secret"}};
//   DevServer server(options);
//   ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
//   ... connect to 127.0.0.1:server.port(), trusting server.certificate() ...
//
// Test programs that only need a standard XMPP server set organisation to
// false: then chat messages pass through prosody untouched.
class DevServer
{
public:
    struct Options
    {
        // Not an IPv4 literal; the certificate also names localhost and 127.0.0.1.
        QString domain = QStringLiteral("tarno.test");
        // Account name (starting with "u") to password.
        QMap<QString, QString> accounts;
        // Login session ids for the token mechanism, to account names.
        QMap<QString, QString> sessions;
        // Offer the two own SASL mechanisms besides the standard ones.
        bool ownMechanisms = true;
        // Refuse a wrong answer by a second challenge instead of a failure.
        bool refuseByChallenge = false;
        // The key text the password mechanism's "druv-response" must prove.
        QString serverKey = QStringLiteral("test-server-key");
        // Run the organisation program and the application server.
        bool organisation = true;
        // Seed the demo data set (devserver/tarno/demo.py).
        bool demo = false;
        // Start as "tools/server --demo" does: the demo data set with the
        // key bundles the build made for its accounts and groups.
        bool demoCommandLine = false;
        // A further data set in the demo set's form: "accounts" (name to
        // {"password", "nickname", "department"}), "friendships" (pairs),
        // "groups" (id to {"name", "owner", "managers", "members"}),
        // "channels" (id to {"name", "public", "articles"}), "bots" (id to
        // {"name", "versioncode", "bot_id", "menu"}), "subscriptions"
        // ([account, "channel" or "bot", id] triples; "channel_subscriptions",
        // account to channel ids, adds channel ones), "pinned" (group to
        // numbers or {"seq", "is_top"}), "attention" (account to group to
        // numbers), "workspace", "departments", "versions" (account, "" for
        // the organisation's kinds, to {kind: version}), "org_settings"
        // ("customer_service", "global_params").
        QJsonObject data;
    };

    // What an IQ fault does to the requests it matches.
    enum class FaultKind { ErrorAnswer, ReturnCode, NoAnswer, SlowAnswer, ClearFields };

    struct IqFault
    {
        // The request's namespace after the namespace base, such as
        // "/protocol/xmpp/iq/sessionmessage"; empty matches every request.
        QString path;
        FaultKind kind = FaultKind::ErrorAnswer;
        // ErrorAnswer: the error condition and the error's text.
        QString condition = QStringLiteral("internal-server-error");
        QString text;
        // ReturnCode: the result head's code and description.
        int returnCode = 0;
        QString description;
        // SlowAnswer: the delay before the normal answer.
        int delayMs = 0;
        // ClearFields: the answer's top-level fields left out (the result
        // head "result" too).
        QStringList fields;
        // How many requests it affects; -1 until cleared.
        int count = -1;

        // The next `count` requests of the path go unanswered.
        static IqFault unanswered(const QString &path, int count)
        {
            IqFault fault;
            fault.path = path;
            fault.kind = FaultKind::NoAnswer;
            fault.count = count;
            return fault;
        }
        // The next `count` requests of the path are answered after delayMs.
        static IqFault slowed(const QString &path, int delayMs, int count = 1)
        {
            IqFault fault;
            fault.path = path;
            fault.kind = FaultKind::SlowAnswer;
            fault.delayMs = delayMs;
            fault.count = count;
            return fault;
        }
    };

    explicit DevServer(const Options &options);
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    // False, with errorString(), when the server did not come up in time.
    // May be called again after stop(): same folder, same ports, same data.
    bool start();
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Stops and starts the organisation program alone; what it stored stays.
    bool restartOrganisation();
    // Stops and starts prosody (every client connection drops); true once
    // the organisation program is linked to it again.
    bool restartProsody();
    // Waits for the server's line about a part of it that went down or came
    // back, such as "prosody is back" or "the organisation program is linked
    // to prosody again"; lines before it are passed over.
    bool waitForNews(const QString &news, int timeoutMs);

    QString errorString() const { return m_error; }
    quint16 port() const { return m_ports.value(QStringLiteral("c2sPort")).toInt(); }
    quint16 appPort() const { return m_ports.value(QStringLiteral("appPort")).toInt(); }
    // The application server again, under a certificate that the run's
    // authority signed for another host ("elsewhere.invalid").
    quint16 appElsewherePort() const { return m_ports.value(QStringLiteral("appElsewherePort")).toInt(); }
    // The two object stores (organisation only): the bucket store takes
    // uploads at /upload and answers /<bucketName()>/<key>; the chunk store
    // takes and answers /<fid>. Faults on request: control "store-fault".
    quint16 bucketPort() const { return m_ports.value(QStringLiteral("bucketPort")).toInt(); }
    quint16 chunkPort() const { return m_ports.value(QStringLiteral("chunkPort")).toInt(); }
    QString bucketName() const { return m_ports.value(QStringLiteral("bucketName")).toString(); }
    QString domain() const { return m_options.domain; }
    QString mucDomain() const { return QStringLiteral("conference.") + m_options.domain; }
    QString namespaceBase() const { return m_ports.value(QStringLiteral("namespaceBase")).toString(); }
    // The run's certificate authority, which signs the server's certificate.
    QString certificatePath() const;
    QSslCertificate certificate() const;
    // An unrelated self-signed certificate, for trust and pins that must fail.
    QSslCertificate otherCertificate() const;
    QString otherCertificatePath() const;
    QString folder() const { return m_dir.path(); }

    // Faults on request (organisation only). Each is true once in force.
    bool setIqFault(const IqFault &fault);
    // Ends every session of the account with a conflict stream error that
    // carries an EndSessionInfo with the description.
    bool endSessions(const QString &account, const QString &description);
    // The account's connections close after it sent that many more stanzas.
    bool dropAfter(const QString &account, int stanzas);
    // Orders the account's devices to collect their debug logs of the
    // period ("yyyy-MM-dd hh:mm:ss:00" texts); they answer at
    // /app/log/collect_result (table log_collections).
    bool collectLogs(const QString &account, const QString &collectId, const QString &startTime,
                     const QString &endTime);
    bool clearFaults();

    // Adds a data set (Options::data's form) to the running server.
    bool seed(const QJsonObject &data);
    // Reads back a table of what the organisation stored ("messages",
    // "conversations", "received", "login_sessions", ...); each row an object.
    QJsonArray rows(const QString &table);
    // Any control request: POST /control/<command> with a JSON body.
    // "app-answer" {"path", "body"} makes the application server answer the
    // path with that text as it stands; without "body" it answers normally.
    QJsonObject control(const QString &command, const QJsonObject &body = QJsonObject());

private:
    bool startOnce();
    bool restart(const QByteArray &part);
    bool writeSetup();
    bool readLine(const QByteArray &prefix, QByteArray *rest, int timeoutMs);

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonObject m_ports;
    QString m_error;
};
