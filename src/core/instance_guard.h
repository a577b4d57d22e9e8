#pragma once

#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

#include "core/command_records.h"

class QLockFile;
struct StartOptions;

// Only one copy runs per installation folder. probe() connects to the local
// socket named after the program folder: when a running copy answers, this
// copy hands over what it was started for ("SEND:", "OPEN:", "ToPhone:",
// "ToGroup:", "ToShare:" records, then "CMD:show;"), waits for "RES:<pid>;"
// and asks to quit (also when no answer came within 10 s). When nobody answers
// it becomes the server for later copies and reports firstInstance(). A
// client that sends more than 1 MB without ending a record is dropped.
//
// The socket lives in the user's private runtime folder (mode 0700) and is
// created with user-only access, so other local users can neither send
// commands nor pose as the running copy. A socket file left behind by a
// crashed copy is removed before listening. Only the copy holding the
// serving lock beside the socket listens; one that finds another copy still
// setting up its server asks that copy again for a few seconds. A copy that
// may not serve (another holds the data folder) never listens: it asks again
// for as long, since the holder may still be starting.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    // options are read when sending and updated by received records; they
    // must outlive the guard.
    InstanceGuard(const QString& serverName, StartOptions& options, bool mayServe = true, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // Full path of the socket, below the runtime folder (empty when the
    // system offers no private runtime folder).
    QString socketPath() const { return socketPath_; }

    // Starts the probe; its outcome arrives as one of the signals.
    void probe();

    // Stops serving and drops every client.
    void closeServer();

signals:
    // No copy answered and this one now serves later copies.
    void firstInstance();
    // No copy answered within a few seconds, and this one may not serve.
    void noCopyToReach();
    // The running copy took the command and answered with its process id
    // (not 0), just before quitRequested: its window can be brought forward.
    void runningCopyAnswered(quint64 processId);
    // This copy is done (answer received, or handing over failed), or it
    // could not become the server.
    void quitRequested();
    // A later copy asked this one to show itself.
    void showRequested();
    // Records were added to the options: send paths, start URL, share data.
    void sendPathsQueued();
    void startUrlQueued();
    void shareQueued();
    // A later copy asked to open a chat with this user or group value.
    void userTargetReceived(const QString& user);
    void groupTargetReceived(const QString& group);

private:
    struct Client {
        QLocalSocket* socket;
        CommandRecordBuffer buffer;
    };
    // Records read from one client, acted on once the read is over.
    struct ClientRecords {
        QPointer<QLocalSocket> socket;
        QStringList records;
    };

    QByteArray commandText();
    void startServer();
    void askAgainOrGiveUp();
    void failToServe(const QString& error);
    void executeCommand(const QString& command);
    void handleRecord(const QString& record, const QPointer<QLocalSocket>& client, QStringList& files,
                      QString& startUrl);
    // Acts on records outside the read: a slot that runs a nested event loop
    // (a modal box) may then see any client hang up and go.
    void dispatch(const QList<ClientRecords>& batch);
    void answerTimedOut();
    void purgeClients();

    void socketConnected();
    void socketWritten();
    void socketReading();
    void socketDisconnected();
    void socketError(QLocalSocket::LocalSocketError error);
    void newInstanceConnected();
    void readClients();
    void removeClients();

    QString serverName_;
    QString socketPath_;
    StartOptions& options_;
    QLocalSocket socket_;
    QString received_;
    bool secondInstance_ = false;
    bool answered_ = false;
    bool mayServe_;
    std::unique_ptr<QLockFile> serveLock_;  // held while serving
    int serveRetriesLeft_;
    std::unique_ptr<QLocalServer> server_;
    QList<Client*> clients_;
    QTimer answerTimer_;  // a later copy's wait for "RES:"
};

// "Global\" + MD5 hex of the simplified absolute program folder + "-" + guid.
QString instanceServerName(const QString& programFolder, const QString& instanceGuid);

// Default of the instance GUID setting (also used by the browser link).
QString defaultInstanceGuid();
