/*
 * Turns the map record into a UserMap and back, as a flat run of entries that each start with a
 * 32-bit type. readMapEntries switches on the type and leaves tables to a helper for their shape;
 * writeMapEntries mirrors it, so a writer must put out its values in the order the matching reader
 * takes them. Known entries carry no length or end mark, so one value read wrongly shifts all that
 * follows. Empty tables, zero keys and empty texts get no entry, and reading then leaves their
 * fields as they were.
 */
#include "storage/mapentries.h"

#include "core/logs.h"

#include "storage/filereaddescriptor.h"
#include "storage/usermap.h"

#include <climits>

namespace Local {
namespace {

// Entry types with this bit set, which later versions use for the entries
// they add, carry their length next, so a reader that does not know one
// skips it. The types below predate the rule and carry none.
constexpr quint32 kSkippableEntry = 0x80000000u;

// These numbers are stored in map files: giving one a new value or another layout makes existing
// maps unreadable.
enum MapKeyType : quint32 {
    lskUserMap = 0,
    lskDraft = 1,
    lskDraftPosition = 2,
    lskImages = 3,
    lskLegacy7 = 7,
    lskBackground = 8,
    lskUserSettings = 9,
    lskRecentHashtags = 10,
    lskLegacy11 = 11,
    lskCloudImages = 14,
    lskServerChoice = 17,
    lskServerSelection = 18,
};

// The count comes from the record and may be far too large, so the stream status ends the loop at
// the first failed read. That last round can still insert a half-read pair, so the caller must
// drop the map on failure.
void readPeerKeys(QDataStream& stream, PeerFileKeys* keys, QSet<QString>* notRead) {
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        quint64 key = 0;
        QString peer;
        stream >> key >> peer;
        keys->insert(peer, key);
        if (notRead) {
            notRead->insert(peer);
        }
    }
}

// The key goes before the peer, as readPeerKeys expects. One peer "ab" takes 24 bytes: type 4,
// count 4, key 8, then the text's length 4 and its two UTF-16 units 4.
void writePeerKeys(QDataStream& stream, quint32 type, const PeerFileKeys& keys) {
    if (keys.isEmpty()) {
        return;
    }
    stream << type << quint32(keys.size());
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        stream << quint64(it.value()) << it.key();
    }
}

// A picture table: count, then per picture its key, the two parts of what it
// is cached for, and its size. Returns the sum of the sizes.
template <typename Table>
qint64 readImageTable(QDataStream& stream, Table* table) {
    quint32 count = 0;
    stream >> count;
    qint64 total = 0;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        quint64 key = 0;
        typename Table::key_type id;
        qint32 size = 0;
        stream >> key >> id.first >> id.second >> size;
        table->insert(id, {key, size});
        total += size;
    }
    return total;
}

template <typename Table>
void writeImageTable(QDataStream& stream, quint32 type, const Table& table) {
    if (table.isEmpty()) {
        return;
    }
    stream << type << quint32(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        stream << quint64(it.value().first) << it.key().first << it.key().second << it.value().second;
    }
}

// Zero stands for no key, so it is left out instead of stored.
void writeKey(QDataStream& stream, quint32 type, FileKey key) {
    if (key) {
        stream << type << quint64(key);
    }
}

void writeText(QDataStream& stream, quint32 type, const QString& text) {
    if (!text.isEmpty()) {
        stream << type << text;
    }
}

}  // namespace

bool readMapEntries(QDataStream& stream, UserMap* map) {
    while (!stream.atEnd()) {
        quint32 type = 0;
        stream >> type;
        switch (type) {
        // Still read, though no longer written: the three values must be consumed to reach the
        // next entry.
        case lskUserMap:
            stream >> map->legacyAccount >> map->legacyCredential >> map->legacyMechanism;
            break;
        case lskDraft: readPeerKeys(stream, &map->draftsMap, &map->draftsNotReadMap); break;
        case lskDraftPosition: readPeerKeys(stream, &map->draftCursorsMap, nullptr); break;
        case lskImages: readImageTable(stream, &map->imagesMap); break;
        case lskLegacy7: stream >> map->legacyKey7; break;
        case lskLegacy11: stream >> map->legacyKey11; break;
        case lskBackground: stream >> map->backgroundKey; break;
        case lskUserSettings: stream >> map->userSettingsKey; break;
        case lskRecentHashtags: stream >> map->recentHashtagsKey; break;
        // Only this table's sum is kept; the one for imagesMap is dropped.
        case lskCloudImages: map->cloudImagesSize += readImageTable(stream, &map->cloudImagesMap); break;
        case lskServerChoice: stream >> map->serverChoice; break;
        case lskServerSelection: stream >> map->serverSelection; break;
        default:
            if (type & kSkippableEntry) {
                // A later version's entry that says how long it is.
                quint32 length = 0;
                stream >> length;
                // A length above INT_MAX would turn negative in the cast. A skip that falls short
                // is marked as a stream failure, so the check after the switch rejects the record.
                if (stream.status() == QDataStream::Ok &&
                    (length > quint32(INT_MAX) || stream.skipRawData(int(length)) != int(length))) {
                    stream.setStatus(QDataStream::ReadPastEnd);
                }
                break;
            }
            // Without a length the start of the next entry cannot be found, so reading has to stop
            // here.
            LOG_WARNING(QStringLiteral("App Error: unknown key type in encrypted map: %1").arg(type));
            return false;
        }
        if (!checkStreamStatus(stream)) {
            return false;
        }
    }
    return true;
}

// The legacy login record (type 0) is never written: it held a credential.
void writeMapEntries(QDataStream& stream, const UserMap& map) {
    // The reader accepts entries in whatever order they come, since it goes by type alone.
    writePeerKeys(stream, lskDraft, map.draftsMap);
    writePeerKeys(stream, lskDraftPosition, map.draftCursorsMap);
    writeImageTable(stream, lskImages, map.imagesMap);
    writeKey(stream, lskLegacy7, map.legacyKey7);
    writeKey(stream, lskLegacy11, map.legacyKey11);
    writeKey(stream, lskBackground, map.backgroundKey);
    writeKey(stream, lskUserSettings, map.userSettingsKey);
    writeKey(stream, lskRecentHashtags, map.recentHashtagsKey);
    writeImageTable(stream, lskCloudImages, map.cloudImagesMap);
    writeText(stream, lskServerChoice, map.serverChoice);
    writeText(stream, lskServerSelection, map.serverSelection);
}

}  // namespace Local
