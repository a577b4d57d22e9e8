/*
 * Runs the messenger's end of a local socket link to the browser program and admits one client at
 * a time. activateOrStart either starts that program, remembering its process id for the check on
 * connection, or wakes the connected one. Incoming bytes pass through reader_ and queue_ to
 * dispatchRecord, which turns records into signals; outgoing values and replies all end in write.
 * The server is closed while a client is connected and listens again once it has gone, until
 * shutDown ends this for good.
 */
#include "webbroswer/channel_webbroswer_process.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <mutex>

#include "core/logs.h"
#include "lang/langtext.h"
#include "platform/web_browser_start.h"
#include "webbroswer/link/link_names.h"
#include "webbroswer/link/link_socket.h"
#include "webbroswer/webfile_payloads.h"

namespace {

ChannelWebBroswerProcess* processInstance = nullptr;

// Started browser programs that may still connect; older ones are forgotten.
const int kMaxStartedProcesses = 8;

}  // namespace

// The object connects its own reply signals to its own sending slots. A caller thus answers a
// request by emitting a signal here and needs to know nothing about record names or payload
// formats.
ChannelWebBroswerProcess::ChannelWebBroswerProcess(const QString& applicationFolder, BrowserStarter starter,
                                                   QObject* parent)
    : QObject(parent), applicationFolder_(applicationFolder), starter_(std::move(starter)) {
    connect(this, &ChannelWebBroswerProcess::onGetFileList, this, &ChannelWebBroswerProcess::onGetFileListToSend);
    connect(this, &ChannelWebBroswerProcess::onGeDownloadOffset, this,
            &ChannelWebBroswerProcess::onGeDownloadOffsetToSend);
    connect(this, &ChannelWebBroswerProcess::onStartDownload, this, &ChannelWebBroswerProcess::onStartDownloadToSend);
    connect(this, &ChannelWebBroswerProcess::onRestartDownload, this,
            &ChannelWebBroswerProcess::onRestartDownloadToSend);
    connect(this, &ChannelWebBroswerProcess::onRemoveHistory, this, &ChannelWebBroswerProcess::onRemoveHistoryToSend);
    connect(this, &ChannelWebBroswerProcess::onRemoveAllHistory, this,
            &ChannelWebBroswerProcess::onRemoveAllHistoryToSend);
    connect(this, &ChannelWebBroswerProcess::onGetCurrentUserInfo, this,
            &ChannelWebBroswerProcess::onGetCurrentUserInfoToSend);
}

ChannelWebBroswerProcess::~ChannelWebBroswerProcess() {
    shutDown();
}

ChannelWebBroswerProcess* ChannelWebBroswerProcess::ensureCreated() {
    static std::once_flag once;
    std::call_once(once, [] {
        processInstance = new ChannelWebBroswerProcess(QCoreApplication::applicationDirPath(),
                                                       [] { return psStartWebBrowser(false); });
        // Listening begins before activateOrStart can be called through ensureCreated, so the
        // socket is there when a started program looks for it.
        processInstance->listen();
    });
    return processInstance;
}

ChannelWebBroswerProcess* ChannelWebBroswerProcess::instance() {
    return processInstance;
}

// The name is built from the application folder, and both ends must arrive at the same one to
// meet. The unique connection keeps a second call from handling each new client twice.
void ChannelWebBroswerProcess::listen() {
    serverName_ = BrowserLink::linkSocketName(applicationFolder_ + QStringLiteral("/webview"));
    socketPath_ = BrowserLink::linkSocketPath(serverName_);
    connect(&server_, &QLocalServer::newConnection, this, &ChannelWebBroswerProcess::newWebBroswerConnected,
            Qt::UniqueConnection);
    startListening();
}

