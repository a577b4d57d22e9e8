#include "voip/song_tags.h"

#include "core/path_helpers.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

QString tag(AVDictionary* metadata, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    return entry && entry->value ? QString::fromUtf8(entry->value).trimmed() : QString();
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
