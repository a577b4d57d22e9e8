/*
 * Decides over a local socket whether this copy hands its start options to a running copy or
 * serves later copies itself. After probe(), socketConnected() leads to the handover and
 * socketError() to a retry or to startServer(). secondInstance_ marks that a connection was made,
 * and answered_ marks that its outcome is settled, so timeout, reply, error and hang-up cannot
 * each ask to quit. On the serving side, readClients() splits input into records and queues
 * dispatch(), which acts on them and updates the shared options. Connect to the signals before
 * calling probe(), since it can emit quitRequested() before it returns.
 */
#include "core/instance_guard.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QTimer>

#include "core/command_text.h"
#include "core/hashing.h"
#include "core/log_text.h"
#include "core/logs.h"
#include "core/start_options.h"
#include "platform/process_info.h"
#include "webbroswer/link/link_socket.h"


namespace {

// A copy that finds another one setting up its server asks it again this
// often, for about five seconds in all.
const int kServeRetryMs = 100;
const int kServeRetries = 50;
// How long a later copy waits for the running one to answer.
const int kAnswerWaitMs = 10000;
// Bytes a client may send without ending a record.
const int kMaxPendingBytes = 1024 * 1024;

QString stateText(QLocalSocket::LocalSocketState state) {
    return QString::number(static_cast<int>(state));
}

}  // namespace

// The hash gives the name a fixed length and no slashes, whatever the folder is called. A path
// with a trailing space gives the same name as one without it, and a relative path depends on the
// working directory.
QString instanceServerName(const QString& programFolder, const QString& instanceGuid) {
    // White space is simplified before the path is made absolute, so that
    // every copy of one installation arrives at the same name.
    const QString folder = QDir(programFolder.simplified()).absolutePath();
    return QStringLiteral("Global\\") + QString::fromLatin1(hashMd5Hex(folder.toUtf8())) + QLatin1Char('-') +
           instanceGuid;
}

QString defaultInstanceGuid() {
    return BrowserLink::installationGuid();
}

// An empty socketPath_ records that there is no private runtime folder; probe() checks it and asks
// to quit.
InstanceGuard::InstanceGuard(const QString& serverName, StartOptions& options, bool mayServe, QObject* parent)
    : QObject(parent), serverName_(serverName), options_(options), mayServe_(mayServe),
      serveRetriesLeft_(kServeRetries) {
    const QString folder = BrowserLink::privateRuntimeFolder();
    if (!folder.isEmpty()) {
        socketPath_ = folder + QLatin1Char('/') + serverName;
    }
    connect(&socket_, &QLocalSocket::connected, this, &InstanceGuard::socketConnected);
    connect(&socket_, &QLocalSocket::bytesWritten, this, &InstanceGuard::socketWritten);
    connect(&socket_, &QLocalSocket::readyRead, this, &InstanceGuard::socketReading);
    connect(&socket_, &QLocalSocket::disconnected, this, &InstanceGuard::socketDisconnected);
    connect(&socket_, &QLocalSocket::errorOccurred, this, &InstanceGuard::socketError);
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(kAnswerWaitMs);
    connect(&answerTimer_, &QTimer::timeout, this, &InstanceGuard::answerTimedOut);
}

InstanceGuard::~InstanceGuard() {
    // Destroying an open socket can still signal a hang-up; cutting the connections first keeps
    // the slots from running on a half-destroyed guard.
    socket_.disconnect(this);
    closeServer();
}

// Also the target of the retry timers, so it may run many times and needs socket_ to be closed
// again each time. The result arrives in socketConnected() or socketError().
void InstanceGuard::probe() {
    if (socketPath_.isEmpty()) {
        LOG_ERROR(QStringLiteral("Application Error: no private runtime folder for the local socket %1, quiting..")
                      .arg(serverName_));
        emit quitRequested();
        return;
    }
    LOG_INFO(QStringLiteral("Application Info: connecting local socket to %1..").arg(socketPath_));
    socket_.connectToServer(socketPath_, QIODevice::ReadWrite);
}

