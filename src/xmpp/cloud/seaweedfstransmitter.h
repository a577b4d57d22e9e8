#pragma once

#include "xmpp/cloud/cloudfiletransmitter.h"
#include "xmpp/cloud/retryingrequest.h"
#include "xmpp/cloud/storeforms.h"

#include <QMap>
#include <QPointer>
#include <QVector>
#include <QStringList>

namespace cloudFile {

// The chunk store: asks the session for the file's ids (by the chat and
// the prepared size) and uploads to the address the answer names, whole
// under the file id, or in chunks (a few at once) and, once all are stored,
// the chunk list under the file id. A chunk that fails is sent again alone.
class SeaweedFSTransmitter : public CloudFileTransmitter
{
    Q_OBJECT

public:
    static constexpr int kChunksAtOnce = 4;

    SeaweedFSTransmitter(QNetworkAccessManager *network, QObject *parent);

    void start(const PreparedUpload &upload) override;
    void cancel() override;

private:
    void onIdsFailed(const QString &id, int code, const QString &text);
    void onIds(const QString &id, const QString &url, const QString &fid, quint64 chunkSize,
               const QStringList &chunkIds);
    // Piece k < chunk count is chunk k; the piece after the last chunk is
    // the chunk list; without chunks piece 0 is the whole file.
    void send(int piece);
    void onSent(int piece, const HttpOutcome &outcome);
    void stopAll();

    PreparedUpload m_upload;
    QString m_requestId;
    QUrl m_base;
    QString m_fid;
    QList<ChunkSlice> m_chunks;
    int m_next = 0;
    int m_stored = 0;
    // Bytes of each chunk gone up.
    QVector<qint64> m_chunkDone;
    QMap<int, QPointer<RetryingRequest>> m_running;
    bool m_cancelled = false;
};

}  // namespace cloudFile
