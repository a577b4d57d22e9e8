#include "storage/recenthashtags.h"

#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/keyedfiles.h"
#include "storage/keyedrecord.h"
#include "storage/mapfile.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"

#include <algorithm>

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
    // Lists written before tags were trimmed hold "plan " and "plan\n" apart.
    recentHashtags() = tidyHashtags(a);
    recentHashtagsExtra() = tidyHashtags(b);
}

void forgetRecentHashtags() {
    recentHashtags().clear();
    recentHashtagsExtra().clear();
}

namespace {

constexpr int kMaxHashtags = 64;
constexpr quint16 kHalvingCount = 16384;

void moveUp(HashtagList& list, int index) {
    while (index > 0 && list[index - 1].second <= list[index].second) {
        list.swapItemsAt(index - 1, index);
        --index;
    }
}

}  // namespace

void bumpRecentHashtag(HashtagList& list, const QString& tag) {
    const QString trimmed = tag.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    int index = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].first == trimmed) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (list.size() >= kMaxHashtags) {
            list.resize(kMaxHashtags - 1);
        }
        list.append({trimmed, 0});
        index = list.size() - 1;
    }
    if (list[index].second < 0xFFFF) {
        ++list[index].second;
    }
    if (list[index].second > kHalvingCount) {
        for (auto& entry : list) {
            entry.second = entry.second > 1 ? entry.second / 2 : entry.second;
        }
    }
    moveUp(list, index);
}

HashtagList tidyHashtags(const HashtagList& list) {
    HashtagList tidy;
    for (const auto& entry : list) {
        const QString tag = entry.first.trimmed();
        if (tag.isEmpty()) {
            continue;
        }
        auto same = std::find_if(tidy.begin(), tidy.end(), [&](const auto& kept) { return kept.first == tag; });
        if (same == tidy.end()) {
            tidy.append({tag, entry.second});
        } else {
            same->second = quint16(qMin(0xFFFF, int(same->second) + int(entry.second)));
        }
    }
    std::stable_sort(tidy.begin(), tidy.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (tidy.size() > kMaxHashtags) {
        tidy.resize(kMaxHashtags);
    }
    return tidy;
}

}  // namespace Local
