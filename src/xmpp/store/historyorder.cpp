#include "xmpp/store/historyorder.h"

#include "storage/localdatabase.h"
#include "xmpp/model/persistentbatch.h"

#include <map>
#include <string>

namespace Xmpp::HistoryOrder {

namespace {

const QString kPrefix = QStringLiteral("historyorder:");

// This thread's entries that its gathering batch scope has yet to commit,
// by UTF-8 key (the database's order): true for a put, false for a removal.
thread_local std::map<std::string, bool> pending;

QString hex16(quint64 value) { return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')); }

// Times sort as unsigned numbers once the sign bit is flipped.
quint64 timeOrder(qint64 time) { return quint64(time) ^ (quint64(1) << 63); }

QString chatPrefix(const QString &chat) { return markKey(chat) + QLatin1Char(':'); }

bool startsWith(const std::string &key, const std::string &prefix) { return key.compare(0, prefix.size(), prefix) == 0; }

// True when this thread's batch removes the key.
bool pendingRemoval(const QString &key)
{
    const auto found = pending.find(key.toStdString());
    return found != pending.end() && !found->second;
}

void note(const QString &key, bool present)
{
    if (!PersistentBatchScope::gathering())
        return;
    pending[key.toStdString()] = present;
    PersistentBatchScope::atCommit(&pending, [] { pending.clear(); });
}

// The greater of two keys in the database's byte order; either may be empty.
QString greater(const QString &stored, const std::string &gathered)
{
    if (gathered.empty() || (!stored.isEmpty() && stored.toStdString() > gathered))
        return stored;
    return QString::fromStdString(gathered);
}

QString lesser(const QString &stored, const std::string &gathered)
{
    if (gathered.empty() || (!stored.isEmpty() && stored.toStdString() < gathered))
        return stored;
    return QString::fromStdString(gathered);
}

}  // namespace

QString entryKey(const QString &chat, qint64 time, quint64 seqNo, const QString &uniqueId)
{
    return chatPrefix(chat) + hex16(timeOrder(time)) + hex16(seqNo) + QLatin1Char(':') + uniqueId;
}

// ';' follows ':', so every entry of the same time and number sorts below.
QString boundAfter(const QString &chat, qint64 time, quint64 seqNo)
{
    return chatPrefix(chat) + hex16(timeOrder(time)) + hex16(seqNo) + QLatin1Char(';');
}

QString idOf(const QString &chat, const QString &key) { return key.mid(chatPrefix(chat).size() + 33); }

QString markKey(const QString &chat) { return kPrefix + QString::number(chat.size()) + QLatin1Char(':') + chat; }

QString entryBelow(const QString &chat, const QString &bound)
{
    const QString prefix = chatPrefix(chat);
    QString stored = Local::messageDbKeyNear(prefix, bound, true);
    while (!stored.isEmpty() && pendingRemoval(stored))
        stored = Local::messageDbKeyNear(prefix, stored, true);
    const std::string start = prefix.toStdString();
    std::string gathered;
    for (auto it = pending.lower_bound(bound.toStdString()); it != pending.begin();) {
        --it;
        if (!startsWith(it->first, start))
            break;
        if (it->second) {
            gathered = it->first;
            break;
        }
    }
    return greater(stored, gathered);
}

QString firstEntry(const QString &chat)
{
    const QString prefix = chatPrefix(chat);
    QString stored = Local::messageDbKeyNear(prefix, prefix, false);
    // The least key after a removed one is the least from it and a zero on.
    while (!stored.isEmpty() && pendingRemoval(stored))
        stored = Local::messageDbKeyNear(prefix, stored + QChar(0), false);
    const std::string start = prefix.toStdString();
    std::string gathered;
    for (auto it = pending.lower_bound(start); it != pending.end() && startsWith(it->first, start); ++it) {
        if (it->second) {
            gathered = it->first;
            break;
        }
    }
    return lesser(stored, gathered);
}

bool holds(const QString &key)
{
    const auto found = pending.find(key.toStdString());
    if (found != pending.end())
        return found->second;
    return Local::messageDbGet(key, true).isValid();
}

void put(const QString &key)
{
    note(key, true);
    PersistentBatchScope::put(StoreDatabase::Message, key, true);
}

void remove(const QString &key)
{
    note(key, false);
    PersistentBatchScope::remove(StoreDatabase::Message, key);
}

}  // namespace Xmpp::HistoryOrder
