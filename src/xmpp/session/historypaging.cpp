/*
 * Works out which message numbers to request next, purely from its arguments and without any
 * state. An empty optional means there is nothing to ask for. Lengths count seqNo itself, upwards
 * when positive and downwards when negative.
 */
#include "xmpp/session/historypaging.h"

#include <QStringList>

#include <algorithm>

namespace Xmpp {

std::optional<HistoryStretch> gapFillStretch(quint64 held, quint64 received)
{
    if (received <= held || received - held <= 1)
        return std::nullopt;
    // Counts the held message too: held 10 and received 15 give {10, 5}, numbers 10 to 14. Held 10
    // and received 5000 give {4999, -1000}, numbers 4999 down to 4000.
    const quint64 missing = received - held;
    if (missing <= kCatchUpLimit)
        return HistoryStretch{held, qint64(missing)};
    return HistoryStretch{received - 1, -qint64(kCatchUpLimit)};
}

std::optional<HistoryStretch> newSessionStretch(quint64 last, quint64 first)
{
    if (last == 0)
        return std::nullopt;
    // With last 7 and first 8 the server keeps no message of the session, so the length is 0.
    return HistoryStretch{last, last + 1 == first ? 0 : -1};
}

std::optional<HistoryStretch> catchUpStretch(quint64 held, quint64 last, quint64 first)
{
    if (held == 0)
        return newSessionStretch(last, first);
    if (last <= held)
        return std::nullopt;
    // Held 10 and last 15 give {15, -5}, numbers 15 down to 11.
    return HistoryStretch{last, -qint64(std::min(last - held, kCatchUpLimit))};
}

std::optional<HistoryStretch> continuedStretch(const HistoryStretch &asked, quint64 newestReceived)
{
    if (asked.length <= 0 || newestReceived == 0 || newestReceived < asked.seqNo)
        return std::nullopt;
    // The last number asked for: {10, 5} ends at 14, so an answer that stopped at 12 leaves {13,
    // 2}.
    const quint64 end = asked.seqNo + quint64(asked.length) - 1;
    if (newestReceived >= end)
        return std::nullopt;
    return HistoryStretch{newestReceived + 1, qint64(end - newestReceived)};
}

std::optional<HistoryStretch> olderPageStretch(bool connected, quint64 oldestShown, quint64 first, quint64 heldBelow,
                                               bool pagePending, quint64 count)
{
    // The lowest number worth fetching. With oldestShown 50, first 1 and heldBelow 40 it is 41,
    // and the page is {49, -9}, numbers 49 down to 41.
    const quint64 floor = std::max(first, heldBelow + 1);
    if (!connected || pagePending || oldestShown <= 1 || oldestShown <= floor)
        return std::nullopt;
    const quint64 length = std::min(count, oldestShown - floor);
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
