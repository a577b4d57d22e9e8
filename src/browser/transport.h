#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include "webbroswer/link/link_records.h"

// The browser program's end of the link to the messenger: one local socket,
// created on first use and kept until the process ends. Incoming records set
// style values and drive the window; the window's actions go out as
// feedback, webfile and iq records. When the link drops, the window closes
// and the program ends 500 ms later with code 0. GUI thread only.
class transport : public QObject
{
    Q_OBJECT

public:
    static transport* instance();

    // Connects asynchronously to the messenger listening on the link name.
    void connectToMainProgram(const QString& socketName);

    // Handles one record, without its ";".
    void dispatchRecord(const BrowserLink::RecordText& text);
    void handleEvent(const QByteArray& name, const QByteArray& payload);
    void handleWebfileReply(const QByteArray& name, const QByteArray& payload);
    void handleIqReply(const QByteArray& name, const QByteArray& payload);

    // Writers; a record written while not connected is lost.
    void sendFeedback(const char* name, const QString& value);
    void sendWebfile(const char* name, const QString& value);
    void sendIq(const char* name, const QString& value);

    void sendRefresh();
    void sendStoreToVelk();
    void sendShare();
    void sendChannel();
    void sendGotoChannel(const QString& channelId);
    void sendOpenOutside();
    void sendSavePosition(const QString& position);
    void sendReceiveLog(const QString& log);
    void requestFileList(const QString& key);
    void requestDownloadOffset(const QString& key, const QStringList& fileKeys);
    void requestOpenFileFolder(const QString& fileKey);
    void requestStartDownload(const QString& key, const QString& url, const QString& name);
    void requestRestartDownload(const QString& key, const QString& fileKey);
    void requestRemoveHistory(const QString& key, const QString& fileKey);
    void requestRemoveAllHistory(const QString& key);
    void requestCurrentUserInfo(const QString& requestId);

signals:
    // Declared for the window; the events act on it directly.
    void windowActive();
    void updateOpenoutside();

private slots:
    void socketConnected();
    void socketDisconnected();
    void socketError(QLocalSocket::LocalSocketError e);
    void socketWritten(qint64 bytes);
    void socketReading();

private:
    transport();
    void connectSignals();
    void write(const char* kind, const char* name, const QString& value);
    // A web-file request of a request key and a file key.
    void sendFileRequest(const char* name, const QString& key, const QString& fileKey);
    // The link went away: the window goes, the program ends soon after.
    void endLink();

    QLocalSocket socket;
    QMutex bufferLock;
    BrowserLink::RecordReader reader;
};
