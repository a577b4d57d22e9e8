/*
 * Shows the channels' top articles in a window of its own, as a centred column of title, digest
 * and channel name. The constructor sends one query, onResult turns the JSON answer into
 * articles_, and paintEvent draws whatever state has been reached. While the answer is awaited
 * only the background shows; failed_ and loaded_ choose between the error and the empty text when
 * there are no articles.
 */
#include "boxes/channel_top_article_box.h"

#include "core/logs.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/session/xmppmanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

ChannelTopArticleBox::ChannelTopArticleBox() : QWidget(nullptr) {
    setWindowTitle(langText(lng_top_article_title_button));
    resize(int(boxArticleColumnWidth), int(boxArticleWindowMinHeight) * 2);
    setMinimumSize(int(boxArticleColumnWidth), int(boxArticleWindowMinHeight));
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    if (!manager) {
        failed_ = true;
        return;
    }
    // Connected before the query goes out, so that its answer can't be missed.
    connect(manager, &Xmpp::XmppManager::queryChannelTopArticleResult, this, &ChannelTopArticleBox::onResult);
    requestId_ = manager->queryChannelTopArticles(0);
    // An empty id means that the query was not taken, so the error shows at once.
    failed_ = requestId_.isEmpty();
}

void ChannelTopArticleBox::onResult(const QString &id, const QString &articlesJson, qulonglong, int errorCode,
                                    const QString &) {
    // The signal reaches each listener, so answers to other queries are told apart by their id.
    if (id != requestId_) {
        return;
    }
    if (errorCode != 0) {
        failed_ = true;
        update();
        return;
    }
    articles_.clear();
    // Text that is no JSON array reads as an empty one, and fields that are missing or no strings
    // become empty strings.
    for (const QJsonValue &value : QJsonDocument::fromJson(articlesJson.toUtf8()).array()) {
        const QJsonObject article = value.toObject();
        articles_.push_back({article.value("article_id").toString(), article.value("title").toString(),
                             article.value("digest").toString(), article.value("channel_name").toString()});
    }
    loaded_ = true;
    update();
}

void ChannelTopArticleBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), boxWindowBg.brush());
    const int column = qMin(width(), int(boxArticleColumnWidth));
    // In a window 1000 wide a column of 600 starts at 200; a window no wider than the column gives
    // 0.
    const int left = (width() - column) / 2;
    p.fillRect(left, 0, column, height(), boxArticleColumnBg.brush());
    if (articles_.isEmpty()) {
        if (failed_ || loaded_) {
            p.setFont(boxWorkspaceEmptyFont->font);
            p.setPen(boxWorkspaceEmptyFg->pen);
            p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                       langText(failed_ ? lng_velk_error_server_tiemout : lng_top_article_empty));
        }
        return;
    }
    // Server texts, drawn as they stand.
    const int textLeft = left + int(boxArticleTextLeft);
    const int textWidth = column - int(boxArticleTextLeft) - int(boxArticleTextRight);
    for (int i = 0; i < articles_.size(); ++i) {
        const int top = i * int(boxArticleRowHeight);
        // Rows have a fixed height, so the first one below the window's edge ends the painting.
        if (top > height()) {
            break;
        }
        const Article &article = articles_[i];
        p.setFont(boxArticleTitleFont->font);
        p.setPen(boxArticleTitleFg->pen);
        const int titleTop = top + int(boxArticleTitleSkip);
        p.drawText(QRect(textLeft, titleTop, textWidth, p.fontMetrics().height()), Qt::AlignLeft,
                   p.fontMetrics().elidedText(article.title, Qt::ElideRight, textWidth));
        p.setFont(boxArticleDigestFont->font);
        p.setPen(boxArticleDigestFg->pen);
        // The painter already has the digest's font, so the title's height has to be measured from
        // its own.
        const int digestTop = titleTop + QFontMetrics(boxArticleTitleFont->font).height() + int(boxArticleTitleSkip);
        p.drawText(QRect(textLeft, digestTop, textWidth, p.fontMetrics().height()), Qt::AlignLeft,
                   p.fontMetrics().elidedText(article.digest, Qt::ElideRight, textWidth));
        // The channel's name keeps the digest's font and colour and stands one digest line and a
        // gap below it.
        p.drawText(QRect(textLeft, digestTop + p.fontMetrics().height() + int(boxArticleFooterTop), textWidth,
                         p.fontMetrics().height()),
                   Qt::AlignLeft, p.fontMetrics().elidedText(article.channel, Qt::ElideRight, textWidth));
    }
}
