/*
 * Moves records between the messenger's local socket and the browser window. Incoming bytes pass
 * through the record reader, are parsed one record at a time and go by kind to the event, config,
 * web-file or iq handler, which call the window's static operations or the style store. Outgoing
 * requests all end in one write method that sends only while the socket is connected. An error or
 * a disconnect closes the window and then stops the event loop.
 */
#include "browser/transport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTimer>

#include <mutex>

#include "browser/link_config.h"
#include "browser/velk_chat_web_broswer.h"
#include "webbroswer/link/link_names.h"
#include "webbroswer/link/link_socket.h"

namespace {

const int kExitDelayMs = 500;

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

// Signals are wired inside the same once-block that creates the object, so no caller gets a link
// whose slots are not connected. The object is never deleted and belongs to the thread of the
// first caller.
transport* transport::instance() {
    static std::once_flag once;
    static transport* link = nullptr;
    std::call_once(once, [] {
        link = new transport();
        link->connectSignals();
    });
    return link;
}

transport::transport() = default;

void transport::connectSignals() {
    connect(&socket, &QLocalSocket::connected, this, &transport::socketConnected);
    connect(&socket, &QLocalSocket::disconnected, this, &transport::socketDisconnected);
    connect(&socket, &QLocalSocket::errorOccurred, this,
            &transport::socketError);
    connect(&socket, &QLocalSocket::bytesWritten, this, &transport::socketWritten);
    connect(&socket, &QLocalSocket::readyRead, this, &transport::socketReading);
    reader.clear();
}

// A server that cannot be reached is reported through socketError, so a failed start ends the
// program the same way as a link lost later.
void transport::connectToMainProgram(const QString& socketName) {
    socket.connectToServer(BrowserLink::linkSocketPath(socketName), QIODevice::ReadWrite);
}

void transport::socketConnected() {
    qDebug() << "socketConnected";
}

void transport::socketDisconnected() {
    qDebug() << "socketDisconnected";
    endLink();
}

// Any socket error counts as the end of the link. When the messenger closes its side, an error and
// a disconnect can both arrive, so endLink may run twice; the second closeWindow finds no window
// and the second exit(0) gives the same result.
void transport::socketError(QLocalSocket::LocalSocketError e) {
    qDebug() << "QLocalSocket::LocalSocketError e:" << e;
    endLink();
}

void transport::socketWritten(qint64 bytes) {
    qDebug() << "socketWritten:" << bytes;
}

void transport::endLink() {
    VelkChatWebBroswer::closeWindow();
    // The exit waits because closeWindow only posts the window's deletion, which needs the event
    // loop still running.
    QTimer::singleShot(kExitDelayMs, qApp, [] { QCoreApplication::exit(0); });
}

void transport::socketReading() {
    qDebug() << "socketReading";
    QMutexLocker locker(&bufferLock);
    // One read may yield no record or several, since socket data does not arrive in record units;
    // the reader is therefore a member kept from one read to the next.
    const QList<BrowserLink::RecordText> records = reader.feed(socket.readAll());
    for (const BrowserLink::RecordText& record : records) {
        dispatchRecord(record.trimmed());
    }
}

// An event needs two fields, the other kinds three: with fieldCount 2 an event is handled but a
// config record is dropped. A kind that matches none of the four is ignored.
void transport::dispatchRecord(const BrowserLink::RecordText& text) {
    const BrowserLink::Record record = BrowserLink::parseRecord(text);
    if (record.fieldCount < 2) {
        return;
    }
    if (record.kind == BrowserLink::Kind::Event) {
        handleEvent(record.name, record.payload());
        return;
    }
    if (record.fieldCount < 3) {
        return;
    }
    if (record.kind == BrowserLink::Kind::Config) {
        applyLinkConfig(record.name, record.payload());
    } else if (record.kind == BrowserLink::Kind::WebFile) {
        handleWebfileReply(record.name, record.payload());
    } else if (record.kind == BrowserLink::Kind::Iq) {
        handleIqReply(record.name, record.payload());
    }
}

// A name that is not one of the first three is offered to applyLinkFlag, which sets the flag
// before any button is refreshed; a name it rejects has no effect. An empty address still reaches
// showUrl, while an empty message shows no box.
void transport::handleEvent(const QByteArray& name, const QByteArray& payload) {
    const QString text = QString::fromUtf8(payload);
    if (name == BrowserLink::Event::Active) {
        VelkChatWebBroswer::activate();
    } else if (name == BrowserLink::Event::ShowUrl) {
        VelkChatWebBroswer::showUrl(text);
    } else if (name == BrowserLink::Event::ShowBoxMessage) {
        if (!text.isEmpty()) {
            VelkChatWebBroswer::showBoxMessage(text);
        }
    } else if (applyLinkFlag(name, BrowserLink::readFlag(text))) {
        if (name == BrowserLink::Event::UpdateOpenOutside) {
            VelkChatWebBroswer::refreshOpenOutsideButton();
        } else if (name == BrowserLink::Event::UpdateCheckChannel) {
            VelkChatWebBroswer::refreshChannelButton();
        } else if (name == BrowserLink::Event::UpdateStoreToVelk) {
            VelkChatWebBroswer::refreshStoreButton();
        } else {
            // Takes every remaining name that applyLinkFlag accepts, so a flag name added there
            // refreshes the share button unless it gets its own branch above.
            VelkChatWebBroswer::refreshShareButton();
        }
    }
}

void transport::handleWebfileReply(const QByteArray& name, const QByteArray& payload) {
    if (payload.isEmpty()) {
        return;
    }
    using Reply = void (*)(const QByteArray&);
    // The first matching row is called and ends the search; a name without a row is ignored, so a
    // new reply needs a row here besides its handler.
    const std::pair<const char*, Reply> replies[] = {
        {BrowserLink::WebFile::GetFileListRes, VelkChatWebBroswer::fileListReply},
        {BrowserLink::WebFile::GetDownloadOffsetRes, VelkChatWebBroswer::downloadOffsetReply},
        {BrowserLink::WebFile::StartDownloadRes, VelkChatWebBroswer::startDownloadReply},
        {BrowserLink::WebFile::RestartDownloadRes, VelkChatWebBroswer::restartDownloadReply},
        {BrowserLink::WebFile::RemoveHistoryRes, VelkChatWebBroswer::removeHistoryReply},
        {BrowserLink::WebFile::RemoveAllHistoryRes, VelkChatWebBroswer::removeAllHistoryReply},
    };
    for (const auto& reply : replies) {
        if (name == reply.first) {
            reply.second(payload);
            return;
        }
    }
}

void transport::handleIqReply(const QByteArray& name, const QByteArray& payload) {
    if (!payload.isEmpty() && name == BrowserLink::Iq::CurrentUserInfoRes) {
        VelkChatWebBroswer::currentUserInfoReply(payload);
    }
}

// In any state but connected, including while still connecting, the record is dropped rather than
// queued, and the caller is not told. Otherwise the socket buffers it and socketWritten reports
// the bytes later.
void transport::write(const char* kind, const char* name, const QString& value) {
    if (socket.state() != QLocalSocket::ConnectedState) {
        return;
    }
    socket.write(BrowserLink::encodeTextRecord(kind, QByteArray(name), value));
}

void transport::sendFeedback(const char* name, const QString& value) {
    write(BrowserLink::Kind::Feedback, name, value);
}

void transport::sendWebfile(const char* name, const QString& value) {
    write(BrowserLink::Kind::WebFile, name, value);
}

void transport::sendIq(const char* name, const QString& value) {
    write(BrowserLink::Kind::Iq, name, value);
}

void transport::sendRefresh() {
    sendFeedback(BrowserLink::Feedback::Refresh, QString());
}

void transport::sendStoreToVelk() {
    sendFeedback(BrowserLink::Feedback::StoreToVelk, QString());
}

void transport::sendShare() {
    sendFeedback(BrowserLink::Feedback::Share, QString());
}

void transport::sendChannel() {
    sendFeedback(BrowserLink::Feedback::Channel, QString());
}

void transport::sendGotoChannel(const QString& channelId) {
    sendFeedback(BrowserLink::Feedback::GotoChannel, channelId);
}

void transport::sendOpenOutside() {
    sendFeedback(BrowserLink::Feedback::OpenOutside, QString());
}

void transport::sendSavePosition(const QString& position) {
    sendFeedback(BrowserLink::Feedback::SavePosition, position);
}

void transport::sendReceiveLog(const QString& log) {
    sendFeedback(BrowserLink::Feedback::ReceiveLog, log);
}

void transport::requestFileList(const QString& key) {
    sendWebfile(BrowserLink::WebFile::GetFileList, key);
}

// An empty list is still sent, as an empty JSON array.
void transport::requestDownloadOffset(const QString& key, const QStringList& fileKeys) {
    QJsonObject object;
    object.insert(QLatin1String(BrowserLink::WebFileMember::Key), key);
    object.insert(QLatin1String(BrowserLink::WebFileMember::FileList), QJsonArray::fromStringList(fileKeys));
    sendWebfile(BrowserLink::WebFile::GetDownloadOffset, compact(object));
}

void transport::requestOpenFileFolder(const QString& fileKey) {
    sendWebfile(BrowserLink::WebFile::OpenFileFolder, fileKey);
}

// The window matches the reply by this key in startDownloadReply, so it must be the value stored
// there as the pending key.
void transport::requestStartDownload(const QString& key, const QString& url, const QString& name) {
    QJsonObject object;
    object.insert(QLatin1String(BrowserLink::WebFileMember::Key), key);
    object.insert(QLatin1String(BrowserLink::WebFileMember::Url), url);
    object.insert(QLatin1String(BrowserLink::WebFileMember::Name), name);
    sendWebfile(BrowserLink::WebFile::StartDownload, compact(object));
}

// Restart and remove differ only in the record name, so changing a member here changes both
// requests.
void transport::sendFileRequest(const char* name, const QString& key, const QString& fileKey) {
    QJsonObject object;
    object.insert(QLatin1String(BrowserLink::WebFileMember::Key), key);
    object.insert(QLatin1String(BrowserLink::WebFileMember::FileKey), fileKey);
    sendWebfile(name, compact(object));
}

void transport::requestRestartDownload(const QString& key, const QString& fileKey) {
    sendFileRequest(BrowserLink::WebFile::RestartDownload, key, fileKey);
}

void transport::requestRemoveHistory(const QString& key, const QString& fileKey) {
    sendFileRequest(BrowserLink::WebFile::RemoveHistory, key, fileKey);
}

// Sends a JSON object even for a single key, unlike requestFileList, which sends the key as plain
// text.
void transport::requestRemoveAllHistory(const QString& key) {
    QJsonObject object;
    object.insert(QLatin1String(BrowserLink::WebFileMember::Key), key);
    sendWebfile(BrowserLink::WebFile::RemoveAllHistory, compact(object));
}

void transport::requestCurrentUserInfo(const QString& requestId) {
    sendIq(BrowserLink::Iq::CurrentUserInfo, requestId);
}
