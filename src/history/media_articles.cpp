#include "history/media_articles.h"

#include "app/media_records.h"
#include "gui/image.h"
#include "gui/text/text_style.h"
#include "history/media_common.h"
#include "history/message_links.h"
#include "history/shortened_text.h"
#include "lang/langtext.h"
#include "painting/scaled.h"
#include "style/style_constants.h"
#include "xmpp/model/peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QUrl>

#include <limits>

namespace {

int px(int value) {
    return App::scaled(value);
}

constexpr int kTitleCut = 100;
constexpr int kDigestCut = 120;

int side() {
    return int(historyArticlesPaddingLeft);
}

int coverHeight() {
    return int(historyArticlesCoverHeight);
}

int rowHeight() {
    return int(historyArticlesRowHeight);
}

int rowCover() {
    return int(historyArticlesRowThumbSize);
}

}  // namespace

void paintArticleCover(QPainter& p, Image* cover, int x, int y, int w, int h) {
    if (!cover || w < 1 || h < 1) {
        return;
    }
    cover->requestLoad(false, false);
    if (!cover->isLoaded() || cover->width() <= 0 || cover->height() <= 0) {
        return;
    }
    // The part of the picture that fills the box once scaled to cover it,
    // at least one source pixel a side whatever the picture's proportions.
    const QPixmap& source = cover->pix();
    const qreal sw = source.width();
    const qreal sh = source.height();
    if (sw < 1 || sh < 1) {
        return;
    }
    const qreal scale = qMax(w / sw, h / sh);
    const qreal cw = qBound<qreal>(1., w / scale, sw);
    const qreal ch = qBound<qreal>(1., h / scale, sh);
    p.drawPixmap(QRectF(x, y, w, h), source, QRectF((sw - cw) / 2, (sh - ch) / 2, cw, ch));
}

namespace {

void paintSeparator(QPainter& p, int x0, int y, int x1) {
    p.fillRect(x0, y, x1 - x0, 1, historyArticleSeparatorFg.brush());
}

}  // namespace

bool isObjectStoreKey(const QString& key) {
    if (key.isEmpty() || key.startsWith(QLatin1String("//")) || key.contains(QLatin1String("://"))) {
        return false;
    }
    return QUrl(key).scheme().isEmpty();
}

QString ArticleRecord::toJsonText() const {
    // Written member by member so the keys keep the order readers expect.
    auto quoted = [](const QString& value) {
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    };
    return QStringLiteral("[{\"article_id\":") + quoted(articleId) + QStringLiteral(",\"channel_inner_id\":") +
           quoted(channelInnerId) + QStringLiteral(",\"title\":") + quoted(title) + QStringLiteral(",\"digest\":") +
           quoted(digest) + QStringLiteral(",\"title_img_key\":") + quoted(titleImgKey) +
           QStringLiteral(",\"update_time\":") + QString::number(updateTime) + QStringLiteral(",\"channel_name\":") +
           quoted(channelName) + QStringLiteral(",\"allow_forwarding\":") +
           (allowForwarding ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("}]");
}

std::vector<ArticleRecord> readArticles(const QString& content) {
    std::vector<ArticleRecord> records;
    const QJsonArray array = QJsonDocument::fromJson(content.toUtf8()).array();
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        ArticleRecord record(object.value(QLatin1String("article_id")).toString());
        record.title = object.value(QLatin1String("title")).toString();
        record.digest = object.value(QLatin1String("digest")).toString();
        record.titleImgKey = object.value(QLatin1String("title_img_key")).toString();
        record.channelInnerId = object.value(QLatin1String("channel_inner_id")).toString();
        record.updateTime = object.value(QLatin1String("update_time")).toInt();
        record.channelName = object.value(QLatin1String("channel_name")).toString();
        if (object.contains(QLatin1String("allow_forwarding"))) {
            record.allowForwarding = object.value(QLatin1String("allow_forwarding")).toBool(true);
        }
        records.push_back(std::move(record));
    }
    return records;
}

ArticlesMedia::ArticlesMedia(const QString& chatId, const QString& content, size_t coverCount)
    : chatId_(chatId), content_(content), articles_(readArticles(content)) {
    for (size_t i = 0; i < articles_.size(); ++i) {
        ArticleRecord& article = articles_[i];
        if (i < coverCount && isObjectStoreKey(article.titleImgKey)) {
            article.cover.reset(App::cloudImage(article.articleId, article.titleImgKey, 0, false, QString(), 0, 0));
            if (!article.cover->isLoaded()) {
                article.cover->requestLoad(false, false);
            }
        }
        if (!article.allowForwarding) {
            allowForwarding_ = false;
        }
        jsonTexts_.push_back(article.toJsonText());
        links_.push_back(
            std::make_shared<ChannelArticleOpenLink>(article.channelInnerId, article.articleId, jsonTexts_.back()));
    }
}

