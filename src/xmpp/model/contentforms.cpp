#include "xmpp/model/contentforms.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Xmpp {

namespace {

template <typename T>
T fromBody(const QString &body)
{
    T message;
    Protobuf::parseFromBase64(body.toUtf8(), &message);
    return message;
}

QString text(const std::string &value) { return QString::fromStdString(value); }
std::string bytes(const QJsonValue &value) { return value.toString().toStdString(); }

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString toBody(const google::protobuf::MessageLite &message)
{
    return QString::fromLatin1(Protobuf::serializeToByteArray(message));
}

// The share fields beside their content keys.
struct ShareField {
    const char *key;
    const std::string &(VKWebShare::*get)() const;
    std::string *(VKWebShare::*edit)();
};
const ShareField kShareFields[] = {
    {"vk_share_web_title", &VKWebShare::title, &VKWebShare::mutable_title},
    {"vk_share_web_url", &VKWebShare::weburl, &VKWebShare::mutable_weburl},
    {"vk_share_web_des", &VKWebShare::description, &VKWebShare::mutable_description},
    {"vk_share_app_icon", &VKWebShare::weblogourl, &VKWebShare::mutable_weblogourl},
    {"vk_share_app_id", &VKWebShare::appid, &VKWebShare::mutable_appid},
    {"vk_share_app_name", &VKWebShare::appname, &VKWebShare::mutable_appname},
    {"vk_share_web_thumb", &VKWebShare::appsmallicon, &VKWebShare::mutable_appsmallicon},
};

}  // namespace

QString voteContentFromBody(const QString &body)
{
    const auto vote = fromBody<MucVoteMessageInfo>(body);
    QJsonObject object{{QStringLiteral("vote_id"), double(vote.muc_vote_id())},
                       {QStringLiteral("vote_subject"), text(vote.subject())}};
    if (vote.option_list_size() > 0)
        object.insert(QStringLiteral("vote_option1"), text(vote.option_list(0)));
    if (vote.option_list_size() > 1)
        object.insert(QStringLiteral("vote_option2"), text(vote.option_list(1)));
    return compact(object);
}

QString reviewContentFromBody(const QString &body)
{
    const auto review = fromBody<MucReviewMessageInfo>(body);
    return compact({{QStringLiteral("review_id"), double(review.muc_review_id())},
                    {QStringLiteral("review_subject"), text(review.subject())}});
}

QString articlesContentFromBody(const QString &body)
{
    const auto articles = fromBody<Articles>(body);
    QJsonArray array;
    for (const Article &article : articles.articles()) {
        QJsonObject object{
            {QStringLiteral("article_id"), text(article.article_id())},
            {QStringLiteral("channel_inner_id"), text(article.channel_inner_id())},
            {QStringLiteral("title"), text(article.title())},
            {QStringLiteral("digest"), text(article.digest())},
            {QStringLiteral("title_img_key"), text(article.title_img_key())},
            {QStringLiteral("update_time"), double(article.update_time())},
            {QStringLiteral("channel_name"), text(article.channel_name())},
        };
        if (article.has_allow_forwarding())
            object.insert(QStringLiteral("allow_forwarding"), article.allow_forwarding());
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString shareContentFromBody(const QString &body)
{
    const auto share = fromBody<VKWebShare>(body);
    QJsonObject object{{QStringLiteral("vk_share_content_type"), QStringLiteral("webpage")}};
    for (const ShareField &field : kShareFields)
        object.insert(QLatin1String(field.key), text((share.*field.get)()));
    return compact(object);
}

QString articlesBodyFromContent(const QString &content)
{
    Articles articles;
    for (const QJsonValue &value : QJsonDocument::fromJson(content.toUtf8()).array()) {
        const QJsonObject object = value.toObject();
        Article *article = articles.add_articles();
        article->set_article_id(bytes(object.value(QLatin1String("article_id"))));
        article->set_channel_inner_id(bytes(object.value(QLatin1String("channel_inner_id"))));
        article->set_title(bytes(object.value(QLatin1String("title"))));
        article->set_digest(bytes(object.value(QLatin1String("digest"))));
        article->set_title_img_key(bytes(object.value(QLatin1String("title_img_key"))));
        article->set_update_time(quint64(object.value(QLatin1String("update_time")).toDouble()));
        article->set_channel_name(bytes(object.value(QLatin1String("channel_name"))));
        if (object.contains(QLatin1String("allow_forwarding")))
            article->set_allow_forwarding(object.value(QLatin1String("allow_forwarding")).toBool());
    }
    return toBody(articles);
}

QString shareBodyFromContent(const QString &content)
{
    const QJsonObject object = QJsonDocument::fromJson(content.toUtf8()).object();
    VKWebShare share;
    for (const ShareField &field : kShareFields)
        *(share.*field.edit)() = bytes(object.value(QLatin1String(field.key)));
    return toBody(share);
}

}  // namespace Xmpp
