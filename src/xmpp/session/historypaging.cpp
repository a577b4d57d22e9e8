#include "xmpp/session/historypaging.h"

#include <QStringList>

#include <algorithm>

namespace Xmpp {

CatchUp gapFillStretch(quint64 held, quint64 received)
{
    CatchUp gap;
    if (received <= held || received - held <= 1)
        return gap;
    const quint64 missing = received - held;
    if (missing <= kCatchUpLimit)
        gap.stretch = HistoryStretch{held, qint64(missing)};
    else
        gap.discardHeld = true;
    return gap;
}

std::optional<HistoryStretch> newSessionStretch(quint64 last, quint64 first)
{
    if (last == 0)
        return std::nullopt;
    return HistoryStretch{last, last + 1 == first ? 0 : -1};
}

CatchUp catchUpStretch(quint64 held, quint64 last, quint64 first)
{
    CatchUp catchUp;
    if (held == 0) {
        catchUp.stretch = newSessionStretch(last, first);
        return catchUp;
    }
    if (last <= held)
        return catchUp;
    const quint64 missing = last - held;
    if (missing <= kCatchUpLimit) {
        catchUp.stretch = HistoryStretch{last, -qint64(missing)};
        return catchUp;
    }
    catchUp.discardHeld = true;
    catchUp.stretch = newSessionStretch(last, first);
    return catchUp;
}

std::optional<HistoryStretch> olderPageStretch(bool connected, quint64 oldestShown, quint64 first, bool pagePending,
                                               quint64 count)
{
    if (!connected || pagePending || oldestShown <= 1 || oldestShown <= first)
        return std::nullopt;
    const quint64 length = std::min(count, oldestShown - first);
    return HistoryStretch{oldestShown - 1, -qint64(length)};
}

QString sessionIdOf(const QString &owner, const QString &peer) { return owner + QLatin1Char('_') + peer; }

QString peerOfSessionId(const QString &sessionId)
{
    const QStringList parts = sessionId.split(QLatin1Char('_'));
    if (parts.size() == 2)
        return parts.at(1);
    if (parts.size() == 3)
        return parts.at(1) + QLatin1Char('_') + parts.at(2);
    return QString();
}

}  // namespace Xmpp
