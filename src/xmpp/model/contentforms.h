#pragma once

#include <QJsonObject>
#include <QString>

class Article;

// The content forms of votes, reviews, channel articles and web shares: the
// base64 protobuf bodies of their stanzas and the compact JSON kept in a
// message's content. A body that does not read gives the form of an empty
// record.
namespace Xmpp {

// {"vote_id","vote_subject","vote_option1","vote_option2"}: only the first
// two options, each present when the vote has it.
QString voteContentFromBody(const QString &body);
// {"review_id","review_subject"}
QString reviewContentFromBody(const QString &body);
// One article as {"article_id","channel_inner_id","title","digest",
// "title_img_key","update_time","channel_name"} and "allow_forwarding" only
// when the article has it; absent fields give empty texts and 0.
QJsonObject articleObject(const Article &article);
// One object per article.
QString articlesContentFromBody(const QString &body);
// {"vk_share_content_type":"webpage","vk_share_web_title",...}
QString shareContentFromBody(const QString &body);

// The stanza bodies are built back from the content forms by articlesFromJson
// and webShareFromJson (xmpp/codec/channelcodecs.h).

}  // namespace Xmpp