// Also called after each disconnect, so a failed attempt, which is just logged, is tried again
// then. The shutDown_ test keeps the server from being opened again after the end.
void ChannelWebBroswerProcess::startListening() {
    if (server_.isListening() || shutDown_) {
        return;
    }
    if (!BrowserLink::listenAt(server_, socketPath_)) {
        LOG_CATEGORY(LogCategory::WebBrowser, LogLevel::Error,
                     QStringLiteral("can not listen webbroswer socket %1 (%2): %3")
                         .arg(serverName_, socketPath_.isEmpty() ? QStringLiteral("no private runtime folder")
                                                                 : socketPath_,
                              server_.errorString()));
    }
}

// Without a client it just starts the program, and clientConnected follows when that program
// connects. With one, the signal is emitted here, before returning, so the caller must have its
// page ready beforehand.
void ChannelWebBroswerProcess::activateOrStart() {
    if (!isConnected()) {
        const qint64 processId = starter_ ? starter_() : 0;
        if (processId > 0) {
            startedProcesses_.append(processId);
            // Each call made while nothing is connected may start another program, so several ids
            // can wait at once. A ninth start drops the oldest id, and the program with that id
            // would then be refused.
            while (startedProcesses_.size() > kMaxStartedProcesses) {
                startedProcesses_.removeFirst();
            }
        }
        return;
    }
    sendEvent(BrowserLink::Event::Active, QString());
    emit clientConnected();
}

void ChannelWebBroswerProcess::closeClient() {
    if (client_) {
        // Unlike shutDown this leaves the socket's signals connected, so removeClients runs on the
        // disconnect and the server listens again.
        client_->close();
    }
}

void ChannelWebBroswerProcess::shutDown() {
    shutDown_ = true;
    if (client_) {
        // Must come before abort, which would otherwise call removeClients through the
        // disconnected signal and so report a lost client in the middle of the shutdown.
        client_->disconnect(this);
        client_->abort();
        client_->deleteLater();
        client_ = nullptr;
    }
    server_.close();
}

// A socket that is still closing is held in client_ but does not count as connected, so nothing
// more is written to it.
bool ChannelWebBroswerProcess::isConnected() const {
    return client_ && client_->state() == QLocalSocket::ConnectedState;
}

// All three must hold: the system can name the peer, it runs as the same user, and its process id
// is one that activateOrStart noted.
bool ChannelWebBroswerProcess::startedByUs(QLocalSocket* socket) const {
    const BrowserLink::PeerCredentials peer = BrowserLink::peerCredentials(socket->socketDescriptor());
    return peer.known && peer.userId == BrowserLink::currentUserId() && startedProcesses_.contains(peer.processId);
}

void ChannelWebBroswerProcess::newWebBroswerConnected() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // Also refuses a second client from the same batch: if two programs that were both started
        // here are pending, the first becomes client_ and the second is turned away.
        if (client_ || !startedByUs(socket)) {
            const BrowserLink::PeerCredentials peer = BrowserLink::peerCredentials(socket->socketDescriptor());
            LOG_CATEGORY(LogCategory::WebBrowser, LogLevel::Warning,
                         QStringLiteral("webbroswer link refused a client that this program did not start "
                                        "(process %1, user %2)")
                             .arg(peer.processId)
                             .arg(peer.userId));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // An id is good for one connection. Left in the list, it would also admit a later process
        // that the system gave the same number.
        startedProcesses_.removeAll(BrowserLink::peerCredentials(socket->socketDescriptor()).processId);
        client_ = socket;
        // Drops what is left of an unfinished record, so that it is not joined to the first bytes
        // of the new client.
        reader_.clear();
        connect(socket, &QLocalSocket::readyRead, this, &ChannelWebBroswerProcess::readClients);
        connect(socket, &QLocalSocket::disconnected, this, &ChannelWebBroswerProcess::removeClients);
    }
    // Done after the loop, when all pending sockets have been judged. As the server is closed
    // here, the test on listening lets clientConnected go out once per client.
    if (client_ && server_.isListening()) {
        // One browser program at a time: nobody else can connect now.
        server_.close();
        emit clientConnected();
    }
}

