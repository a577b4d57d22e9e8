#pragma once

#include <QByteArray>
#include <QString>

// The per-user map file ("map" in the user folder, two copies): the salt of
// the pass key, the local key enciphered under it, and the map record
// enciphered under the local key.
namespace Local {

enum ReadMapState {
    ReadMapFailed = 0,
    ReadMapDone = 1,
    ReadMapPassNeeded = 2,
};

enum WriteMapMode {
    WriteMapNow = 0,
    WriteMapFast = 1,
    WriteMapSoon = 2,
};

// Reads the map with the passcode (empty unless the user set one). A map
// that is missing, or damaged (its record does not decipher, or no copy's
// checksum holds; it is set aside under another name), is replaced by a
// fresh one at once. A map that is there but cannot be read (a later
// version's, an entry this version does not know, an I/O error) is kept:
// nothing writes a map in this run.
ReadMapState readMap(const QByteArray& passcode);
ReadMapState readMapInner(const QByteArray& passcode);
// The lock screen's read: as readMap, except that a map that cannot be read
// is neither replaced nor set aside, and no map is written in this run.
ReadMapState readMapToUnlock(const QByteArray& passcode);
// True while the map read last is kept unread.
bool isMapKept();

// Now: writes when the map has changes. The map stays marked as changed
// until a write is complete; a failed write is retried a second later.
void writeMap(WriteMapMode mode);

QString serverChoice();
void setServerChoice(const QString& text);
QString serverSelection();
void setServerSelection(const QString& text, bool markChanged);

// The legacy login record found in an old map, for migration only: it is
// never written back.
QString legacyLoginAccount();
QString legacyLoginCredential();
QString legacyLoginMechanism();

}  // namespace Local
