/*
 * Turns the protobuf body of a vote, review, article list or web share into the compact JSON text
 * kept as message content. The FromBody functions share one path: fromBody reads the record, the
 * fields go into Qt JSON values under fixed keys, and the result is written without spaces.
 * Nothing is kept between calls, so they can run in any order. An unreadable body is not reported:
 * the result then has the same shape with empty texts and zeros.
 */
#include "xmpp/model/contentforms.h"

#include "protobuf/velkchat.pb.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/codec/websharefields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Xmpp {

namespace {

// A body that does not read gives what was read of it, maybe nothing.
template <typename T>
T fromBody(const QString &body)
{
    return readMessage<T>(body.toUtf8()).message;
}

QString text(const std::string &value) { return QString::fromStdString(value); }

QString compact(const QJsonObject &object)
{
    // QJsonObject keeps its keys sorted, so the order of the inserts does not show in the text:
    // vote_id comes before vote_option1 and vote_subject last.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

QString voteContentFromBody(const QString &body)
{
    const auto vote = fromBody<MucVoteMessageInfo>(body);
    QJsonObject object{{QStringLiteral("vote_id"), double(vote.muc_vote_id())},
                       {QStringLiteral("vote_subject"), text(vote.subject())}};
    // The size is checked first because reading a repeated field past its end is an error in
    // protobuf. A vote with one option gets vote_option1 alone; of three options the third is left
    // out.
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

QJsonObject articleObject(const Article &article)
{
    QJsonObject object{
        {QStringLiteral("article_id"), text(article.article_id())},
        {QStringLiteral("channel_inner_id"), text(article.channel_inner_id())},
        {QStringLiteral("title"), text(article.title())},
        {QStringLiteral("digest"), text(article.digest())},
        {QStringLiteral("title_img_key"), text(article.title_img_key())},
        {QStringLiteral("update_time"), double(article.update_time())},
        {QStringLiteral("channel_name"), text(article.channel_name())},
    };
    // A switch that was not sent leaves no key, so a reader can tell it from one sent as false.
    if (article.has_allow_forwarding())
        object.insert(QStringLiteral("allow_forwarding"), article.allow_forwarding());
    return object;
}

QString articlesContentFromBody(const QString &body)
{
    const auto articles = fromBody<Articles>(body);
    QJsonArray array;
    for (const Article &article : articles.articles())
        array.append(articleObject(article));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString shareContentFromBody(const QString &body)
{
    const auto share = fromBody<VKWebShare>(body);
    QJsonObject object{{QStringLiteral("vk_share_content_type"), QStringLiteral("webpage")}};
    // Each table entry pairs a JSON key with a pointer to a getter of VKWebShare, so a field added
    // to the table shows up here without further code.
    for (const WebShareField &field : kWebShareFields)
        object.insert(QLatin1String(field.key), text((share.*field.get)()));
    return compact(object);
}

}  // namespace Xmpp
