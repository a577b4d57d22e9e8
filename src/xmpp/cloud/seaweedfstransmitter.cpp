/*
 * Uploads one prepared file to the chunk store under ids handed out by the session. start asks for
 * the ids, onIds plans the chunks and starts the first sends, and each finished send comes back to
 * onSent, which starts the next chunk, then the chunk list, or concludes. m_next counts the chunks
 * handed out and m_stored those confirmed; they differ while requests are under way. m_running
 * holds these requests by piece number, so that stopAll can end them when one fails or the upload
 * is cancelled.
 */
#include "xmpp/cloud/seaweedfstransmitter.h"

#include "xmpp/cloud/cloudstoresettings.h"
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"

#include <numeric>

namespace cloudFile {

SeaweedFSTransmitter::SeaweedFSTransmitter(QNetworkAccessManager *network, QObject *parent)
    : CloudFileTransmitter(network, parent)
{
    // These signals belong to the session and not to one upload, so the slots compare the id with
    // m_requestId. Without a session nothing is connected, and start() concludes at once.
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
    // Makes both id slots ignore an answer that is still on its way.
    m_cancelled = true;
    stopAll();
    conclude(CloudFileCancelled, QString());
}

void SeaweedFSTransmitter::onIdsFailed(const QString &id, int code, const QString &text)
{
    if (id != m_requestId || m_cancelled)
        return;
    // Once cleared, a second answer with the same id no longer matches.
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
    // No plan means that the ids do not fit the size, and nothing is sent. An empty plan is a
    // valid result and means the file goes up whole.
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
    m_chunkDone.fill(0, m_chunks.size());
    if (m_chunks.isEmpty()) {
        send(0);
        return;
    }
    // With 10 chunks, pieces 0 to 3 start here and m_next stands at 4; from then on each stored
    // chunk starts one more in onSent.
    while (m_next < m_chunks.size() && m_next < kChunksAtOnce)
        send(m_next++);
}

void SeaweedFSTransmitter::send(int piece)
{
    // With 3 chunks, pieces 0 to 2 are the chunks and piece 3 is the list. onSent works out the
    // same two flags from the piece number, so both places must keep to this numbering.
    const bool whole = m_chunks.isEmpty();
    const bool list = !whole && piece == m_chunks.size();
    QUrl url = m_base;
    url.setPath(m_base.path() + '/' + (list || whole ? m_fid : m_chunks.at(piece).fid));
    QByteArray data;
    if (list) {
        data = chunkListJson(m_chunks, m_upload.data.size());
        // Tells the store that the body is a chunk manifest, not plain file content.
        url.setQuery(QStringLiteral("cm=true"));
    } else if (whole) {
        data = m_upload.data;
    } else {
        const ChunkSlice &chunk = m_chunks.at(piece);
        data = m_upload.data.mid(int(chunk.offset), int(chunk.size));
    }
    HttpRequestPlan plan;
    plan.url = url;
    plan.post = true;
    plan.body = multipartForm({}, "file", list ? QByteArray("chunks.json") : m_upload.fileName.toUtf8(), data,
                              &plan.contentType);
    plan.timeoutMs = m_upload.timeoutMs;
    plan.retries = m_upload.retries;
    auto *request = new RetryingRequest(network(), plan, this);
    m_running.insert(piece, request);
    const qint64 total = m_upload.data.size();
    // The list holds no bytes of the file, so it adds nothing to the progress.
    const qint64 part = list ? 0 : data.size();
    const qint64 form = plan.body.size();
    connect(request, &RetryingRequest::progress, this, [this, piece, whole, list, part, form, total](qint64 done, qint64) {
        if (whole) {
            emit progress(formShare(part, done, form), total);
        } else if (!list) {
            // The share is assigned, not added: when a chunk is sent again its count starts over,
            // and its bytes are not counted twice. The reported sum can therefore fall.
            m_chunkDone[piece] = formShare(part, done, form);
            emit progress(std::accumulate(m_chunkDone.begin(), m_chunkDone.end(), qint64(0)), total);
        }
    });
    connect(request, &RetryingRequest::finished, this,
            [this, piece](const HttpOutcome &outcome) { onSent(piece, outcome); });
    request->start();
}

void SeaweedFSTransmitter::stopAll()
{
    // The map is copied and emptied before the loop, so that nothing done while stopping changes
    // what is being walked through.
    const QMap<int, QPointer<RetryingRequest>> running = m_running;
    m_running.clear();
    for (const QPointer<RetryingRequest> &request : running) {
        if (request) {
            // cancel() emits finished at once; still connected, it would enter onSent for every
            // stopped piece and conclude with Cancelled in place of the real failure.
            request->disconnect(this);
            request->cancel();
            request->deleteLater();
        }
    }
}

void SeaweedFSTransmitter::onSent(int piece, const HttpOutcome &outcome)
{
    if (QPointer<RetryingRequest> request = m_running.take(piece))
        request->deleteLater();
    int failure = CloudFileSucceeded;
    switch (outcome.verdict) {
    case HttpVerdict::Ok: break;
    case HttpVerdict::Cancelled: failure = CloudFileCancelled; break;
    // The ids are not asked for a second time here, so a 401 ends the upload like any other
    // refusal.
    case HttpVerdict::Unauthorized:
    case HttpVerdict::Refused: failure = CloudFileStoreRefused; break;
    case HttpVerdict::Spent:
    case HttpVerdict::SinkFailed: failure = CloudFileRetriesSpent; break;
    }
    const bool whole = m_chunks.isEmpty();
    const bool list = !whole && piece == m_chunks.size();
    const QString name = list || whole ? m_fid : m_chunks.at(piece).fid;
    // The list is checked against the size of the whole file, not the length of its own JSON.
    const qint64 size = list || whole ? m_upload.data.size() : m_chunks.at(piece).size;
    if (failure == CloudFileSucceeded && !chunkAnswerMatches(outcome.answer, name, size))
        failure = CloudFileStoreRefused;
    if (failure != CloudFileSucceeded) {
        // The other chunks are of no use without this one, so they are stopped before the failure
        // is reported.
        stopAll();
        conclude(failure, failure == CloudFileStoreRefused && outcome.verdict == HttpVerdict::Ok
                              ? QStringLiteral("the chunk store's answer does not name what was sent")
                              : outcome.error);
        return;
    }
    if (whole || list) {
        conclude(CloudFileSucceeded, QString(), m_fid, QString::fromUtf8(outcome.answer));
        return;
    }
    // Sets the full size, whatever the last progress signal gave.
    m_chunkDone[piece] = size;
    ++m_stored;
    // Chunks may finish in any order, so the list waits for the count of stored ones and not for
    // the last piece number. With 5 chunks, the first to finish starts piece 4, the next three
    // start nothing, and the fifth sends piece 5, the list.
    if (m_stored == m_chunks.size())
        send(m_chunks.size());
    else if (m_next < m_chunks.size())
        send(m_next++);
}

}  // namespace cloudFile
