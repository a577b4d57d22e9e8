// The link article request: the application server reads the page behind
// a text message's links and the message gains a link preview.
#include "history/history_message.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "core/logs.h"
#include "history/history.h"
#include "xmpp/model/message.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"
#include "xmpp/store/messagestore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace {

// Every line of the history's request goes out under the history's name.
void logFailure(const QString& text) {
    Logs::write("history", __LINE__, text, LogCategory::None, QString(), LogLevel::Error);
}

void onArticleReply(QNetworkReply* reply, const QString& messageId, const QString& peerName) {
    if (reply->error() != QNetworkReply::NoError) {
        logFailure(QStringLiteral("%1 parse article failed: %2, %3")
                       .arg(messageId)
                       .arg(int(reply->error()))
                       .arg(reply->errorString()));
        return;
    }
    const ArticleReply article = parseArticleReply(reply->readAll());
    if (!article.failure.isEmpty()) {
        logFailure(messageId + QLatin1Char(' ') + article.failure);
        return;
    }
    Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    if (!message) {
        logFailure(QStringLiteral("%1 parse article failed, message no exist").arg(messageId));
        return;
    }
    message->setArticleInfo(article.title, article.url, article.description, article.imageUrl);
    HistoryItem* item = historyItem(peerName, messageId);
    if (!item) {
        logFailure(QStringLiteral("%1 parse article failed, HistoryItem no exist").arg(messageId));
        return;
    }
    if (item->itemType() == App::MessageItem::Message) {
        item->updateMedia(message, true);
    }
    if (App::MainWidgetSeam* widget = App::mainWidget()) {
        widget->repaintHistoryItem(peerName, item);
    }
}

}  // namespace

ArticleReply parseArticleReply(const QByteArray& body) {
    // Bodies are never logged: only codes and what is missing.
    ArticleReply result;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue code = object.value(QStringLiteral("return_code"));
    if (!code.isDouble() && !code.isString()) {
        result.failure = QStringLiteral("parse article failed, no return code");
        return result;
    }
    const qint64 value = code.toVariant().toLongLong();
    if (value != 0 || (code.isString() && code.toString().trimmed() != QLatin1String("0"))) {
        result.failure = QStringLiteral("parse article failed, return code: %1").arg(value);
        return result;
    }
    const QJsonObject info = object.value(QStringLiteral("article_info")).toObject();
    result.url = info.value(QStringLiteral("content_url")).toString();
    if (result.url.isEmpty()) {
        result.failure = QStringLiteral("parse article failed, no content_url");
        return result;
    }
    result.title = info.value(QStringLiteral("title")).toString();
    result.description = info.value(QStringLiteral("description")).toString();
    result.imageUrl = info.value(QStringLiteral("title_img_url")).toString();
    return result;
}

QString articleRequestText(const HistoryMessage* item) {
    // Only the links the text shows go out, never the rest of the text.
    QStringList links;
    for (const TextLinkPtr& link : item->textLinks()) {
        if (link && !link->encoded().isEmpty()) {
            links.append(link->encoded());
        }
    }
    return links.join(QLatin1Char(' '));
}

void HistoryMessage::requestArticleInfo() {
    articleRequested = true;
    Xmpp::Message* stored = Xmpp::XmppMessageStorage::instance()->message(id());
    if (!stored || stored->security() || stored->burnType() == Xmpp::Message::BurnShould) {
        return;
    }
    const QString text = articleRequestText(this);
    if (text.isEmpty()) {
        return;
    }
    XmppServerInfo::ensureCreated();
    const XmppServerInfo* info = XmppServerInfo::instance();
    if (info->host().isEmpty()) {
        return;
    }
    QString url = QStringLiteral("https://") + info->host();
    if (info->appServerPort > 0) {
        url += QLatin1Char(':') + QString::number(info->appServerPort);
    }
    url += QStringLiteral("/app/parse_content_url");
    const QString messageId = stored->uniqueId();
    const QString peerName = history()->peerName();
    VelkNetWork::httpsPost(url, VelkNetWork::formQuery({{QStringLiteral("content_url"), text}}),
                           [messageId, peerName](QNetworkReply* reply) { onArticleReply(reply, messageId, peerName); });
}
