#include "voip/song_tags.h"

#include "core/path_helpers.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>

namespace {

// A sender picks the size of its tags, and a name is measured and elided
// at every paint: no more than a line's worth is read.
constexpr size_t kMaxTagBytes = 1024;

QString tag(AVDictionary* metadata, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    if (!entry || !entry->value) {
        return QString();
    }
    size_t size = strnlen(entry->value, kMaxTagBytes + 1);
    if (size > kMaxTagBytes) {
        // Cut at the start of a character, not inside one.
        size = kMaxTagBytes;
        while (size > 0 && (static_cast<unsigned char>(entry->value[size]) & 0xc0) == 0x80) {
            --size;
        }
    }
    return QString::fromUtf8(entry->value, int(size)).trimmed();
}

}  // namespace

bool readSongTags(const QString& path, SongTags* tags) {
    AVFormatContext* context = nullptr;
    const QByteArray name = App::nativePathBytes(path);
    if (path.isEmpty() || avformat_open_input(&context, name.constData(), nullptr, nullptr) < 0) {
        return false;
    }
    bool audio = avformat_find_stream_info(context, nullptr) >= 0 &&
                 av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    if (audio) {
        tags->performer = tag(context->metadata, "artist");
        tags->title = tag(context->metadata, "title");
        tags->seconds = context->duration > 0 ? int(context->duration / AV_TIME_BASE) : 0;
    }
    avformat_close_input(&context);
    return audio;
}
