// Arbitrary bytes as the JSON content of channel-article, card, vote,
// review and share messages: every article read comes back the same from
// the form its open link carries; poll subjects keep to their cut and
// options are never empty; a share opens only a web address with a host,
// and its pictures are looked up only by object-store keys.
#include "app/media_records.h"
#include "history/media_articles.h"
#include "history/media_card.h"
#include "history/media_vote.h"
#include "history/message_links.h"
#include "history/records/media_records.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void checkArticles(const QString& content) {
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
}

void checkPolls(const QString& content) {
    for (const auto& keys : {std::make_pair("vote_id", "vote_subject"), std::make_pair("review_id", "review_subject")}) {
        const PollFields fields = readPollFields(content, keys.first, keys.second);
        if (fields.subject.size() > 100 || fields.option1.isEmpty() || fields.option2.isEmpty()) {
            __builtin_trap();
        }
    }
}

void checkCard(const QString& content) {
    const CardFields card = readCardFields(content);
    (void)cardLabelKey(card.name);
}

void checkShare(const QString& content) {
    const std::unique_ptr<WebPageRecord> share(App::webPageFromShare(QStringLiteral("fuzz"), content));
    const QUrl opened = sharedPageAddress(share->url);
    if (opened.isValid()) {
        const QString scheme = opened.scheme();
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || opened.host().isEmpty()) {
            __builtin_trap();
        }
    }
    for (const QString& key : {share->icon, share->thumbnail}) {
        if (isObjectStoreKey(key) && (key.contains(QLatin1String("://")) || key.startsWith(QLatin1String("//")))) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString content = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    checkArticles(content);
    checkPolls(content);
    checkCard(content);
    checkShare(content);
    return 0;
}
