/*
 * Refreshes a document's local copy, reads its tags, and sets kind and song only after that read
 * succeeded, so a failed read is tried again on the next call.
 */
#include "history/song_info.h"

#include "history/records/media_records.h"
#include "voip/song_tags.h"

void fillSongInfo(DocumentRecord* document) {
    if (!document || document->song || !document->mimeType.startsWith(QLatin1String("audio/"))) {
        return;
    }
    const QString path = document->localFile(true).path;
    SongTags tags;
    if (!readSongTags(path, &tags)) {
        return;
    }
    document->kind = 2;
    document->song = std::make_unique<SongInfo>(SongInfo{tags.performer, tags.title, tags.seconds});
}
