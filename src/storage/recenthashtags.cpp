#include "storage/recenthashtags.h"

#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/keyedfiles.h"
#include "storage/keyedrecord.h"
#include "storage/mapfile.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"

namespace Local {
namespace {

constexpr FileOptions kUserSafe = FileOption::User | FileOption::Safe;

bool hashtagsWereRead = false;
bool hashtagsUnreadable = false;

qint32 countNonEmpty(const HashtagList& list) {
    qint32 count = 0;
    for (const auto& entry : list) {
        count += entry.first.isEmpty() ? 0 : 1;
    }
    return count;
}

void writeNonEmpty(QDataStream& stream, const HashtagList& list) {
    for (const auto& entry : list) {
        if (!entry.first.isEmpty()) {
            stream << entry.first << entry.second;
        }
    }
}

bool readList(QDataStream& stream, qint32 count, HashtagList* list) {
    for (qint32 i = 0; i < count; ++i) {
        QString tag;
        quint16 uses = 0;
        stream >> tag >> uses;
        if (!checkStreamStatus(stream)) {
            return false;
        }
        list->append({tag, uses});
    }
    return true;
}

}  // namespace

HashtagList& recentHashtags() {
    static HashtagList list;
    return list;
}

HashtagList& recentHashtagsExtra() {
    static HashtagList list;
    return list;
}

void writeRecentHashtags() {
    if (!isWorking(kUserSafe) || hashtagsUnreadable) {
        return;
    }
    if (recentHashtags().isEmpty() && recentHashtagsExtra().isEmpty()) {
        readRecentHashtags();
    }
    UserMap& map = userMap();
    if (recentHashtags().isEmpty() && recentHashtagsExtra().isEmpty()) {
        if (map.recentHashtagsKey) {
            removeKeyedRecord(&map.recentHashtagsKey);
        } else {
            writeMap(WriteMapSoon);
        }
        return;
    }
    writeKeyedRecord(&map.recentHashtagsKey, 256, [](QDataStream& stream) {
        stream << countNonEmpty(recentHashtags()) << countNonEmpty(recentHashtagsExtra());
        writeNonEmpty(stream, recentHashtags());
        writeNonEmpty(stream, recentHashtagsExtra());
    });
}

void readRecentHashtags() {
    UserMap& map = userMap();
    if (hashtagsWereRead || !isWorking(kUserSafe) || !map.recentHashtagsKey) {
        return;
    }
    hashtagsWereRead = true;
    FileReadDescriptor file;
    if (!readEncryptedFile(file, map.recentHashtagsKey, kUserSafe)) {
        if (releaseUnreadKey(map.recentHashtagsKey, file.status)) {
            map.recentHashtagsKey = 0;
            map.changed = true;
            writeMap(WriteMapSoon);
        } else {
            // Writing now would replace what could not be read.
            hashtagsUnreadable = true;
        }
        return;
    }
    qint32 countA = 0, countB = 0;
    file.stream >> countA >> countB;
    HashtagList a, b;
    if (!checkStreamStatus(file.stream) || !readList(file.stream, countA, &a) || !readList(file.stream, countB, &b)) {
        return;
    }
    recentHashtags() = a;
    recentHashtagsExtra() = b;
}

}  // namespace Local