ArticlesMedia::~ArticlesMedia() = default;

bool ArticlesMedia::hasPoint(int x, int y, const HistoryItem* parent, int w) const {
    (void)parent;
    (void)w;
    return x >= 0 && x < width && y >= 0 && y < height;
}

HistoryArticles::HistoryArticles(const QString& chatId, const QString& content)
    : ArticlesMedia(chatId, content, std::numeric_limits<size_t>::max()) {
    maxWidth = int(historyArticlesWidth);
    minHeight = 0;
    const int tw = maxWidth - 2 * side();
    if (articles_.size() == 1) {
        const ArticleRecord& article = articles_.front();
        previewLine_ = article.title;
        titles_.push_back(shortenedText(article.title, historyArticlesTitleFont, tw, 2, kTitleCut, 1));
        digest_.setText(historyArticlesDigestFont, article.digest, plainRichTextOptions);
        minHeight = side() + titles_.front().heightForWidth(tw) + side() + coverHeight() + side() +
                    digest_.heightForWidth(tw) + side() + historyMsgDateFont->height + side();
    } else if (!articles_.empty()) {
        previewLine_ = articles_.front().title;
        for (size_t i = 0; i < articles_.size(); ++i) {
            const StyleFont& font = i == 0 ? historyArticlesTitleFont : historyArticlesRowFont;
            const int width = i == 0 ? tw - 2 * px(12) : tw - px(65);
            titles_.push_back(shortenedText(articles_[i].title, font, width, 2, kTitleCut, 1));
        }
        minHeight = coverHeight() + side() + rowHeight() * int(articles_.size() - 1);
    }
    height = minHeight;
}

QString HistoryArticles::previewPhrase(const QString& senderName, bool out, bool withName) const {
    return composePhrase(senderName, previewLine_, previewLine_, out, withName);
}

void HistoryArticles::measure(const HistoryItem* parent) {
    (void)parent;
    height = minHeight;
}

void HistoryArticles::draw(QPainter& p, const HistoryItem* parent, bool selected, int w) const {
    (void)parent;
    w = qMin(w < 0 ? width : w, maxWidth);
    if (w < 1 || articles_.empty()) {
        return;
    }
    p.fillRect(0, 0, w, height, (selected ? historyArticleSelectedBg : historyArticleBg).brush());
    const int tw = w - 2 * side();
    if (articles_.size() == 1) {
        const ArticleRecord& article = articles_.front();
        p.setPen(historyMsgTextFg.pen());
        titles_.front().paint(p, side(), side(), tw);
        int y = side() + titles_.front().heightForWidth(tw) + side();
        paintArticleCover(p, article.cover.get(), side(), y, tw, coverHeight());
        y += coverHeight() + side();
        p.setPen(historyArticleDigestFg.pen());
        digest_.paint(p, side(), y, tw);
        const StyleFont& font = historyMsgDateFont;
        QFont face = font->font;
        face.setUnderline(hoveredTextLink() == links_.front());
        p.setFont(face);
        p.setPen(historyArticleReadAllFg.pen());
        p.drawText(side(), y + digest_.heightForWidth(tw) + side() + font->ascent, langText(lng_channel_read_all_link));
        return;
    }
    paintArticleCover(p, articles_.front().cover.get(), side(), side(), tw, coverHeight());
    const int band = int(historyArticlesCoverTitleHeight);
    const int bandTop = side() + coverHeight() - band;
    p.setOpacity(0.5);
    p.fillRect(side(), bandTop, tw, band, Qt::black);
    p.setOpacity(1.);
    p.setPen(Qt::white);
    const int firstWidth = tw - 2 * px(12);
    titles_.front().paint(p, side() + px(12), bandTop + (band - titles_.front().heightForWidth(firstWidth)) / 2,
                          firstWidth);
    const int rowTitle = tw - px(65);
    for (size_t i = 1; i < articles_.size(); ++i) {
        const int top = side() + coverHeight() + rowHeight() * int(i - 1);
        paintSeparator(p, side(), top, side() + tw);
        p.setPen(historyMsgTextFg.pen());
        titles_[i].paint(p, side(), top + (rowHeight() - titles_[i].heightForWidth(rowTitle)) / 2, rowTitle);
        paintArticleCover(p, articles_[i].cover.get(), side() + tw - rowCover(), top + px(10), rowCover(), rowCover());
    }
}

