#include "xmpp/model/decipheredstanzas.h"

#include "crypto/sha256.h"
#include "xmpp/e2e/e2eencoding.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>

namespace Xmpp {
namespace DecipheredStanzas {

namespace {

// Enough for the stanzas of a catch-up to meet their pulled copies.
constexpr int kKeptBytes = 8 * 1024 * 1024;

struct Kept
{
    QMutex lock;
    QCache<QByteArray, DecipheredFields> fields{kKeptBytes};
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
    for (const QByteArray &part : parts)
        joined += lengthPrefixed(part);
    return sha256Hash(joined);
}

bool find(const QByteArray &key, DecipheredFields *fields)
{
    if (key.isEmpty())
        return false;
    QMutexLocker lock(&kept().lock);
    const DecipheredFields *found = kept().fields.object(key);
    if (!found)
        return false;
    *fields = *found;
    return true;
}

void keep(const QByteArray &key, const DecipheredFields &fields)
{
    if (key.isEmpty())
        return;
    QMutexLocker lock(&kept().lock);
    kept().fields.insert(key, new DecipheredFields(fields), costOf(fields));
}

}  // namespace DecipheredStanzas
}  // namespace Xmpp