// Not a pure getter: it clears options_.sendMessage, so a second call would leave out the ToPhone
// and ToGroup records. A start with one path and nothing else gives "SEND:", the encoded path,
// then ";CMD:show;".
QByteArray InstanceGuard::commandText() {
    QString text;
    for (const QString& path : qAsConst(options_.sendPaths)) {
        text += QStringLiteral("SEND:") + encodeCommandText(path) + QLatin1Char(';');
    }
    if (!options_.startUrl.isEmpty()) {
        text += QStringLiteral("OPEN:") + encodeCommandText(options_.startUrl) + QLatin1Char(';');
    }
    if (options_.sendMessage) {
        if (!options_.pendingUserTarget.isEmpty()) {
            text += QStringLiteral("ToPhone:") + encodeCommandText(options_.pendingUserTarget) + QLatin1Char(';');
        }
        if (!options_.pendingGroupTarget.isEmpty()) {
            text += QStringLiteral("ToGroup:") + encodeCommandText(options_.pendingGroupTarget) + QLatin1Char(';');
        }
        options_.sendMessage = false;
    }
    if (options_.share && !options_.shareData.isEmpty()) {
        text += QStringLiteral("ToShare:") + encodeCommandText(options_.shareData) + QLatin1Char(';');
    }
    // Must stay last: the running copy replies to this record, and this copy hangs up and quits on
    // the reply.
    text += QStringLiteral("CMD:show;");
    LOG_INFO(QStringLiteral("Application Info: writing commands: %1").arg(text));
    return Platform::local8BitCodec()->fromUnicode(text);
}

void InstanceGuard::socketConnected() {
    LOG_INFO(QStringLiteral(
        "Application Info: socket connected, this is not the first application instance, sending show command.."));
    // Set before writing, so that an error from here on counts as a failed handover in
    // socketError() and does not make this copy start a server.
    secondInstance_ = true;
    socket_.write(commandText());
    answerTimer_.start();
}

void InstanceGuard::answerTimedOut() {
    if (answered_) {
        return;
    }
    LOG_ERROR(QStringLiteral("Application Error: no command response within %1 s, quiting..").arg(kAnswerWaitMs / 1000));
    // Set before hanging up: socketDisconnected() would otherwise take the hang-up for a lost
    // connection and ask to quit a second time.
    answered_ = true;
    socket_.disconnectFromServer();
    emit quitRequested();
}

// Reports progress and changes no state. The signal can come several times for one command text,
// hence the test for an empty write queue.
void InstanceGuard::socketWritten() {
    if (socket_.state() != QLocalSocket::ConnectedState) {
        LOG_ERROR(QStringLiteral("Application Error: socket is not connected %1").arg(stateText(socket_.state())));
    } else if (socket_.bytesToWrite() == 0) {
        LOG_INFO(QStringLiteral("Application Info: show command written, waiting response.."));
    }
}

// Gathers input in received_ because a reply may arrive in pieces: "RES:41" does not match yet,
// and a following "27;" completes process id 4127. The closing semicolon keeps a half-read number
// from being taken for the whole one.
void InstanceGuard::socketReading() {
    if (socket_.state() != QLocalSocket::ConnectedState) {
        LOG_ERROR(QStringLiteral("Application Error: socket is not connected %1").arg(stateText(socket_.state())));
        return;
    }
    QByteArray bytes = socket_.readAll();
    // Bytes from the first NUL on are dropped for this read, so a reply sent with its terminator
    // still matches.
    const int nul = bytes.indexOf('\0');
    received_ += QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
    static const QRegularExpression answer(QStringLiteral("RES:(\\d+);"));
    const QRegularExpressionMatch match = answer.match(received_);
    if (!match.hasMatch() || answered_) {
        return;
    }
    answered_ = true;
    answerTimer_.stop();
    // A number too large for 64 bits converts to 0; the copy then quits without emitting
    // runningCopyAnswered().
    const quint64 pid = match.captured(1).toULongLong();
    LOG_INFO(QStringLiteral("Application Info: show command response received, pid = %1, activating and quiting..")
                 .arg(pid));
    socket_.disconnectFromServer();
    // The running copy raises itself on "CMD:show" too; the window manager
    // may keep a window from taking the front on its own.
    if (pid != 0) {
        emit runningCopyAnswered(pid);
    }
    emit quitRequested();
}

