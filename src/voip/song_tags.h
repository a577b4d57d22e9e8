#pragma once

#include <QString>

// What an audio file tells of itself in its tags: performer, title and
// length in seconds. False when FFmpeg cannot read the file as audio.
struct SongTags {
    QString performer;
    QString title;
    int seconds = 0;
};
bool readSongTags(const QString& path, SongTags* tags);