void ChannelWebBroswerProcess::readClients() {
    QLocalSocket* socket = qobject_cast<QLocalSocket*>(sender());
    // Called directly and not by a signal there is no sender, so the current client is read. A
    // signal from a socket that is no longer the client is ignored below.
    if (!socket) {
        socket = client_;
    }
    if (!socket || socket != client_) {
        return;
    }
    // The socket does not announce bytes that arrived while a handler
    // waited in a nested event loop, so they are taken here.
    while (socket == client_ && socket->bytesAvailable() > 0) {
        receiveRead(socket->readAll());
    }
}

// One read can complete no record or several, so records are queued and not handled straight from
// the bytes.
void ChannelWebBroswerProcess::receiveRead(const QByteArray& bytes) {
    queue_ += reader_.feed(bytes);
    dispatchQueued();
}

// Keeps handlers from overlapping. If record A opens a save dialog and B arrives in the dialog's
// event loop, the inner call queues B and returns; the outer loop takes B once A is finished, so
// the order of arrival is kept.
void ChannelWebBroswerProcess::dispatchQueued() {
    if (dispatching_) {
        return;
    }
    dispatching_ = true;
    while (!queue_.isEmpty()) {
        dispatchRecord(queue_.takeFirst());
    }
    dispatching_ = false;
}

void ChannelWebBroswerProcess::removeClients() {
    QLocalSocket* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket || socket != client_ || socket->state() == QLocalSocket::ConnectedState) {
        return;
    }
    reader_.clear();
    // Reset before listening and before the signal, so that a slot which opens a page at once
    // finds no client and starts a new program, with the server already waiting for it.
    client_ = nullptr;
    socket->disconnect(this);
    socket->deleteLater();
    startListening();
    emit clientDisconnected();
}

void ChannelWebBroswerProcess::dispatchRecord(const BrowserLink::RecordText& text) {
    const BrowserLink::Record record = BrowserLink::parseRecord(text);
    // Every kind the messenger acts on needs all three fields; config and
    // event records only ever go the other way and are dropped.
    if (record.fieldCount < 3) {
        return;
    }
    if (record.kind == BrowserLink::Kind::Feedback) {
        handleFeedback(record);
    } else if (record.kind == BrowserLink::Kind::WebFile) {
        handleWebFile(record);
    } else if (record.kind == BrowserLink::Kind::Iq) {
        handleIq(record);
    }
}

// Only savePosition, goToChannel and receiveLog carry a payload; for the rest the name says it
// all. An unknown name is ignored.
void ChannelWebBroswerProcess::handleFeedback(const BrowserLink::Record& record) {
    using namespace BrowserLink::Feedback;
    const QByteArray& name = record.name;
    if (name == StoreToVelk) {
        emit storeToVelk();
    } else if (name == Share) {
        emit shareToFriend();
    } else if (name == Channel) {
        emit channelInfo();
    } else if (name == Refresh) {
        emit refresh();
    } else if (name == SavePosition) {
        emit savePosition(record.payloadText());
    } else if (name == OpenOutside) {
        emit openOutside();
    } else if (name == GotoChannel) {
        emit goToChannel(record.payloadText());
    } else if (name == ReceiveLog) {
        emit receiveLog(record.payloadText());
    }
}

// decodeRequest settles the kind, and the fields that kind uses are passed on. request.key is the
// page's request id, which comes back in the reply; opening a folder has none. An unknown kind
// does nothing.
void ChannelWebBroswerProcess::handleWebFile(const BrowserLink::Record& record) {
    using Kind = WebFilePayloads::Request::Kind;
    const WebFilePayloads::Request request = WebFilePayloads::decodeRequest(record.name, record.payload());
    switch (request.kind) {
    case Kind::Unknown:
        break;
    case Kind::GetFileList:
        emit getFileList(request.key);
        break;
    case Kind::GetDownloadOffset:
        emit getDownloadOffset(request.key, request.fileList);
        break;
    case Kind::OpenFileFolder:
        emit openFileFolder(request.fileKey);
        break;
    case Kind::StartDownload:
        emit startDownload(request.key, request.url, request.name);
        break;
    case Kind::RestartDownload:
        emit restartDownload(request.key, request.fileKey);
        break;
    case Kind::RemoveHistory:
        emit removeHistory(request.key, request.fileKey);
        break;
    case Kind::RemoveAllHistory:
        emit removeAllHistory(request.key);
        break;
    }
}

