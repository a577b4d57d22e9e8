// Arbitrary bytes as the JSON content of channel-article messages: every
// article read comes back the same from the form its open link carries.
#include "history/media_articles.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString content = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    for (const ArticleRecord& article : readArticles(content)) {
        const std::vector<ArticleRecord> again = readArticles(article.toJsonText());
        if (again.size() != 1) {
            __builtin_trap();
        }
        const ArticleRecord& back = again.front();
        if (back.articleId != article.articleId || back.title != article.title || back.digest != article.digest ||
            back.titleImgKey != article.titleImgKey || back.channelInnerId != article.channelInnerId ||
            back.updateTime != article.updateTime || back.channelName != article.channelName ||
            back.allowForwarding != article.allowForwarding) {
            __builtin_trap();
        }
        (void)isObjectStoreKey(article.titleImgKey);
    }
    return 0;
}
