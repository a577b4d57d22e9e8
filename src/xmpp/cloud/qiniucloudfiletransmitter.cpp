/*
 * Sends one prepared file to the bucket store as a single form post. Control runs through start,
 * requestToken, onToken, post and onPosted, and ends in conclude. m_upload and m_objectKey are set
 * in start and read by the later steps, so a post under a renewed token carries the same key as
 * the first. Neither m_cancelled nor m_renewedToken is set back, so an object serves one upload.
 */
#include "xmpp/cloud/qiniucloudfiletransmitter.h"

#include "xmpp/cloud/cloudstoresettings.h"
#include "xmpp/cloud/storeforms.h"
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace cloudFile {

namespace {

QString freshObjectKey(const QString &fileName)
{
    // Each 64-bit number is padded to 16 hex digits, so 0x2a gives 000000000000002a and the key
    // has 32 digits whatever was drawn.
    QString key = QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0')
        + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    // Only the last suffix is kept, and only if it is 1 to 10 ASCII letters or digits: Photo.JPG
    // adds .jpg, a.tar.gz adds .gz.
    const QString suffix = QFileInfo(fileName).suffix();
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    if (plainSuffix.match(suffix).hasMatch())
        key += '.' + suffix.toLower();
    return key;
}

}  // namespace

QString QiniuCloudFileTransmitter::policyText(const QString &bucketName)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("scope"), bucketName}}).toJson(QJsonDocument::Indented));
}

void QiniuCloudFileTransmitter::start(const PreparedUpload &upload)
{
    m_upload = upload;
    m_objectKey = freshObjectKey(upload.fileName);
    requestToken();
}

void QiniuCloudFileTransmitter::cancel()
{
    // Set first, so that a token arriving later is dropped in onToken instead of starting a post.
    m_cancelled = true;
    if (m_request)
        m_request->cancel();
    conclude(CloudFileCancelled, QString());
}

void QiniuCloudFileTransmitter::requestToken()
{
    Xmpp::XmppManager *session = Xmpp::XmppManager::instance();
    if (!session) {
        conclude(CloudFileTokenRefused, QStringLiteral("no session to ask for an upload token"));
        return;
    }
    // The session may answer after this object is gone; the guard then drops the token.
    QPointer<QiniuCloudFileTransmitter> self(this);
    session->requestUploadToken(m_upload.peer, policyText(storeSettings().bucketName), quint64(m_upload.data.size()),
                                [self](bool success, const QString &token, int code, const QString &text) {
                                    if (self)
                                        self->onToken(success, token, code, text);
                                });
}

void QiniuCloudFileTransmitter::onToken(bool success, const QString &token, int code, const QString &text)
{
    if (m_cancelled)
        return;
    if (!success || token.isEmpty()) {
        if (code == storeSettings().lackOfSpaceCode) {
            emit lackOfSpace(m_upload.peer, text);
            conclude(CloudFileLackOfSpace, text);
        } else {
            conclude(CloudFileTokenRefused, text);
        }
        return;
    }
    post(token);
}

void QiniuCloudFileTransmitter::post(const QString &token)
{
    HttpRequestPlan plan;
    plan.url = QUrl(storeSettings().bucketUploadUrl);
    plan.post = true;
    plan.body = multipartForm({{"token", token.toUtf8()}, {"key", m_objectKey.toUtf8()}}, "file",
                              m_upload.fileName.toUtf8(), m_upload.data, &plan.contentType);
    plan.timeoutMs = m_upload.timeoutMs;
    plan.retries = m_upload.retries;
    m_request = new RetryingRequest(network(), plan, this);
    // The request counts bytes of the whole form, fields and boundaries included, so formShare
    // gets both sizes and progress is given against the file's size.
    const qint64 part = m_upload.data.size();
    const qint64 form = plan.body.size();
    connect(m_request, &RetryingRequest::progress, this,
            [this, part, form](qint64 done, qint64) { emit progress(formShare(part, done, form), part); });
    connect(m_request, &RetryingRequest::finished, this, &QiniuCloudFileTransmitter::onPosted);
    m_request->start();
}

void QiniuCloudFileTransmitter::onPosted(const HttpOutcome &outcome)
{
    if (m_request)
        m_request->deleteLater();
    switch (outcome.verdict) {
    case HttpVerdict::Ok: {
        // A 2xx status is not enough: the answer must yield a key, and that key, not m_objectKey,
        // is handed on.
        const std::optional<QString> key = bucketAnswerKey(outcome.answer, m_objectKey);
        if (!key) {
            conclude(CloudFileStoreRefused, QStringLiteral("the bucket store's answer names no stored key"));
            return;
        }
        conclude(CloudFileSucceeded, QString(), *key, QString::fromUtf8(outcome.answer));
        return;
    }
    case HttpVerdict::Unauthorized:
        // The second post is a new RetryingRequest with its full number of retries. The flag keeps
        // a store that refuses every token from causing an endless loop.
        if (!m_renewedToken) {
            m_renewedToken = true;
            LOG_WARNING(QStringLiteral("bucket store refused the upload token of %1; asking for a new one")
                            .arg(m_upload.key.first));
            requestToken();
            return;
        }
        conclude(CloudFileTokenRefused, QStringLiteral("the bucket store refused a new token too"));
        return;
    case HttpVerdict::Refused:
        conclude(CloudFileStoreRefused, outcome.error);
        return;
    case HttpVerdict::Cancelled:
        conclude(CloudFileCancelled, QString());
        return;
    case HttpVerdict::Spent:
    case HttpVerdict::SinkFailed:
        conclude(CloudFileRetriesSpent, outcome.error);
        return;
    }
}

}  // namespace cloudFile
