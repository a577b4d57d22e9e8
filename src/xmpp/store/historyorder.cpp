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

// Times sort as unsigned numbers once the sign bit is flipped.
quint64 timeOrder(qint64 time) { return quint64(time) ^ (quint64(1) << 63); }

// Every link change makes a key: written digit by digit, not through a
// pattern, into a key reserved once.
void appendHex16(QString &key, quint64 value)
{
    static const char digits[] = "0123456789abcdef";
    QChar hex[16];
    for (int i = 15; i >= 0; --i, value >>= 4)
        hex[i] = QLatin1Char(digits[value & 0xf]);
    key.append(hex, 16);
}

// The chat's mark: the prefix, the chat's length and the chat, so that no
// chat's keys run into another's.
void appendMark(QString &key, const QString &chat)
{
    key.append(kPrefix).append(QString::number(chat.size())).append(QLatin1Char(':')).append(chat);
}

// The chat's mark, the time and the number; room is kept for the tail.
QString orderedHead(const QString &chat, qint64 time, quint64 seqNo, int tailSize)
{
    // A length has at most ten digits.
    QString key;
    key.reserve(kPrefix.size() + 10 + 1 + chat.size() + 1 + 32 + tailSize);
    appendMark(key, chat);
    key.append(QLatin1Char(':'));
    appendHex16(key, timeOrder(time));
    appendHex16(key, seqNo);
    return key;
}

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
    return orderedHead(chat, time, seqNo, 1 + uniqueId.size()).append(QLatin1Char(':')).append(uniqueId);
}

// ';' follows ':', so every entry of the same time and number sorts below.
QString boundAfter(const QString &chat, qint64 time, quint64 seqNo)
{
    return orderedHead(chat, time, seqNo, 1).append(QLatin1Char(';'));
}

QString idOf(const QString &chat, const QString &key) { return key.mid(chatPrefix(chat).size() + 33); }

QString markKey(const QString &chat)
{
    QString key;
    key.reserve(kPrefix.size() + 10 + 1 + chat.size());
    appendMark(key, chat);
    return key;
}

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
