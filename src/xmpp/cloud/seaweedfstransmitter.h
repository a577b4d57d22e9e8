#pragma once

#include "xmpp/cloud/cloudfiletransmitter.h"
#include "xmpp/cloud/retryingrequest.h"
#include "xmpp/cloud/storeforms.h"

#include <QPointer>
#include <QStringList>

namespace cloudFile {

// The chunk store: asks the session for the file's ids (by the chat and
// the prepared size) and uploads to the address the answer names, whole
// under the file id, or chunk by chunk and then the chunk list under the
// file id. A chunk that fails is sent again alone.
class SeaweedFSTransmitter : public CloudFileTransmitter
{
    Q_OBJECT

public:
    SeaweedFSTransmitter(QNetworkAccessManager *network, QObject *parent);

    void start(const PreparedUpload &upload) override;
    void cancel() override;

private:
    void onIdsFailed(const QString &id, int code, const QString &text);
    void onIds(const QString &id, const QString &url, const QString &fid, quint64 chunkSize,
               const QStringList &chunkIds);
    void sendNext();
    void onSent(const HttpOutcome &outcome);

    PreparedUpload m_upload;
    QString m_requestId;
    QUrl m_base;
    QString m_fid;
    QList<ChunkSlice> m_chunks;
    // The chunk being sent; m_chunks.size() for the chunk list or the whole
    // file.
    int m_next = 0;
    qint64 m_doneBefore = 0;
    QPointer<RetryingRequest> m_request;
    bool m_cancelled = false;
};

}  // namespace cloudFile