// Covers a running copy that hangs up before replying. When this side hangs up after a reply or a
// timeout, answered_ is already set and nothing happens here.
void InstanceGuard::socketDisconnected() {
    if (secondInstance_ && !answered_) {
        answered_ = true;
        answerTimer_.stop();
        LOG_ERROR(QStringLiteral(
            "Application Error: socket disconnected before command response received, quiting.."));
        emit quitRequested();
    }
}

// The meaning of an error depends on the stage. After a connection it ends the handover; before
// one it means that nobody was reached, and mayServe_ decides between asking again and trying to
// serve.
void InstanceGuard::socketError(QLocalSocket::LocalSocketError error) {
    if (secondInstance_) {
        if (answered_ || error == QLocalSocket::PeerClosedError) {
            return;  // the disconnection is reported on its own
        }
        LOG_ERROR(QStringLiteral("Application Error: could not write show command, error %1, quiting..")
                      .arg(static_cast<int>(error)));
        answered_ = true;
        answerTimer_.stop();
        emit quitRequested();
        return;
    }
    if (!mayServe_) {
        // Brings the socket back to its unconnected state, which the next probe() needs in order
        // to connect.
        socket_.close();
        askAgainOrGiveUp();
        return;
    }
    if (error == QLocalSocket::ServerNotFoundError) {
        LOG_INFO(QStringLiteral("Application Info: this is the only instance of Ostrevin, starting server and app.."));
    } else {
        LOG_INFO(QStringLiteral("Application Info: socket connect error %1, starting server and app..")
                     .arg(static_cast<int>(error)));
    }
    // Closed here too, because startServer() may schedule another probe() when a different copy
    // holds the lock.
    socket_.close();
    startServer();
}

void InstanceGuard::askAgainOrGiveUp() {
    // The copy holding the data folder listens only once it is set up; what
    // this copy was started for waits for it meanwhile.
    if (serveRetriesLeft_ == 0) {
        // Reached after the first attempt and 50 retries, 51 failed probes in all, with 50 waits
        // of 100 ms between them.
        emit noCopyToReach();
        return;
    }
    // True before the first decrement and not after it, so the message is logged once and not for
    // each retry.
    if (serveRetriesLeft_ == kServeRetries) {
        LOG_INFO(QStringLiteral("Application Info: the copy holding the data folder does not answer yet, asking it again.."));
    }
    --serveRetriesLeft_;
    // Passing this as context drops the pending call if the guard is destroyed meanwhile.
    QTimer::singleShot(kServeRetryMs, this, &InstanceGuard::probe);
}

// The order matters: take the lock, remove the old socket file, listen, then report. Removing the
// file without the lock could cut off a copy that is serving.
void InstanceGuard::startServer() {
    // Listening replaces a socket file that is already there, so only the
    // holder of this lock may serve: two copies started at the same moment
    // would otherwise both serve the same data folder. The lock of a copy
    // that died is taken over.
    auto lock = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
    // Zero turns off expiry by age, which QLockFile otherwise applies after 30 seconds; a live
    // server holds its lock far longer. A lock whose process has died is still recognised by its
    // process id.
    lock->setStaleLockTime(0);
    // A zero timeout returns at once, so the event loop is not blocked; waiting is done by the
    // retry timer.
    if (!lock->tryLock(0)) {
        // Asking again makes sense while another process holds the lock. Other lock errors, such
        // as missing permission, and used-up retries end in failToServe().
        if (lock->error() == QLockFile::LockFailedError && serveRetriesLeft_ > 0) {
            --serveRetriesLeft_;
            LOG_INFO(QStringLiteral("Application Info: another instance is starting its server, asking it again.."));
            QTimer::singleShot(kServeRetryMs, this, &InstanceGuard::probe);
            return;
        }
        failToServe(QStringLiteral("lock error %1").arg(static_cast<int>(lock->error())));
        return;
    }
    // Kept in a member because QLockFile unlocks when destroyed; a local would give up the lock at
    // the end of this function.
    serveLock_ = std::move(lock);
    // Nobody answered and nobody else serves, so a socket file still present
    // was left by a copy that crashed.
    QLocalServer::removeServer(socketPath_);
    server_.reset(new QLocalServer);
    // Has to come before listen(), which creates the socket with these access rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &InstanceGuard::newInstanceConnected);
    if (!server_->listen(socketPath_)) {
        failToServe(server_->errorString());
        return;
    }
    emit firstInstance();
}

