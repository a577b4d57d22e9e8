#include "xmpp/session/syncversions.h"

#include "storage/localdatabase.h"

#include <QDataStream>
#include <QHash>

namespace Xmpp {

namespace {

const QString kVersionsKey = QStringLiteral("sync:versions:%1");
const QString kDataVersionKey = QStringLiteral("sync:db:version:%1");

QHash<QString, SyncVersions> &heldByAddress()
{
    static QHash<QString, SyncVersions> held;
    return held;
}

}  // namespace

SyncVersions loadSyncVersions(const QString &address)
{
    SyncVersions versions{};
    QByteArray stored = Local::infoDbGet(kVersionsKey.arg(address)).toByteArray();
    QDataStream in(&stored, QIODevice::ReadOnly);
    in.setByteOrder(QDataStream::BigEndian);
    for (quint64 &version : versions) {
        quint64 value = 0;
        in >> value;
        // A shorter or damaged entry reads the missing kinds as never
        // received, and so does the mark of a kind left out, which no answer
        // gives as its version: held, it would keep the kind out of every sync.
        version = in.status() == QDataStream::Ok && value != kSyncVersionLeftOut ? value : 0;
    }
    versions[int(SyncKind::CustomerService)] = 0;
    versions[int(SyncKind::GlobalParams)] = 0;
    return versions;
}

void storeSyncVersions(const QString &address, const SyncVersions &versions)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    for (quint64 version : versions)
        out << version;
    Local::infoDbPut(kVersionsKey.arg(address), bytes);
    Local::infoDbPut(kDataVersionKey.arg(address), kSyncDataVersion);
}

bool holdsCurrentSyncData(const QString &address)
{
    bool read = false;
    const int mark = Local::infoDbGet(kDataVersionKey.arg(address)).toInt(&read);
    return read && mark == kSyncDataVersion;
}

SyncVersions &heldSyncVersions(const QString &address)
{
    QHash<QString, SyncVersions> &held = heldByAddress();
    auto found = held.find(address);
    if (found == held.end())
        found = held.insert(address, loadSyncVersions(address));
    return found.value();
}

void forgetSyncVersions(const QString &address) { heldByAddress().remove(address); }

void resetSyncVersions(const QString &address)
{
    heldSyncVersions(address) = SyncVersions{};
    storeSyncVersions(address, SyncVersions{});
}

}  // namespace Xmpp
