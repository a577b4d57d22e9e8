#include "xmpp/e2e/e2ereceivewindow.h"

#include <algorithm>

bool E2EReceiveWindow::isFresh(int ratchetCount, const QByteArray &messageMF) const
{
    if (ratchetCount < 0 || ratchetCount <= floor())
        return false;
    const auto it = m_seen.constFind(ratchetCount);
    return it == m_seen.constEnd() || (it->size() < kMaterialsPerStep && !it->contains(messageMF));
}

bool E2EReceiveWindow::mark(int ratchetCount, const QByteArray &messageMF)
{
    if (!isFresh(ratchetCount, messageMF))
        return false;
    m_seen[ratchetCount].append(messageMF);
    m_newest = std::max(m_newest, ratchetCount);
    while (!m_seen.isEmpty() && m_seen.firstKey() <= floor())
        m_seen.erase(m_seen.begin());
    return true;
}

// The stored form keeps the fields of the windows that groups once shared
// (a flag and a second floor), written as a chain of one sender.
QDataStream &operator<<(QDataStream &out, const E2EReceiveWindow &window)
{
    return out << false << qint32(window.m_newest) << qint32(-1) << window.m_seen;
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
    window.m_newest = newest;
    window.m_seen = seen;
    return in;
}
