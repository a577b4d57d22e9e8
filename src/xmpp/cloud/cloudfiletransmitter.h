#pragma once

#include "storage/cloudfilekey.h"
#include "xmpp/cloud/cloudfileresult.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace cloudFile {

// A file ready for its store: the bytes as they go up (encrypted already
// for a secure chat) and the chat it goes into, which the token is asked for.
struct PreparedUpload
{
    QString peer;
    CloudFileKey key;
    QByteArray data;
    // The file's own name: the form's file name and the object's suffix.
    QString fileName;
    int timeoutMs = 0;
    int retries = 0;
};

struct UploadAnswer
{
    int result = CloudFileFailed;
    QString description;
    // What the file is read back under: the bucket key or the file id.
    QString objectKey;
    // The store's answer as it came.
    QString response;
};

// Moves one prepared file into the current store. Lives on the thread of
// the network access object; finished comes exactly once.
class CloudFileTransmitter : public QObject
{
    Q_OBJECT

public:
    CloudFileTransmitter(QNetworkAccessManager *network, QObject *parent) : QObject(parent), m_network(network) {}

    virtual void start(const PreparedUpload &upload) = 0;
    // Stops it; finished reports cancelled.
    virtual void cancel() = 0;

signals:
    void progress(qint64 done, qint64 total);
    void finished(const cloudFile::UploadAnswer &answer);
    // The server refused the file for want of space in the chat.
    void lackOfSpace(const QString &peer, const QString &description);

protected:
    QNetworkAccessManager *network() const { return m_network; }
    // How many of the part bytes of the file a form carries have gone up
    // when formDone of its formSize bytes have: the form around them counts
    // for nothing.
    static qint64 formShare(qint64 part, qint64 formDone, qint64 formSize);
    // Reports once, whatever called it.
    void conclude(int result, const QString &description, const QString &objectKey = QString(),
                  const QString &response = QString());

private:
    QNetworkAccessManager *m_network;
    bool m_concluded = false;
};

// Picks the transmitter of the current store and forms read-back addresses.
class CloudFileTransmitterFactory
{
public:
    // Null when no store is configured.
    static CloudFileTransmitter *create(QNetworkAccessManager *network, QObject *parent);
    // The address of an object of the current store; empty when there is
    // none. The mode (3 for attachments) is kept for the callers' sake: the
    // stores serve every object alike.
    static QString downloadUrl(const QString &objectName, int mode = 3);
    // A location as messages carry it: an address (beginning with "http")
    // taken only when it is one of the configured stores', else an object
    // name of the current store. Invalid when neither.
    static QUrl downloadAddress(const QString &location);
};

}  // namespace cloudFile

Q_DECLARE_METATYPE(cloudFile::UploadAnswer)
