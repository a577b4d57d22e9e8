#pragma once

#include "xmpp/codec/synccodecs.h"

#include <QString>

namespace Xmpp {

// The held versions of the account sync, per bare address in the info
// database. A load puts the customer-service and global-parameter kinds back
// to 0, so those two come complete with the first sync after each start.
SyncVersions loadSyncVersions(const QString &address);
// Also writes the sync-data mark that the bot sync looks for.
void storeSyncVersions(const QString &address, const SyncVersions &versions);
// The versions held in memory for the address, loaded on first use; the
// caller changes them in place and stores them.
SyncVersions &heldSyncVersions(const QString &address);
// Drops the held versions from memory; the next use loads them again.
void forgetSyncVersions(const QString &address);
// Every kind back to 0, so the next sign-in synchronises everything.
void resetSyncVersions(const QString &address);

// The mark stored beside the versions.
constexpr int kSyncDataVersion = 20214;

// Whether the mark stored for the address is this one: only then do the
// held versions and records describe what the server last sent.
bool holdsCurrentSyncData(const QString &address);

}  // namespace Xmpp
