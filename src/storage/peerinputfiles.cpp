#include "storage/peerinputfiles.h"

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
constexpr qint32 kDraftReferenceVersion = 7020;
constexpr qint32 kDraftFlagVersion = 8000;

// Writes or deletes the peer's file in keys depending on empty.
void storePeerFile(PeerFileKeys& keys, const QString& peer, bool empty,
                   const std::function<void(QDataStream&)>& writeContent) {
    if (empty) {
        FileKey key = keys.value(peer);
        if (key && removeKeyedRecord(&key)) {
            keys.remove(peer);
        }
        return;
    }
    FileKey key = keys.value(peer);
    writeKeyedRecord(&key, 64, writeContent);
    if (key) {
        keys.insert(peer, key);
    }
}

// Opens the peer's file; one that is gone or damaged (and set aside) is
// forgotten, one that cannot be read for now is kept.
bool openPeerFile(PeerFileKeys& keys, const QString& peer, FileReadDescriptor& file) {
    const FileKey key = keys.value(peer);
    if (!key) {
        return false;
    }
    if (!readEncryptedFile(file, key, kUserSafe)) {
        if (releaseUnreadKey(key, file.status)) {
            keys.remove(peer);
            userMap().changed = true;
            writeMap(WriteMapSoon);
        }
        return false;
    }
    return true;
}

}  // namespace

void writePeerInputText(const QString& peer, const MessageDraft& draft) {
    if (!isWorking(kUserSafe)) {
        return;
    }
    UserMap& map = userMap();
    storePeerFile(map.draftsMap, peer, draft.text.isEmpty() && draft.reference.isEmpty(),
                  [&](QDataStream& stream) {
                      stream << peer << draft.text << draft.reference << qint32(draft.flag ? 1 : 0);
                  });
    map.draftsNotReadMap.remove(peer);
}

MessageDraft readPeerInputText(const QString& peer) {
    UserMap& map = userMap();
    if (!isWorking(kUserSafe) || !map.draftsNotReadMap.remove(peer)) {
        return MessageDraft();
    }
    FileReadDescriptor file;
    if (!openPeerFile(map.draftsMap, peer, file)) {
        return MessageDraft();
    }
    QString storedPeer;
    MessageDraft draft;
    file.stream >> storedPeer >> draft.text;
    if (file.version > kDraftReferenceVersion) {
        file.stream >> draft.reference;
    }
    if (file.version > kDraftFlagVersion) {
        qint32 flag = 0;
        file.stream >> flag;
        draft.flag = (flag == 1);
    }
    if (!checkStreamStatus(file.stream) || storedPeer != peer) {
        return MessageDraft();
    }
    return draft;
}

void handOutPeerInputTextsAgain() {
    UserMap& map = userMap();
    for (auto it = map.draftsMap.cbegin(); it != map.draftsMap.cend(); ++it) {
        map.draftsNotReadMap.insert(it.key());
    }
}

void writePeerInputCursor(const QString& peer, const MessageCursor& cursor) {
    if (!isWorking(kUserSafe)) {
        return;
    }
    storePeerFile(userMap().draftCursorsMap, peer, !cursor.position && !cursor.anchor && !cursor.scroll,
                  [&](QDataStream& stream) {
                      stream << peer << cursor.position << cursor.anchor << cursor.scroll;
                  });
}

MessageCursor readPeerInputCursor(const QString& peer) {
    FileReadDescriptor file;
    if (!isWorking(kUserSafe) || !openPeerFile(userMap().draftCursorsMap, peer, file)) {
        return MessageCursor();
    }
    QString storedPeer;
    MessageCursor cursor;
    file.stream >> storedPeer >> cursor.position >> cursor.anchor >> cursor.scroll;
    if (!checkStreamStatus(file.stream) || storedPeer != peer) {
        return MessageCursor();
    }
    return cursor;
}

}  // namespace Local
