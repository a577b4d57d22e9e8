#pragma once

#include "xmpp/cloud/cloudfiletransmitter.h"
#include "xmpp/cloud/retryingrequest.h"

#include <QPointer>

namespace cloudFile {

// The bucket store: asks the session for an upload token scoped to the
// bucket, then posts the form "token", "key", "file". A 401 fetches one new
// token; the object's key is made here, fresh for every upload.
class QiniuCloudFileTransmitter : public CloudFileTransmitter
{
    Q_OBJECT

public:
    using CloudFileTransmitter::CloudFileTransmitter;

    void start(const PreparedUpload &upload) override;
    void cancel() override;

    // The policy the token is asked under: indented JSON naming the bucket.
    static QString policyText(const QString &bucketName);

private:
    void requestToken();
    void onToken(bool success, const QString &token, int code, const QString &text);
    void post(const QString &token);
    void onPosted(const HttpOutcome &outcome);

    PreparedUpload m_upload;
    QString m_objectKey;
    QPointer<RetryingRequest> m_request;
    bool m_renewedToken = false;
    bool m_cancelled = false;
};

}  // namespace cloudFile
