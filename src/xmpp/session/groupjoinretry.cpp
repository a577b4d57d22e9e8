#include "xmpp/session/groupjoinretry.h"

namespace Xmpp {

int groupJoinRetryDelay(const GroupJoinRetry &retry, int resend)
{
    if (resend < 1 || resend > retry.resends)
        return -1;
    qint64 delay = retry.firstDelayMs;
    for (int i = 1; i < resend && delay < retry.longestDelayMs; ++i)
        delay *= 2;
    return int(qMin<qint64>(delay, retry.longestDelayMs));
}

bool isPermanentRefusal(const KXmppStanza::Error &error)
{
    if (error.type() == KXmppStanza::Error::Wait)
        return false;
    switch (error.condition()) {
    case KXmppStanza::Error::InternalServerError:
    case KXmppStanza::Error::RemoteServerTimeout:
    case KXmppStanza::Error::ResourceConstraint:
    case KXmppStanza::Error::RecipientUnavailable:
    case KXmppStanza::Error::UndefinedCondition:
    case KXmppStanza::Error::NoCondition:
        return false;
    default:
        return true;
    }
}

}  // namespace Xmpp
