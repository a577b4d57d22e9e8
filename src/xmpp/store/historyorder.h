#pragma once

#include <QString>

namespace Xmpp {

// A chat's history in the order its chain keeps, as keys of the message
// database, so that the place of a message older than the newest one is a
// seek and not a walk along the chain. One entry per linked message:
// "historyorder:<length of the chat's name>:<chat>:", its time (the sign
// bit flipped) and number as 16 hex digits each, then ":<unique id>"; and
// the chat's mark, the same without the last colon, once every message of
// its chain has an entry (a chat of an older database has none until its
// entries are made in one write with the mark).
//
// Entries go where the link changes they follow go: into this thread's
// gathering batch scope, which this thread's seeks see before it commits,
// or out at once without one. Nothing else writes under the prefix: a
// message id cannot make a key of it, as every message entry starts with
// "message:".
namespace HistoryOrder {

QString entryKey(const QString &chat, qint64 time, quint64 seqNo, const QString &uniqueId);
// Every entry of a message at or before the time and number sorts below it.
QString boundAfter(const QString &chat, qint64 time, quint64 seqNo);
// The unique id an entry key of the chat names.
QString idOf(const QString &chat, const QString &key);
QString markKey(const QString &chat);

// The chat's greatest entry key below the bound, and its least one; empty
// when there is none.
QString entryBelow(const QString &chat, const QString &bound);
QString firstEntry(const QString &chat);
// Whether the key is held, written or pending.
bool holds(const QString &key);

void put(const QString &key);
void remove(const QString &key);

}  // namespace HistoryOrder

}  // namespace Xmpp
