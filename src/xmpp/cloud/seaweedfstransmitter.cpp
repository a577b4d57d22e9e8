#include "xmpp/cloud/seaweedfstransmitter.h"

#include "xmpp/cloud/cloudstoresettings.h"
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"

#include <QUrlQuery>

namespace cloudFile {

SeaweedFSTransmitter::SeaweedFSTransmitter(QNetworkAccessManager *network, QObject *parent)
    : CloudFileTransmitter(network, parent)
{
    if (Xmpp::XmppManager *session = Xmpp::XmppManager::instance()) {
        connect(session, &Xmpp::XmppManager::getSeaweedChunksUploadTokenFailed, this,
                &SeaweedFSTransmitter::onIdsFailed);
        connect(session, &Xmpp::XmppManager::getSeaweedChunksUploadTokenSucc, this, &SeaweedFSTransmitter::onIds);
    }
}

void SeaweedFSTransmitter::start(const PreparedUpload &upload)
{
    m_upload = upload;
    Xmpp::XmppManager *session = Xmpp::XmppManager::instance();
    m_requestId = session ? session->requestSeaweedUploadToken(upload.peer, quint64(upload.data.size())) : QString();
    if (m_requestId.isEmpty())
        conclude(CloudFileTokenRefused, QStringLiteral("the file ids could not be asked for"));
}

void SeaweedFSTransmitter::cancel()
{
    m_cancelled = true;
    if (m_request)
        m_request->cancel();
    conclude(CloudFileCancelled, QString());
}

void SeaweedFSTransmitter::onIdsFailed(const QString &id, int code, const QString &text)
{
    if (id != m_requestId || m_cancelled)
        return;
    m_requestId.clear();
    if (code == storeSettings().lackOfSpaceCode) {
        emit lackOfSpace(m_upload.peer, text);
        conclude(CloudFileLackOfSpace, text);
        return;
    }
    conclude(CloudFileTokenRefused, text);
}

void SeaweedFSTransmitter::onIds(const QString &id, const QString &url, const QString &fid, quint64 chunkSize,
                                 const QStringList &chunkIds)
{
    if (id != m_requestId || m_cancelled)
        return;
    m_requestId.clear();
    // The store's address comes without a scheme; one given anyway must be
    // one the settings allow.
    m_base = QUrl(url.contains(QLatin1String("://")) ? url : storeSettings().chunkScheme + QStringLiteral("://") + url);
    if (!m_base.isValid() || m_base.host().isEmpty() || !isAllowedScheme(m_base)) {
        conclude(CloudFileNoStore, QStringLiteral("the chunk store's address is not usable"));
        return;
    }
    const std::optional<QList<ChunkSlice>> chunks = planChunks(m_upload.data.size(), chunkSize, chunkIds);
    if (!chunks) {
        LOG_ERROR(QStringLiteral("seaweed upload of %1: %2 chunk ids for %3 bytes in chunks of %4; not sent")
                      .arg(m_upload.key.first)
                      .arg(chunkIds.size())
                      .arg(m_upload.data.size())
                      .arg(chunkSize));
        conclude(CloudFileBadChunkIds, QString());
        return;
    }
    m_fid = fid;
    m_chunks = *chunks;
    sendNext();
}

void SeaweedFSTransmitter::sendNext()
{
    const bool whole = m_chunks.isEmpty();
    const bool list = !whole && m_next == m_chunks.size();
    QUrl url = m_base;
    const QString name = list || whole ? m_fid : m_chunks.at(m_next).fid;
    url.setPath(m_base.path() + '/' + name);
    QByteArray data;
    if (list) {
        data = chunkListJson(m_chunks, m_upload.data.size());
        url.setQuery(QStringLiteral("cm=true"));
    } else if (whole) {
        data = m_upload.data;
    } else {
        const ChunkSlice &chunk = m_chunks.at(m_next);
        data = m_upload.data.mid(int(chunk.offset), int(chunk.size));
    }
    HttpRequestSpec spec;
    spec.url = url;
    spec.post = true;
    spec.body = multipartForm({}, "file", list ? QByteArray("chunks.json") : m_upload.fileName.toUtf8(), data,
                              &spec.contentType);
    spec.timeoutMs = m_upload.timeoutMs;
    spec.retries = m_upload.retries;
    m_request = new RetryingRequest(network(), spec, this);
    const qint64 total = m_upload.data.size();
    const qint64 before = m_doneBefore;
    const qint64 part = list ? 0 : data.size();
    const qint64 form = spec.body.size();
    connect(m_request, &RetryingRequest::progress, this, [this, before, part, form, total](qint64 done, qint64) {
        reportFormProgress(before, part, done, form, total);
    });
    connect(m_request, &RetryingRequest::finished, this, &SeaweedFSTransmitter::onSent);
    m_request->start();
}

void SeaweedFSTransmitter::onSent(const HttpOutcome &outcome)
{
    if (m_request)
        m_request->deleteLater();
    switch (outcome.verdict) {
    case HttpVerdict::Ok: break;
    case HttpVerdict::Cancelled: conclude(CloudFileCancelled, QString()); return;
    case HttpVerdict::Unauthorized:
    case HttpVerdict::Refused: conclude(CloudFileStoreRefused, outcome.error); return;
    case HttpVerdict::Spent:
    case HttpVerdict::SinkFailed: conclude(CloudFileRetriesSpent, outcome.error); return;
    }
    const bool whole = m_chunks.isEmpty();
    const bool list = !whole && m_next == m_chunks.size();
    const QString name = list || whole ? m_fid : m_chunks.at(m_next).fid;
    const qint64 size = list || whole ? m_upload.data.size() : m_chunks.at(m_next).size;
    if (!chunkAnswerMatches(outcome.answer, name, size)) {
        conclude(CloudFileStoreRefused, QStringLiteral("the chunk store's answer does not name what was sent"));
        return;
    }
    if (whole || list) {
        conclude(CloudFileSucceeded, QString(), m_fid, QString::fromUtf8(outcome.answer));
        return;
    }
    m_doneBefore += size;
    ++m_next;
    sendNext();
}

}  // namespace cloudFile
