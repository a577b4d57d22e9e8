// An articles text of any bytes through the building of channel-article
// message contents: never crash, one content per element of an array, and
// each content a compact one-element array of an object holding only the
// article's own keys, the forwarding switch always a boolean.
#include "window/article_content.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const QStringList contents = articleMessageContents(text);
    const QJsonDocument source = QJsonDocument::fromJson(text);
    if (contents.size() != (source.isArray() ? source.array().size() : 0)) {
        __builtin_trap();
    }
    static const QSet<QString> kept = {"article_id",    "channel_inner_id", "title",       "digest",
                                       "title_img_key", "update_time",      "channel_name", "allow_forwarding"};
    for (const QString &content : contents) {
        const QJsonDocument built = QJsonDocument::fromJson(content.toUtf8());
        if (!built.isArray() || built.array().size() != 1 || !built.array().first().isObject() ||
            content.contains(QLatin1Char('\n'))) {
            __builtin_trap();
        }
        const QJsonObject article = built.array().first().toObject();
        for (auto it = article.begin(); it != article.end(); ++it) {
            if (!kept.contains(it.key()) || (it.key() == QLatin1String("allow_forwarding") && !it.value().isBool())) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
