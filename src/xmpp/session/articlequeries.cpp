// A channel's article history and the top articles across channels. Both
// replies reach the views as compact JSON, so the views need no schema code;
// nothing is stored.

#include "xmpp/session/xmppmanager.h"

#include "xmpp/codec/channelcodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/contentforms.h"
#include "xmpp/session/operationlines.h"

#include "protobuf/velkchat.pb.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Xmpp {

namespace {

constexpr int kTimeoutSeconds = 30;
constexpr int kRetries = 3;

const OperationLines historyLines("query channel article history", false);
const OperationLines topLines("query channel top article", false);

QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

}  // namespace

QString XmppManager::queryChannelArticleHistory(const QString &innerId, quint64 index, quint64 length)
{
    if (!ensureConnected("query channel article history failed! xmpp disconnect"))
        return QString();
    auto *iq = new ChannelHistoryQuery(innerId);
    iq->setRequestText(QString::fromLatin1(buildChannelArticleHistoryQueryRequest(innerId, index, length)));
    return sendRequest(iq, kTimeoutSeconds, kRetries, &XmppManager::onQueryChannelArticleHistoryResult);
}

QString XmppManager::queryChannelTopArticles(quint64 index)
{
    if (!ensureConnected("query channel top article failed! xmpp disconnect"))
        return QString();
    auto *iq = new ChannelTopArticleQuery();
    iq->setRequestText(QString::fromLatin1(buildTopArticleQueryRequest(index)));
    return sendRequest(iq, kTimeoutSeconds, kRetries, &XmppManager::onQueryChannelTopArticleResult);
}

void XmppManager::onQueryChannelArticleHistoryResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<ChannelHistoryQuery>(stanza, historyLines.lines());
    if (!iq)
        return;
    ChannelArticleHistoryQueryResponse reply;
    const ResultOutcome outcome = readResult(result, *iq, &reply, historyLines.lines());
    if (!outcome.ok) {
        emit queryChannelArticleHistoryResult(iq->id(), iq->innerId(), {}, 0, outcome.code, outcome.description);
        return;
    }
    // Each article travels as an array of its own: the form an article
    // card message carries.
    QStringList articles;
    articles.reserve(reply.articles_size());
    for (const Article &article : reply.articles())
        articles << compact(QJsonArray{articleObject(article)});
    emit queryChannelArticleHistoryResult(iq->id(), iq->innerId(), articles,
                                          reply.has_totalcount() ? reply.totalcount() : 0, 0, QString());
}

void XmppManager::onQueryChannelTopArticleResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<ChannelTopArticleQuery>(stanza, topLines.lines());
    if (!iq)
        return;
    TopArticleQueryResponse reply;
    const ResultOutcome outcome = readResult(result, *iq, &reply, topLines.lines());
    if (!outcome.ok) {
        emit queryChannelTopArticleResult(iq->id(), QString(), 0, outcome.code, outcome.description);
        return;
    }
    QJsonArray articles;
    for (const Article &article : reply.articles())
        articles.append(articleObject(article));
    emit queryChannelTopArticleResult(iq->id(), compact(articles), reply.has_totalcount() ? reply.totalcount() : 0,
                                      0, QString());
}

}  // namespace Xmpp