void HistoryArticles::getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                               int w) const {
    (void)parent;
    w = qMin(w < 0 ? width : w, maxWidth);
    if (w < 1 || articles_.empty() || x < side() || x > w - side() || y < side() || y > height - side()) {
        return;
    }
    if (articles_.size() == 1) {
        const StyleFont& font = historyMsgDateFont;
        const int label = font->metrics.horizontalAdvance(langText(lng_channel_read_all_link));
        if (x < side() + label && y >= height - side() + px(5) - font->height && y < height - side()) {
            link = links_.front();
            cursor = HistoryItem::CursorTime;
        }
        return;
    }
    if (y < side() + coverHeight()) {
        link = links_.front();
        cursor = HistoryItem::CursorTime;
        return;
    }
    const int row = (y - side() - coverHeight()) / rowHeight() + 1;
    const int top = side() + coverHeight() + rowHeight() * (row - 1);
    if (row < int(articles_.size()) && y >= top + px(10) && y < top + rowHeight() - px(10)) {
        link = links_[size_t(row)];
        cursor = HistoryItem::CursorTime;
    }
}

HistoryArticle::HistoryArticle(const QString& chatId, const QString& content) : ArticlesMedia(chatId, content, 1) {
    maxWidth = int(historyArticleWidth);
    // Each article again in the order of its open link's form.
    QStringList rewritten;
    for (const QString& json : jsonTexts_) {
        rewritten << json.mid(1).chopped(1);
    }
    content_ = QLatin1Char('[') + rewritten.join(QLatin1Char(',')) + QLatin1Char(']');
    minHeight = 0;
    if (!articles_.empty()) {
        const ArticleRecord& first = articles_.front();
        previewLine_ = langText(lng_channel_dialog_sign) + first.title;
        const int tw = maxWidth - 2 * side();
        title_ = shortenedText(first.title, historyArticleTitleFont, tw, 2, kTitleCut, 1);
        const int dw = tw - side() - rowCover();
        digest_ = shortenedText(first.digest, historyArticleDigestFont, dw, 3, kDigestCut, 2);
        minHeight = title_.heightForWidth(tw) + px(8) + px(8) + rowCover() + px(8) + px(20) + px(6);
    }
    baseHeight_ = minHeight;
    height = minHeight;
}

QString HistoryArticle::previewPhrase(const QString& senderName, bool out, bool withName) const {
    return composePhrase(senderName + QLatin1Char(':'), previewLine_, previewLine_, out, withName);
}

void HistoryArticle::measure(const HistoryItem* parent) {
    minHeight = baseHeight_ + (parent && parent->showsSenderName() ? historyMsgNameFont->height : 0);
    height = minHeight;
}

void HistoryArticle::draw(QPainter& p, const HistoryItem* parent, bool selected, int w) const {
    w = qMin(w < 0 ? width : w, maxWidth);
    if (w < 1 || articles_.empty()) {
        return;
    }
    MediaCommon::paintBubble(p, QRect(0, 0, w, height), MediaCommon::isOutgoing(parent), selected);
    int y = px(8);
    if (parent && parent->showsSenderName()) {
        p.setPen(historyMsgNameFg.pen());
        parent->senderNameText().paintElided(p, px(7), px(7), w - px(14), 1);
        y += historyMsgNameFont->height;
    }
    const int tw = w - 2 * side();
    p.setPen(historyMsgTextFg.pen());
    title_.paint(p, side(), y, tw);
    y += title_.heightForWidth(tw) + px(8);
    const int dw = tw - side() - rowCover();
    p.setPen(historyArticleBubbleDigestFg.pen());
    digest_.paint(p, side(), y, dw);
    paintArticleCover(p, articles_.front().cover.get(), side() + dw + side(), y, rowCover(), rowCover());
    paintSeparator(p, 0, y + rowCover() + px(8), w);
    if (parent) {
        parent->drawInfo(p, w, height, selected, 0, false);
    }
}

void HistoryArticle::getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent, int w) const {
    w = qMin(w < 0 ? width : w, maxWidth);
    if (w < 1 || articles_.empty()) {
        return;
    }
    int top = px(8);
    if (parent && parent->showsSenderName()) {
        const int natural = parent->senderNameText().maxWidth();
        if (x >= px(7) && x < qMin(w - px(14), px(7) + natural) && y >= px(7) &&
            y < px(7) + historyMsgNameFont->height) {
            if (parent->sender()) {
                link = std::make_shared<PeerTextLink>(parent->sender()->name());
            }
            return;
        }
        top += historyMsgNameFont->height;
    }
    if (x >= 0 && x < w && y >= top && y < height - px(8) - px(20) - px(6)) {
        link = links_.front();
        cursor = HistoryItem::CursorTime;
    }
}