void ChannelWebBroswerProcess::handleIq(const BrowserLink::Record& record) {
    if (record.name == BrowserLink::Iq::CurrentUserInfo) {
        // The payload is the request id itself.
        emit getCurrentUserInfo(record.payloadText());
    }
}

// Drops the record without a client, so an answer that is ready after the browser program has left
// needs no check by its sender. Records leave in the order of the calls, which callers rely on to
// send settings before the page.
void ChannelWebBroswerProcess::write(const char* kind, const char* name, const QByteArray& payload) {
    if (!isConnected()) {
        return;
    }
    client_->write(BrowserLink::encodeRecord(kind, QByteArray(name), payload));
}

void ChannelWebBroswerProcess::sendConfig(const char* name, const QString& value) {
    write(BrowserLink::Kind::Config, name, value.toUtf8());
}

void ChannelWebBroswerProcess::sendEvent(const char* name, const QString& value) {
    write(BrowserLink::Kind::Event, name, value.toUtf8());
}

// Takes bytes, not text, because the payload has already been packed by WebFilePayloads.
void ChannelWebBroswerProcess::sendRecord(const char* name, const QByteArray& value) {
    write(BrowserLink::Kind::WebFile, name, value);
}

void ChannelWebBroswerProcess::sendIq(const char* name, const QByteArray& value) {
    write(BrowserLink::Kind::Iq, name, value);
}

void ChannelWebBroswerProcess::onGetFileListToSend(const QString& requestID, const QByteArray& fileList) {
    sendRecord(BrowserLink::WebFile::GetFileListRes, WebFilePayloads::entriesReply(requestID, fileList));
}

void ChannelWebBroswerProcess::onGeDownloadOffsetToSend(const QString& requestID, const QByteArray& fileList) {
    sendRecord(BrowserLink::WebFile::GetDownloadOffsetRes, WebFilePayloads::entriesReply(requestID, fileList));
}

// The page gets a text in the messenger's language to show, while the other replies carry keys or
// entries.
void ChannelWebBroswerProcess::onStartDownloadToSend(const QString& requestID) {
    sendRecord(BrowserLink::WebFile::StartDownloadRes,
               WebFilePayloads::infoReply(requestID, langText(lng_channel_webbroswer_webfile_start_download)));
}

void ChannelWebBroswerProcess::onRestartDownloadToSend(const QString& requestID, const QString& fileKey) {
    sendRecord(BrowserLink::WebFile::RestartDownloadRes, WebFilePayloads::fileKeyReply(requestID, fileKey));
}

void ChannelWebBroswerProcess::onRemoveHistoryToSend(const QString& requestID, const QString& fileKey) {
    sendRecord(BrowserLink::WebFile::RemoveHistoryRes, WebFilePayloads::fileKeyReply(requestID, fileKey));
}

void ChannelWebBroswerProcess::onRemoveAllHistoryToSend(const QString& requestID) {
    sendRecord(BrowserLink::WebFile::RemoveAllHistoryRes, WebFilePayloads::keyReply(requestID));
}

// The request id is already inside the result, put there by currentUserInfoReply, so nothing is
// added here.
void ChannelWebBroswerProcess::onGetCurrentUserInfoToSend(const QByteArray& result) {
    sendIq(BrowserLink::Iq::CurrentUserInfoRes, result);
}
