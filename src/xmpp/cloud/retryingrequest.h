#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace cloudFile {

// One HTTP request to an object store and its further attempts.
struct HttpRequestPlan
{
    QUrl url;
    bool post = false;
    QByteArray contentType;
    QByteArray body;
    // Bounds each attempt as a whole (the caller's time-out); 0 for none.
    int timeoutMs = 0;
    // Attempts after the first one.
    int retries = 0;
    // A download hands each arriving piece here instead of keeping the
    // answer; false stops the transfer (the target cannot be written).
    // restart runs before every further attempt, which starts from byte 0.
    std::function<bool(const QByteArray &piece)> sink;
    std::function<void()> restart;
};

enum class HttpVerdict {
    Ok,
    // 401: the caller may fetch a new token and try again.
    Unauthorized,
    // A refusal no further attempt changes (other 4xx, a certificate error).
    Refused,
    // Every attempt ended in a cut, a stall, a time-out or a server error.
    Spent,
    Cancelled,
    SinkFailed,
};

struct HttpOutcome
{
    HttpVerdict verdict = HttpVerdict::Spent;
    int status = 0;
    // The answer's body when there is no sink.
    QByteArray answer;
    qint64 received = 0;
    int attempts = 0;
    // What went wrong last, for the log; never holds a token.
    QString error;
};

// Runs the request until an attempt succeeds, is refused for good or the
// retries are spent. An attempt ends when it moves no byte for the stall
// limit or outlasts the time-out; cuts, stalls, time-outs, 5xx, 408, 429
// and answers shorter than their announced length are tried again after a
// doubling wait. Certificates are verified (the settings' authorities
// trusted besides the system's) and only the settings' schemes are used.
// Reports on the thread of the network access object, which must outlive it.
class RetryingRequest : public QObject
{
    Q_OBJECT

public:
    RetryingRequest(QNetworkAccessManager *network, HttpRequestPlan plan, QObject *parent = nullptr);
    ~RetryingRequest() override;

    void start();
    // Stops it; finished reports Cancelled.
    void cancel();

signals:
    // Bytes sent (a post) or received (a get) by the attempt under way.
    void progress(qint64 done, qint64 total);
    // Exactly once.
    void finished(const cloudFile::HttpOutcome &outcome);

private:
    void attempt();
    void onReplyFinished();
    void onMoved();
    void abortAttempt(const QString &why);
    // Adds to the answer kept whole; false, with the error set, once it
    // would pass the most an answer may hold.
    bool keepAnswer(const QByteArray &piece);
    void retryOrGiveUp(const QString &why);
    void finish(HttpVerdict verdict);

    QNetworkAccessManager *m_network;
    HttpRequestPlan m_plan;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_stallTimer;
    QTimer *m_timeoutTimer;
    QTimer *m_retryTimer;
    HttpOutcome m_outcome;
    QString m_abortReason;
    bool m_sinkFailed = false;
    bool m_answerTooLong = false;
    bool m_done = false;
};

// The verdict on one finished attempt, by HTTP status (0 when none came)
// and whether the transport failed: Ok, a retry (returned as Spent),
// Unauthorized or Refused.
HttpVerdict attemptVerdict(int status, bool transportFailed, bool certificateFailed);

}  // namespace cloudFile

Q_DECLARE_METATYPE(cloudFile::HttpOutcome)
