#include "core/logs.h"
#include "xmpp/codec/usercodecs.h"
#include "xmpp/e2e/leancloud.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/xmppmanager.h"

// The security-key data the server keeps for the account, asked for by the
// security-key checker.

namespace Xmpp {

namespace {

constexpr int keyDataTimeoutSeconds = 30;
constexpr int keyDataRetries = 3;

}  // namespace

QString XmppManager::operateVskeyData(const QString &bareJid)
{
    if (connectState() != Connected || currentUsername().isEmpty())
        return QString();
    auto *iq = new operateVskeyIq(operateVskeyIq::Query);
    iq->setTo(serverDomain());
    iq->setRequestText(QString::fromLatin1(buildOfVskeyDataRequestForQR(bareJid)));
    return sendRequest(iq, keyDataTimeoutSeconds, keyDataRetries, &XmppManager::onVskeyOperateResult);
}

void XmppManager::onVskeyOperateResult(Xmpp::XmppResult result, KXmppStanza *iq)
{
    const auto *request = dynamic_cast<operateVskeyIq *>(iq);
    if (result != XmppResultSuccess || !request) {
        LOG_WARNING(request ? QStringLiteral("vskey Operate Result failed")
                            : QStringLiteral("vskey Operate Result failed, no iq"));
        // The checker fails at once instead of waiting out its whole budget.
        if (iq)
            emit vskeyOperateReceived(result == XmppResultSuccess ? XmppResultError : result, iq->id(),
                                      operateVskeyIq::Query, QString());
        return;
    }
    emit vskeyOperateReceived(XmppResultSuccess, request->id(), request->kind(), request->resultText());
}

void XmppManager::connectKeyDataChecker()
{
    LeanCloud *checker = LeanCloud::instance();
    // Only an address at the account's own server is asked for, as the bare
    // JID the server keeps the data under.
    checker->setRequestSender([this](const QString &jid) {
        return userAtServer(jid).isEmpty() ? QString() : operateVskeyData(bareJid(jid));
    });
    connect(this, &XmppManager::vskeyOperateReceived, checker,
            [checker](Xmpp::XmppResult result, const QString &id, int kind, const QString &response) {
                checker->onVskeyOperateReceived(result, id, kind, response);
            });
}

}  // namespace Xmpp
