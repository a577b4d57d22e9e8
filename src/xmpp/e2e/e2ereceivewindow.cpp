#include "xmpp/e2e/e2ereceivewindow.h"

#include <algorithm>

int E2EReceiveWindow::floor() const
{
    return m_shared ? m_droppedUpTo : std::max(m_droppedUpTo, m_newest - kRatchetWindow);
}

bool E2EReceiveWindow::isFresh(int ratchetCount, const QByteArray &messageMF) const
{
    if (ratchetCount < 0 || ratchetCount <= floor())
        return false;
    const auto it = m_seen.constFind(ratchetCount);
    return it == m_seen.constEnd() || !it->contains(messageMF);
}

bool E2EReceiveWindow::mark(int ratchetCount, const QByteArray &messageMF)
{
    if (!isFresh(ratchetCount, messageMF))
        return false;
    m_seen[ratchetCount].append(messageMF);
    ++m_entries;
    m_newest = std::max(m_newest, ratchetCount);
    dropOldSteps();
    return true;
}

void E2EReceiveWindow::dropOldSteps()
{
    while (!m_seen.isEmpty()
           && (m_seen.firstKey() <= floor() || (m_shared && m_entries > kSharedChainEntries))) {
        if (m_shared)
            m_droppedUpTo = std::max(m_droppedUpTo, m_seen.firstKey());
        m_entries -= m_seen.first().size();
        m_seen.erase(m_seen.begin());
    }
}

QDataStream &operator<<(QDataStream &out, const E2EReceiveWindow &window)
{
    return out << window.m_shared << qint32(window.m_newest) << qint32(window.m_droppedUpTo)
               << window.m_seen;
}

QDataStream &operator>>(QDataStream &in, E2EReceiveWindow &window)
{
    bool shared = false;
    qint32 newest = -1;
    qint32 droppedUpTo = -1;
    QMap<int, QVector<QByteArray>> seen;
    in >> shared >> newest >> droppedUpTo >> seen;
    if (in.status() != QDataStream::Ok)
        return in;
    window.m_shared = shared;
    window.m_newest = newest;
    window.m_droppedUpTo = droppedUpTo;
    window.m_seen = seen;
    window.m_entries = 0;
    for (const QVector<QByteArray> &materials : qAsConst(seen))
        window.m_entries += materials.size();
    return in;
}
