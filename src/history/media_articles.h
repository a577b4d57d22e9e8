#pragma once

#include "gui/image.h"
#include "history/history_item.h"

#include <memory>
#include <vector>

class ChannelArticleOpenLink;

// One article a channel published, as a channel-article message lists it.
struct ArticleRecord {
    explicit ArticleRecord(const QString& id) : articleId(id) {}
    ArticleRecord(ArticleRecord&&) = default;
    ArticleRecord& operator=(ArticleRecord&&) = default;

    // A JSON array of the one article, the form its open link carries.
    QString toJsonText() const;

    QString articleId;
    QString title;
    QString titleImgKey;
    // Fetched from the object store; null for no key, an outside address or
    // an article whose cover is not shown.
    std::unique_ptr<Image> cover;
    QString digest;
    QString channelInnerId;
    qint64 updateTime = 0;
    QString channelName;
    bool allowForwarding = true;
};

// The articles of a channel-article content, its top-level JSON array,
// without their covers.
std::vector<ArticleRecord> readArticles(const QString& content);

// What both article kinds share: the articles, their links and whether
// the message may travel on.
class ArticlesMedia : public HistoryMedia {
public:
    // Covers are fetched for the first coverCount articles only: the sender
    // picks how many a message lists.
    ArticlesMedia(const QString& chatId, const QString& content, size_t coverCount);
    ~ArticlesMedia() override;

    QString previewText() const override { return QString(); }
    bool hasPoint(int x, int y, const HistoryItem* parent, int width = -1) const override;
    bool allowsForward() const override { return allowForwarding_; }
    bool allowsCopy() const override { return allowForwarding_; }

    const std::vector<ArticleRecord>& articles() const { return articles_; }
    QString previewLine() const { return previewLine_; }
    QString content() const { return content_; }

protected:
    QString chatId_;
    QString previewLine_;
    QString content_;
    std::vector<ArticleRecord> articles_;
    // Each article's toJsonText, made once.
    std::vector<QString> jsonTexts_;
    std::vector<std::shared_ptr<ChannelArticleOpenLink>> links_;
    bool allowForwarding_ = true;
};

// The articles in their channel's own chat: one large card, or a cover
// card with a row for each further article.
class HistoryArticles : public ArticlesMedia {
public:
    HistoryArticles(const QString& chatId, const QString& content);

    int type() const override { return Articles; }
    QString previewPhrase(const QString& senderName, bool out, bool withName) const override;
    void measure(const HistoryItem* parent) override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                  int width = -1) const override;
    void draw(QPainter& p, const HistoryItem* parent, bool selected, int width = -1) const override;

private:
    std::vector<RichText> titles_;
    RichText digest_;
};

// An article forwarded into another chat: a compact bubble with the first
// article's title, digest and a small cover.
class HistoryArticle : public ArticlesMedia {
public:
    HistoryArticle(const QString& chatId, const QString& content);

    int type() const override { return Article; }
    QString previewPhrase(const QString& senderName, bool out, bool withName) const override;
    void measure(const HistoryItem* parent) override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                  int width = -1) const override;
    void draw(QPainter& p, const HistoryItem* parent, bool selected, int width = -1) const override;

private:
    int baseHeight_ = 0;
    RichText title_;
    RichText digest_;
};

// Only a key of the object store names a picture; an outside address names
// none.
bool isObjectStoreKey(const QString& key);

// The cover scaled to fill a w × h box (to the width, then up to the
// height), cut to the box and drawn at (x, y); nothing while it has no
// size. A cover of any proportions scales from at least 1 px a side.
void paintArticleCover(QPainter& p, Image* cover, int x, int y, int w, int h);