// Also called before any server or lock is stored; resetting the empty pointers then does nothing.
void InstanceGuard::failToServe(const QString& error) {
    LOG_ERROR(QStringLiteral("Application Error: failed to start listening to %1 server, error %2")
                  .arg(socketPath_, error));
    server_.reset();
    serveLock_.reset();
    emit quitRequested();
}

// Can be called repeatedly, as the destructor does after an explicit call: the list is then empty
// and the pointers are null. The lock goes last, so no other copy starts listening while this
// server is still closing.
void InstanceGuard::closeServer() {
    // Clients first: their sockets are children of the server.
    for (Client* client : qAsConst(clients_)) {
        // Without this, close() would signal a hang-up and queue a needless purge.
        client->socket->disconnect(this);
        client->socket->close();
        delete client->socket;
        delete client;
    }
    clients_.clear();
    if (server_) {
        server_->close();
        server_.reset();
    }
    serveLock_.reset();
}

void InstanceGuard::newInstanceConnected() {
    LOG_INFO(QStringLiteral("Application Info: new local socket connected"));
    // One signal may stand for several waiting connections, so the queue is emptied. The server
    // owns the sockets; the guard owns the Client entries around them.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        clients_.append(new Client{socket, CommandRecordBuffer()});
        connect(socket, &QLocalSocket::readyRead, this, &InstanceGuard::readClients);
        connect(socket, &QLocalSocket::disconnected, this, &InstanceGuard::removeClients);
    }
}

// Commands other than "show" are logged and have no effect, yet handleRecord() still replies to
// them.
void InstanceGuard::executeCommand(const QString& command) {
    LOG_INFO(QStringLiteral("Application Info: executing external command '%1'").arg(command));
    if (command == QLatin1String("show")) {
        emit showRequested();
    }
}

// Paths and the start URL go to the caller's variables, so dispatch() can store them once after
// the whole batch; the other kinds take effect at once.
void InstanceGuard::handleRecord(const QString& record, const QPointer<QLocalSocket>& client, QStringList& files,
                                 QString& startUrl) {
    const auto valueAfter = [&](const char* prefix) {
        return decodeCommandText(record.mid(static_cast<int>(qstrlen(prefix))));
    };
    if (record.startsWith(QLatin1String("CMD:"))) {
        executeCommand(record.mid(4));
        // Looked at only now: a slot of the command may have let it go.
        if (client) {
            client->write(QStringLiteral("RES:%1;").arg(Platform::processId()).toUtf8());
        }
    } else if (record.startsWith(QLatin1String("SEND:"))) {
        // Tests the options and not files: paths still queued from earlier make new ones be
        // ignored, while several paths within one batch are all taken.
        if (options_.sendPaths.isEmpty()) {
            files.append(valueAfter("SEND:"));
        }
    } else if (record.startsWith(QLatin1String("OPEN:"))) {
        if (options_.startUrl.isEmpty()) {
            // If a batch holds several URLs, the last one wins.
            startUrl = valueAfter("OPEN:");
        }
    } else if (record.startsWith(QLatin1String("ToPhone:"))) {
        const QString user = valueAfter("ToPhone:");
        if (!user.isEmpty()) {
            emit userTargetReceived(user);
        }
    } else if (record.startsWith(QLatin1String("ToGroup:"))) {
        const QString group = valueAfter("ToGroup:");
        if (!group.isEmpty()) {
            emit groupTargetReceived(group);
        }
    } else if (record.startsWith(QLatin1String("ToShare:"))) {
        options_.share = true;
        // Text that is not a JSON object parses to an empty object, and the share is still queued.
        options_.shareData =
            shareDataText(QJsonDocument::fromJson(valueAfter("ToShare:").toUtf8()).object());
        emit shareQueued();
    } else {
        LOG_WARNING(QStringLiteral("Application Error: unknown command %1 passed in local socket").arg(Logs::peerText(record)));
    }
}

