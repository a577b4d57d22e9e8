/*
 * Drives one HTTP request through repeated attempts to a single final outcome. attempt sends the
 * request and arms the stall and time-out timers; onReplyFinished collects what is left of the
 * reply and lets attemptVerdict choose between finish and retryOrGiveUp, whose timer leads back to
 * attempt. Timers and a failing sink end an attempt by aborting the reply, so these cases also
 * pass through onReplyFinished. m_outcome gathers the results along the way, and m_done makes
 * finish take effect once.
 */
#include "xmpp/cloud/retryingrequest.h"

#include "xmpp/cloud/cloudstoresettings.h"

#include "core/logs.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace cloudFile {

namespace {

constexpr int kLongestRetryDelayMs = 30000;
// An answer kept whole is a store's short JSON or an error's text; one that
// runs past this is no store's answer, and is not taken in further.
constexpr int kMostAnswerBytes = 1 << 20;

QSslConfiguration storeTls()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // setCaCertificates replaces the whole list, so the default authorities are read first and the
    // settings' own are added to them.
    QList<QSslCertificate> authorities = tls.caCertificates();
    authorities += storeSettings().caCertificates;
    tls.setCaCertificates(authorities);
    return tls;
}

bool certificateError(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::SslHandshakeFailedError;
}

}  // namespace

// The order of the tests matters. A failed handshake brings no status and would otherwise count as
// a cut worth retrying. Qt also reports 4xx and 5xx as reply errors, so transportFailed is looked
// at only for 2xx: 200 with a cut gives Spent, 404 gives Refused, 503 gives Spent. A 302 is
// Refused as well, since redirects are not followed.
HttpVerdict attemptVerdict(int status, bool transportFailed, bool certificateFailed)
{
    if (certificateFailed)
        return HttpVerdict::Refused;
    if (status == 401)
        return HttpVerdict::Unauthorized;
    if (status == 408 || status == 429 || status >= 500)
        return HttpVerdict::Spent;
    if (status >= 200 && status < 300)
        return transportFailed ? HttpVerdict::Spent : HttpVerdict::Ok;
    if (status > 0)
        return HttpVerdict::Refused;
    return HttpVerdict::Spent;
}

RetryingRequest::RetryingRequest(QNetworkAccessManager *network, HttpRequestPlan plan, QObject *parent)
    : QObject(parent), m_network(network), m_plan(std::move(plan)), m_stallTimer(new QTimer(this)),
      m_timeoutTimer(new QTimer(this)), m_retryTimer(new QTimer(this))
{
    // Needed for the outcome to travel through queued connections.
    qRegisterMetaType<cloudFile::HttpOutcome>();
    for (QTimer *timer : {m_stallTimer, m_timeoutTimer, m_retryTimer})
        timer->setSingleShot(true);
    connect(m_stallTimer, &QTimer::timeout, this, [this] { abortAttempt(QStringLiteral("stalled")); });
    connect(m_timeoutTimer, &QTimer::timeout, this, [this] { abortAttempt(QStringLiteral("timed out")); });
    connect(m_retryTimer, &QTimer::timeout, this, &RetryingRequest::attempt);
}

RetryingRequest::~RetryingRequest()
{
    // abort() emits finished at once; without the disconnect it would call onReplyFinished on an
    // object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void RetryingRequest::start()
{
    if (!isAllowedScheme(m_plan.url)) {
        m_outcome.error = QStringLiteral("scheme %1 not allowed").arg(m_plan.url.scheme());
        // Reported from the event loop, so that finished never fires inside start().
        QTimer::singleShot(0, this, [this] { finish(HttpVerdict::Refused); });
        return;
    }
    attempt();
}

void RetryingRequest::cancel()
{
    if (m_done)
        return;
    // Between two attempts there is no reply, only this timer, and it would start the next
    // attempt.
    m_retryTimer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    finish(HttpVerdict::Cancelled);
}

void RetryingRequest::attempt()
{
    if (m_done)
        return;
    ++m_outcome.attempts;
    // Only the counts and texts of one attempt are cleared. m_sinkFailed and m_answerTooLong stay,
    // since either one ends the request without a further attempt.
    m_outcome.received = 0;
    m_outcome.answer.clear();
    m_abortReason.clear();
    if (m_outcome.attempts > 1 && m_plan.restart)
        m_plan.restart();
    QNetworkRequest request(m_plan.url);
    request.setSslConfiguration(storeTls());
    // A redirect could lead to an address whose scheme start() never checked, so it comes back as
    // a plain 3xx answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_plan.post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, m_plan.contentType);
        m_reply = m_network->post(request, m_plan.body);
    } else {
        m_reply = m_network->get(request);
    }
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, &RetryingRequest::onReplyFinished);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 done, qint64 total) {
        onMoved();
        if (m_plan.post)
            emit progress(done, total);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) {
        onMoved();
        if (!m_plan.post)
            emit progress(done, total);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        onMoved();
        const QByteArray piece = reply->readAll();
        m_outcome.received += piece.size();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body of an error answer must not end up in the target file, so outside 2xx it is
        // kept as the answer even when there is a sink.
        if (m_plan.sink && status >= 200 && status < 300) {
            if (!m_sinkFailed && !m_plan.sink(piece)) {
                // Set before the abort, because onReplyFinished runs inside abort() and reads the
                // flag there.
                m_sinkFailed = true;
                abortAttempt(QStringLiteral("the target cannot be written"));
            }
        } else if (!keepAnswer(piece)) {
            abortAttempt(m_outcome.error);
        }
    });
    // Any movement restarts this timer through onMoved, while the time-out timer runs on. At least
    // 1 ms is used, as a limit of 0 would fire at once.
    m_stallTimer->start(qMax(1, storeSettings().stallLimitMs));
    if (m_plan.timeoutMs > 0)
        m_timeoutTimer->start(m_plan.timeoutMs);
}

