#include "xmpp/e2e/smkeysstore.h"

#include <QDataStream>
#include <QIODevice>
#include <QMutexLocker>

// The stored forms of the key store's bookkeeping. A whole state holds every
// window; a core names its windows, which are stored beside it one by one.
namespace {

constexpr quint32 kStateMagic = 0x74766b73;
constexpr quint8 kWholeStateVersion = 1;
constexpr quint8 kCoreVersion = 2;

template <typename T>
bool readWhole(const QByteArray &bytes, T *value)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in >> *value;
    return in.status() == QDataStream::Ok && in.atEnd();
}

template <typename... Values>
QByteArray written(const Values &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    (out << ... << values);
    return bytes;
}

}  // namespace

QByteArray SMKeysStore::saveState() const
{
    QMutexLocker lock(&m_mutex);
    return saveStateLocked();
}

bool SMKeysStore::isWholeState(const QByteArray &state)
{
    QDataStream in(state);
    quint32 magic = 0;
    quint8 version = 0;
    in >> magic >> version;
    return magic == kStateMagic && version == kWholeStateVersion;
}

QByteArray SMKeysStore::saveStateLocked() const
{
    return written(kStateMagic, kWholeStateVersion, m_sendCounts, m_windows, identitiesLocked());
}

QByteArray SMKeysStore::saveCoreLocked() const
{
    return written(kStateMagic, kCoreVersion, m_sendCounts, QStringList(m_windows.keys()), identitiesLocked());
}

SMKeysStore::StateChange SMKeysStore::stateParts() const
{
    QMutexLocker lock(&m_mutex);
    StateChange parts{saveCoreLocked(), {}};
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
        parts.windows.insert(it.key(), written(it.value()));
    return parts;
}

bool SMKeysStore::restoreState(const QByteArray &state, const WindowReader &windowOf)
{
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 magic = 0;
    quint8 version = 0;
    QHash<QString, int> sendCounts;
    QHash<QString, E2EReceiveWindow> windows;
    QHash<QString, QByteArray> identities;
    in >> magic >> version;
    if (magic != kStateMagic || (version != kWholeStateVersion && version != kCoreVersion))
        return false;
    if (version == kWholeStateVersion) {
        in >> sendCounts >> windows >> identities;
    } else {
        QStringList windowIds;
        in >> sendCounts >> windowIds >> identities;
        if (!windowOf && !windowIds.isEmpty())
            return false;
        for (const QString &id : qAsConst(windowIds)) {
            E2EReceiveWindow window;
            if (!readWhole(windowOf(id), &window))
                return false;
            windows.insert(id, window);
        }
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    restoreParts(sendCounts, windows, identities);
    return true;
}

void SMKeysStore::persist(const QStringList &windows, bool withCore) const
{
    if (!m_sink)
        return;
    StateChange change{withCore ? saveCoreLocked() : QByteArray(), {}};
    for (const QString &id : windows) {
        const auto window = m_windows.constFind(id);
        change.windows.insert(id, window == m_windows.cend() ? QByteArray() : written(*window));
    }
    m_sink(change);
}