// Reads every client, whichever one signalled. Acting on records is left to a queued dispatch(),
// so no outside slot runs while clients_ is being walked.
void InstanceGuard::readClients() {
    QList<ClientRecords> batch;
    for (Client* client : qAsConst(clients_)) {
        client->buffer.append(client->socket->readAll());
        ClientRecords read{client->socket, client->buffer.takeRecords()};
        if (!read.records.isEmpty()) {
            batch.append(read);
        }
        // Measured after complete records were taken out, so a long series of finished records
        // does not count against the limit.
        if (client->buffer.pending().size() > kMaxPendingBytes) {
            LOG_WARNING(QStringLiteral("Application Error: a local socket client sent %1 bytes without a record end, dropped")
                            .arg(client->buffer.pending().size()));
            client->buffer = CommandRecordBuffer();
            // May signal the hang-up at once; removeClients() merely queues the purge, so the list
            // stays unchanged during this loop.
            client->socket->abort();
        }
    }
    if (!batch.isEmpty()) {
        // The lambda holds its own copy of the batch, as the local one is gone when the call runs.
        QMetaObject::invokeMethod(this, [this, batch] { dispatch(batch); }, Qt::QueuedConnection);
    }
}

// For "SEND:a;SEND:b;CMD:show;" read in one go, both paths are collected, showRequested() is
// emitted and the reply written, and then a single sendPathsQueued() follows.
void InstanceGuard::dispatch(const QList<ClientRecords>& batch) {
    QStringList files;
    QString startUrl;
    for (const ClientRecords& read : batch) {
        for (const QString& record : read.records) {
            handleRecord(record, read.socket, files, startUrl);
        }
    }
    options_.sendPaths += files;
    // Tests the stored options, so paths still waiting from earlier are announced again even if
    // this batch brought none.
    if (!options_.sendPaths.isEmpty()) {
        emit sendPathsQueued();
    }
    if (!startUrl.isEmpty()) {
        options_.startUrl = startUrl;
    }
    if (!options_.startUrl.isEmpty()) {
        emit startUrlQueued();
    }
}

void InstanceGuard::removeClients() {
    // Never at once: the hang-up may arrive while records of this client
    // are being read or acted on.
    QMetaObject::invokeMethod(this, &InstanceGuard::purgeClients, Qt::QueuedConnection);
}

// One run removes every client that is no longer connected, so further queued runs may find
// nothing to do.
void InstanceGuard::purgeClients() {
    LOG_INFO(QStringLiteral("Application Info: remove clients slot called, clients %1").arg(clients_.size()));
    // Walks backwards so that removeAt() does not shift entries still to be visited.
    for (int i = clients_.size() - 1; i >= 0; --i) {
        Client* client = clients_.at(i);
        if (client->socket->state() != QLocalSocket::ConnectedState) {
            LOG_INFO(QStringLiteral("Application Info: removing client"));
            client->socket->disconnect(this);
            // Deferred, since code further up the call stack may still be using the socket.
            client->socket->deleteLater();
            delete client;
            clients_.removeAt(i);
        }
    }
}
