#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "webbroswer/link/link_records.h"

class QLocalSocket;

// The messenger's end of the browser link. It listens while no browser
// program is connected, accepts one at a time, cuts what arrives into
// records and turns each request into a signal; its writers send records
// to the connected browser program and drop them silently when there is
// none. Only a browser program this object started (one of this user whose
// process id it was given by the start) is accepted; any other client is
// dropped and the server keeps listening. GUI thread.
class ChannelWebBroswerProcess : public QObject {
    Q_OBJECT

public:
    // Starts the browser program; the new process's id, 0 when refused.
    using BrowserStarter = std::function<qint64()>;

    // applicationFolder: the messenger's own folder, beside which the
    // browser program lives in "webview".
    ChannelWebBroswerProcess(const QString& applicationFolder, BrowserStarter starter, QObject* parent = nullptr);
    ~ChannelWebBroswerProcess() override;

    // The process-wide instance, made and set listening on the first call
    // (safe against concurrent first calls); kept until the process ends.
    static ChannelWebBroswerProcess* ensureCreated();
    // Null until ensureCreated.
    static ChannelWebBroswerProcess* instance();

    // Computes the link's name and socket and starts listening.
    void listen();
    // Listens again when not listening; a failure is logged and not retried.
    void startListening();
    // Starts the browser program when none is connected (the page follows
    // on clientConnected); else sends "active" and raises clientConnected.
    void activateOrStart();
    // Closes a connected browser's socket; the browser program then ends.
    void closeClient();
    // Closes the client and the server for good (the application's exit).
    void shutDown();

    QString serverName() const { return serverName_; }
    QString socketPath() const { return socketPath_; }
    bool isListening() const { return server_.isListening(); }
    bool isConnected() const;

    // What one read from the connected browser program brought: complete
    // records are handled in arrival order, the unfinished tail waits.
    void receiveRead(const QByteArray& bytes);

    void sendConfig(const char* name, const QString& value);
    void sendEvent(const char* name, const QString& value);
    void sendRecord(const char* name, const QByteArray& value);
    void sendIq(const char* name, const QByteArray& value);

signals:
    void clientConnected();
    void clientDisconnected();
    void refresh();
    void storeToVelk();
    void shareToFriend();
    void channelInfo();
    void openOutside();
    void savePosition(const QString& value);
    void goToChannel(const QString& channelID);
    void receiveLog(const QString& log);
    void getFileList(const QString& requestID);
    void getDownloadOffset(const QString& requestID, const QStringList& fileList);
    void openFileFolder(const QString& fileKey);
    void onGetFileList(const QString& requestID, const QByteArray& fileList);
    void onGeDownloadOffset(const QString& requestID, const QByteArray& fileList);
    void startDownload(const QString& requestID, const QString& url, const QString& filename);
    void onStartDownload(const QString& requestID);
    void onRestartDownload(const QString& requestID, const QString& fileKey);
    void onRemoveHistory(const QString& requestID, const QString& fileKey);
    void onRemoveAllHistory(const QString& requestID);
    void restartDownload(const QString& requestID, const QString& fileKey);
    void removeHistory(const QString& requestID, const QString& fileKey);
    void removeAllHistory(const QString& requestID);
    void getCurrentUserInfo(const QString& requestID);
    void onGetCurrentUserInfo(const QByteArray& result);

private slots:
    void newWebBroswerConnected();
    void readClients();
    void removeClients();
    void onGetFileListToSend(const QString& requestID, const QByteArray& fileList);
    void onGeDownloadOffsetToSend(const QString& requestID, const QByteArray& fileList);
    void onStartDownloadToSend(const QString& requestID);
    void onRestartDownloadToSend(const QString& requestID, const QString& fileKey);
    void onRemoveHistoryToSend(const QString& requestID, const QString& fileKey);
    void onRemoveAllHistoryToSend(const QString& requestID);
    void onGetCurrentUserInfoToSend(const QByteArray& result);

private:
    bool startedByUs(QLocalSocket* socket) const;
    void write(const char* kind, const char* name, const QByteArray& payload);
    // Dispatches queued records in arrival order. A handler that waits in
    // a nested event loop (a save dialog) makes later reads only queue
    // their records, which follow once it returns.
    void dispatchQueued();
    void dispatchRecord(const BrowserLink::RecordText& record);
    void handleFeedback(const BrowserLink::Record& record);
    void handleWebFile(const BrowserLink::Record& record);
    void handleIq(const BrowserLink::Record& record);

    QString applicationFolder_;
    BrowserStarter starter_;
    QString serverName_;
    QString socketPath_;
    QLocalServer server_;
    QPointer<QLocalSocket> client_;
    BrowserLink::RecordReader reader_;
    QList<BrowserLink::RecordText> queue_;
    bool dispatching_ = false;
    // The browser programs started and not yet connected, newest last.
    QList<qint64> startedProcesses_;
    bool shutDown_ = false;
};