void RetryingRequest::onMoved()
{
    m_stallTimer->start(qMax(1, storeSettings().stallLimitMs));
}

void RetryingRequest::abortAttempt(const QString &why)
{
    if (!m_reply)
        return;
    // Stored before the abort for onReplyFinished, which takes a non-empty reason as the sign that
    // the attempt was ended from here.
    m_abortReason = why;
    m_reply->abort();
}

void RetryingRequest::onReplyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || sender() != reply)
        return;
    // Cleared before anything else, so that a later abortAttempt or cancel finds no reply to act
    // on.
    m_reply = nullptr;
    m_stallTimer->stop();
    m_timeoutTimer->stop();
    const QByteArray rest = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    reply->deleteLater();
    m_outcome.status = status;
    if (!rest.isEmpty()) {
        m_outcome.received += rest.size();
        if (m_plan.sink && status >= 200 && status < 300) {
            if (!m_sinkFailed && !m_plan.sink(rest))
                m_sinkFailed = true;
        } else {
            keepAnswer(rest);
        }
    }
    if (m_sinkFailed) {
        finish(HttpVerdict::SinkFailed);
        return;
    }
    // keepAnswer has already set the error. Another attempt is not made, and the part collected so
    // far is dropped.
    if (m_answerTooLong) {
        m_outcome.answer.clear();
        finish(HttpVerdict::Refused);
        return;
    }
    const bool aborted = !m_abortReason.isEmpty();
    // With 1000 bytes announced and 640 received, a 200 becomes Spent and the error reads "640 of
    // 1000 bytes arrived".
    const bool shortBody = announced.isValid() && announced.toLongLong() != m_outcome.received;
    // A 2xx answer that ends in a transport error was cut: without an
    // announced length that error is all that tells it from the whole body.
    const bool transportFailed = aborted || shortBody || error != QNetworkReply::NoError;
    if (aborted)
        m_outcome.error = m_abortReason;
    else if (shortBody)
        m_outcome.error = QStringLiteral("%1 of %2 bytes arrived").arg(m_outcome.received).arg(announced.toLongLong());
    else
        m_outcome.error = status ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
    // An aborted attempt passes status 0, so a stall in the middle of a 200 or even a 404 is tried
    // again rather than judged by its status.
    const HttpVerdict verdict = attemptVerdict(aborted ? 0 : status, transportFailed, certificateError(error));
    if (verdict == HttpVerdict::Spent)
        retryOrGiveUp(m_outcome.error);
    else
        finish(verdict);
}

bool RetryingRequest::keepAnswer(const QByteArray &piece)
{
    if (m_answerTooLong)
        return false;
    // The room left is compared, so the limit itself is still allowed: with 1048000 bytes held, a
    // piece of 576 fits and one of 577 does not.
    if (piece.size() > kMostAnswerBytes - m_outcome.answer.size()) {
        m_answerTooLong = true;
        m_outcome.error = QStringLiteral("the answer is longer than %1 bytes").arg(kMostAnswerBytes);
        return false;
    }
    m_outcome.answer += piece;
    return true;
}

void RetryingRequest::retryOrGiveUp(const QString &why)
{
    // attempts counts the first one too: with retries at 2, attempts 1 and 2 are followed by
    // another and the third gives up.
    if (m_outcome.attempts > m_plan.retries) {
        finish(HttpVerdict::Spent);
        return;
    }
    // The wait doubles with each attempt: a first delay of 500 ms gives 500, 1000, 2000 and so on,
    // and the seventh, 32000, is cut to 30000. Limiting the shift to 16 keeps the 64-bit product
    // from overflowing however many retries are asked for.
    const int shift = qMin(m_outcome.attempts - 1, 16);
    const int delay = int(qMin<qint64>(qint64(qMax(0, storeSettings().firstRetryDelayMs)) << shift,
                                       kLongestRetryDelayMs));
    LOG_WARNING(QStringLiteral("cloud transfer attempt %1 to %2 failed (%3); again in %4 ms")
                    .arg(m_outcome.attempts)
                    // The path names the file, whose id is the store's secret.
                    .arg(m_plan.url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString())
                    .arg(why)
                    .arg(delay));
    m_retryTimer->start(delay);
}

void RetryingRequest::finish(HttpVerdict verdict)
{
    if (m_done)
        return;
    // Set before the signal, so that a receiver calling cancel() from its slot does not cause a
    // second report.
    m_done = true;
    m_stallTimer->stop();
    m_timeoutTimer->stop();
    m_retryTimer->stop();
    m_outcome.verdict = verdict;
    emit finished(m_outcome);
}

}  // namespace cloudFile
