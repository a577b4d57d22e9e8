/*
 * Checks a typed passcode against the server's digest, one request at a time. requestKeyData makes
 * a request pending, and either the reply with its id or the timer ends it through finish. The id
 * and the typed text are copied before finish wipes them, and the signals go out afterwards, so a
 * slot may start a new request at once.
 */
#include "xmpp/e2e/leancloud.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "crypto/sm3.h"
#include "core/logs.h"

#include <QCryptographicHash>

namespace Xmpp {

void LeanCloud::ensureCreated() { instance(); }

LeanCloud *LeanCloud::instance()
{
    static LeanCloud checker;
    return &checker;
}

LeanCloud::LeanCloud(QObject *parent) : QObject(parent)
{
    m_answerTimeout.setSingleShot(true);
    m_answerTimeout.setInterval(kAnswerTimeoutMs);
    connect(&m_answerTimeout, &QTimer::timeout, this, [this] {
        const QString id = m_pendingId;
        LOG_ERROR(QStringLiteral("onVskeyOperateReceived no answer for %1").arg(id));
        finish();
        emit authFailed(id, 1);
    });
}

void LeanCloud::setRequestSender(RequestSender sender) { m_sender = std::move(sender); }

QString LeanCloud::requestKeyData(const QString &bareJid, const QString &passcode)
{
    // The same question 400 ms later gets the pending id and sends nothing. From 1000 ms on, or
    // with another passcode, a new request takes its place and a late reply to the old id is
    // ignored.
    if (!m_pendingId.isEmpty() && m_jid == bareJid && m_passcode == passcode
        && m_askedAt.isValid() && m_askedAt.elapsed() < kRepeatWindowMs)
        return m_pendingId;
    m_jid = bareJid;
    m_passcode = passcode;
    m_pendingId = m_sender ? m_sender(bareJid) : QString();
    if (m_pendingId.isEmpty()) {
        LOG_ERROR(QStringLiteral("requestKeyData not sent"));
        finish();
        emit authFailed(QString(), 1);
        return QString();
    }
    m_askedAt.start();
    m_answerTimeout.start();
    return m_pendingId;
}

void LeanCloud::onVskeyOperateReceived(int result, const QString &requestId, int kind,
                                       const QString &response)
{
    // The first test matters when nothing is pending: an empty request id would otherwise equal
    // the empty pending one.
    if (m_pendingId.isEmpty() || requestId != m_pendingId) {
        LOG_INFO(QStringLiteral("onVskeyOperateReceived other request %1 -> %2").arg(m_pendingId, requestId));
        return;
    }
    const QString id = m_pendingId;
    const QString typed = m_passcode;
    finish();
    if (kind != kQueryKind)
        return;
    OfVskeyDataResponse reply;
    const Protobuf::ParseStatus status = Protobuf::parseFromBase64(response.toLatin1(), &reply);
    const char *failure = nullptr;
    // An answer that broke off may have lost the passcode behind a whole
    // head: that is no answer, not a wrong passcode.
    if (!Protobuf::isWholeMessage(status) || !reply.has_result())
        failure = "onVskeyOperateReceived failed has no result";
    else if (reply.result().return_code() != 0)
        failure = "onVskeyOperateReceived failed return code != 0";
    else if (!reply.has_vskeydata())
        failure = "onVskeyOperateReceived failed has no vskeydata";
    if (failure || result != 0) {
        if (failure)
            LOG_ERROR(QString::fromLatin1(failure));
        emit authFailed(id, 1);
        return;
    }
    // The reply must hold the MD5 as lower-case hex, since that is what toHex gives and the
    // comparison is byte for byte. The text is hashed in the local 8-bit encoding.
    const QByteArray digest =
        QCryptographicHash::hash(typed.toLocal8Bit(), QCryptographicHash::Md5).toHex();
    const QByteArray expected = QByteArray::fromStdString(reply.vskeydata().passcode());
    if (constantTimeEquals(digest, expected))
        emit authSucceed(id);
    else
        emit authFailed(id, 0);
}

void LeanCloud::finish()
{
    m_answerTimeout.stop();
    m_pendingId.clear();
    m_passcode.clear();
    m_jid.clear();
}

}  // namespace Xmpp
