/*
 * Keeps the deciphered fields of secure stanzas in one process-wide cache, so that each key is
 * worked on by one thread at a time. A find() that returns false has claimed the key for its
 * caller, and keep() or forgo() gives the claim back and wakes the waiting threads. One mutex
 * guards both the cache and the set of claimed keys.
 */
#include "xmpp/model/decipheredstanzas.h"

#include "crypto/sha256.h"
#include "xmpp/e2e/e2eencoding.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QWaitCondition>

namespace Xmpp {
namespace DecipheredStanzas {

namespace {

// Enough for the stanzas of a catch-up to meet their pulled copies.
constexpr int kKeptBytes = 8 * 1024 * 1024;

struct Kept
{
    QMutex lock;
    QCache<QByteArray, DecipheredFields> fields{kKeptBytes};
    // Keys being deciphered, and the wake of those waiting for one.
    QSet<QByteArray> deciphering;
    QWaitCondition settled;
};

Kept &kept()
{
    static Kept instance;
    return instance;
}

int costOf(const DecipheredFields &fields)
{
    const int size = fields.body.size() + fields.refBody.size() + fields.refOriginalMsgHead.size()
                     + fields.encryptHead.size();
    // QString holds two bytes per character, and 64 is a flat charge per entry: 100 characters in
    // all cost 264.
    return 2 * size + 64;
}

}  // namespace

QByteArray keyOf(const QList<QByteArray> &parts)
{
    int size = 0;
    for (const QByteArray &part : parts)
        size += 4 + part.size();
    QByteArray joined;
    joined.reserve(size);
    // The length before each part keeps the borders apart: "ab","c" and "a","bc" would otherwise
    // join to the same bytes and share a key.
    for (const QByteArray &part : parts)
        joined += lengthPrefixed(part);
    return sha256Hash(joined);
}

bool find(const QByteArray &key, DecipheredFields *fields)
{
    if (key.isEmpty())
        return false;
    Kept &all = kept();
    QMutexLocker lock(&all.lock);
    // wakeAll() wakes the waiters of every key, so each checks its own key again. wait() releases
    // the mutex meanwhile, which lets keep() and forgo() in.
    while (all.deciphering.contains(key))
        all.settled.wait(&all.lock);
    // The cache owns the entry and a later insert may delete it, so the fields are copied out
    // while the lock is held.
    const DecipheredFields *found = all.fields.object(key);
    if (!found) {
        // Also reached after waiting, when the other thread gave up or its entry was not held: one
        // waiter takes the claim and the rest wait on.
        all.deciphering.insert(key);
        return false;
    }
    *fields = *found;
    return true;
}

void keep(const QByteArray &key, const DecipheredFields &fields)
{
    if (key.isEmpty())
        return;
    Kept &all = kept();
    QMutexLocker lock(&all.lock);
    // The cache takes ownership, and deletes an entry costing more than the whole limit at once.
    all.fields.insert(key, new DecipheredFields(fields), costOf(fields));
    if (all.deciphering.remove(key))
        all.settled.wakeAll();
}

void forgo(const QByteArray &key)
{
    if (key.isEmpty())
        return;
    Kept &all = kept();
    QMutexLocker lock(&all.lock);
    if (all.deciphering.remove(key))
        all.settled.wakeAll();
}

}  // namespace DecipheredStanzas
}  // namespace Xmpp
