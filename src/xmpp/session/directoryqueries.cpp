/*
 * Sends directory and search requests and turns their answers into signals. A request method
 * builds an IQ and gives it to sendRequest with a timeout, a retry count and the handler that will
 * take the answer. The four directory handlers read the answer through directoryAnswer, build peer
 * objects with directoryUsers or directoryGroups, and emit a signal carrying the request's id, so
 * that the asker can match the two. Who frees the peers differs by handler: a user page is always
 * freed here, a group page loses what receivers took out, and a search answer is kept or freed as
 * a whole.
 */
#include "core/logs.h"
#include "xmpp/codec/usercodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/iq/searchiqs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/directoryresults.h"
#include "xmpp/session/resultreading.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

// The public directory of users and groups, its searches, and the group
// search behind a group card message. A failed answer still reaches the
// asking screen, as an empty result, so that it stops waiting.

namespace Xmpp {

namespace {

constexpr int searchTimeoutSeconds = 10;
constexpr int searchRetries = 6;
constexpr int directoryRetries = 3;
constexpr int userDirectoryTimeoutSeconds = 30;
constexpr int groupPageTimeoutSeconds = 10;
constexpr int groupSearchTimeoutSeconds = 30;

// Filled by position, one text and level for each way an answer can fail, so the order of the
// entries matters.
const ResultLines userLines = {
    {"public user query Result failed !resultIq", LogLevel::Error},
    {"public user query Result failed", LogLevel::Warning},
    {"public user query Result failed", LogLevel::Warning},
    {"public user query Result failed !res.has_result()", LogLevel::Error},
    {"public user query Result failed. result", LogLevel::Error},
};
const ResultLines groupLines = {
    {"public group query Result failed !resultIq", LogLevel::Error},
    {"public group query Result failed", LogLevel::Warning},
    {"public group query Result failed", LogLevel::Warning},
    {"public group query Result failed !res.has_result()", LogLevel::Error},
    {"public group query Result failed. result", LogLevel::Error},
};

// The filter is kept in the query object as well as in the request bytes, because the answer
// handlers read it back with filter() to tell receivers which search a page belongs to.
PublicPeerQuery *directoryQuery(PublicPeerQuery::Exchange exchange, const QString &filter, const QByteArray &request)
{
    auto *iq = new PublicPeerQuery(exchange, filter);
    iq->setTo(serverDomain());
    iq->setRequestText(QString::fromLatin1(request));
    return iq;
}

// The answer of a directory request read into response; null, with the
// branch's line, when there is none to show.
template <typename Response>
PublicPeerQuery *directoryAnswer(XmppResult result, KXmppStanza *stanza, Response *response,
                                 const ResultLines &lines)
{
    auto *iq = resultIqOf<PublicPeerQuery>(stanza, lines);
    // The cast is tested first because readResult takes the query by reference. Callers read the
    // response only when the returned pointer is not null.
    if (!iq || !readResult(result, *iq, response, lines).ok)
        return nullptr;
    return iq;
}

// Handlers can be called with a null stanza and still emit; the id is then empty.
QString idOf(KXmppStanza *stanza) { return stanza ? stanza->id() : QString(); }

}  // namespace

QString XmppManager::queryPublicUser(quint64 index, quint64 length, const QString &filter)
{
    return sendRequest(directoryQuery(PublicPeerQuery::PublicUsers, filter,
                                      buildPublicUserGetRequest(index, length, filter, true)),
                       userDirectoryTimeoutSeconds, directoryRetries, &XmppManager::onPublicUserQueryResult);
}

QString XmppManager::queryPublicGroup(quint64 index, quint64 length, const QString &filter)
{
    return sendRequest(directoryQuery(PublicPeerQuery::PublicGroups, filter,
                                      buildPublicMucGetRequest(index, length, filter)),
                       groupPageTimeoutSeconds, directoryRetries, &XmppManager::onPublicGroupQueryResult);
}

// Asks once, for index 0 and length 1000, and its handler asks for no further page. Unlike a page
// from queryPublicUser, the users found are built with persist on.
QString XmppManager::searchPublicUsers(const QString &filter)
{
    return sendRequest(directoryQuery(PublicPeerQuery::PublicUsers, filter,
                                      buildPublicUserGetRequest(0, 1000, filter, false)),
                       userDirectoryTimeoutSeconds, directoryRetries, &XmppManager::onPublicUsersSearchResult);
}

QString XmppManager::searchPublicGroups(const QString &filter)
{
    return sendRequest(directoryQuery(PublicPeerQuery::PublicGroups, filter, buildPublicMucSearchRequest(filter)),
                       groupSearchTimeoutSeconds, directoryRetries, &XmppManager::onPublicGroupsSearchResult);
}

// Skips the user search that onPeersSearched builds on: a card names a group, so the group search
// is sent directly.
QString XmppManager::searchGroupsForCardMsg(const QString &key)
{
    return sendRequest(new GroupsSearchIq(key), searchTimeoutSeconds, searchRetries,
                       &XmppManager::onGroupsSearchedForCardMsg);
}

void XmppManager::onPublicUserQueryResult(Xmpp::XmppResult result, KXmppStanza *iq)
{
    PublicUserGetResponse response;
    const PublicPeerQuery *query = directoryAnswer(result, iq, &response, userLines);
    // Persist is off, so the users of a page that is only shown are not written to storage.
    QVector<Peer *> users = query ? directoryUsers(response, false) : QVector<Peer *>();
    // The total is the server's count, not the size of the page. If the server counts 3 users and
    // directoryUsers drops one whose name is not an account id, receivers get 2 users and a total
    // of 3.
    const qulonglong total = query ? response.totalcount() : 0;
    // The page lives only through the emission: receivers connect directly.
    emit publicUserQueryReceived(idOf(iq), &users, total, query ? query->filter() : QString());
    qDeleteAll(users);
}

void XmppManager::onPublicGroupQueryResult(Xmpp::XmppResult result, KXmppStanza *iq)
{
    PublicMucGetResponse response;
    const PublicPeerQuery *query = directoryAnswer(result, iq, &response, groupLines);
    // Even with persist off, directoryGroups stores the groups' owners in the peer store, and they
    // stay there after the page is deleted. The own name is passed so that groups the user belongs
    // to list the user as a member.
    QVector<Peer *> groups = query ? directoryGroups(response, false, currentUsername()) : QVector<Peer *>();
    // A receiver that keeps the groups takes them out of the page; the rest
    // go with it.
    emit publicGroupQueryReceived(idOf(iq), &groups, query ? response.totalcount() : 0,
                                  query ? query->filter() : QString());
    qDeleteAll(groups);
}

void XmppManager::onPublicUsersSearchResult(Xmpp::XmppResult result, KXmppStanza *iq)
{
    PublicUserGetResponse response;
    const bool answered = directoryAnswer(result, iq, &response, userLines);
    const QVector<Peer *> users = answered ? directoryUsers(response, true) : QVector<Peer *>();
    // Reset before the emission, so that a value left from an earlier answer cannot decide this
    // one. The flag is read again right after the emission, so a receiver has to set it during the
    // call.
    m_searchAnswerKept = false;
    emit publicUsersSearchReceived(idOf(iq), answered ? XmppResultSuccess : XmppResultError, users);
    // Ownership is all or nothing: the vector goes out const, so a receiver cannot take single
    // users from it as it can from a group page. With the flag set, whoever set it owns all of
    // them.
    if (!m_searchAnswerKept)
        qDeleteAll(users);
}

void XmppManager::onPublicGroupsSearchResult(Xmpp::XmppResult result, KXmppStanza *iq)
{
    PublicMucGetResponse response;
    const bool answered = directoryAnswer(result, iq, &response, groupLines);
    const QVector<Peer *> groups =
        answered ? directoryGroups(response, true, currentUsername()) : QVector<Peer *>();
    // The flag is shared with the user search, which is why each handler resets it just before its
    // own emission.
    m_searchAnswerKept = false;
    emit publicGroupsSearchReceived(idOf(iq), answered ? XmppResultSuccess : XmppResultError, groups);
    if (!m_searchAnswerKept)
        qDeleteAll(groups);
}

void XmppManager::onGroupsSearched(Xmpp::XmppResult result, KXmppStanza *iq)
{
    const auto *search = dynamic_cast<GroupsSearchIq *>(iq);
    emit groupsSearched(idOf(iq), result, search ? search->peers() : QVector<Peer *>());
}

// The middle step of a chained search: the peers found among the users travel inside the group
// search, and onGroupsSearched emits the peers of that second query. The result is ignored, so a
// failed user search still goes on to the groups.
void XmppManager::onPeersSearched(Xmpp::XmppResult, KXmppStanza *iq)
{
    const auto *users = dynamic_cast<UsersSearchIq *>(iq);
    if (!users)
        return;
    auto *groups = new GroupsSearchIq(users->key());
    groups->setFoundPeers(users->peers());
    // This is a new request, so groupsSearched carries the id of the group search and not that of
    // the user search before it.
    sendRequest(groups, searchTimeoutSeconds, searchRetries, &XmppManager::onGroupsSearched);
}

void XmppManager::onGroupsSearchedForCardMsg(Xmpp::XmppResult result, KXmppStanza *iq)
{
    const auto *search = dynamic_cast<GroupsSearchIq *>(iq);
    if (!search) {
        // Without the query its key is unknown, so receivers get an empty key, no groups and found
        // as false.
        emit groupsSearchedForCardMsg(QString(), result, {}, false);
        return;
    }
    // Only a successful answer proves that the group does not exist. After a failure or a timeout
    // the key is not recorded.
    if (result == XmppResultSuccess && !search->found())
        XmppPeerStorage::instance()->addLookedUpGroup(search->key());
    // The receivers only read the groups: they go with the answer.
    const QVector<Peer *> groups = search->peers();
    emit groupsSearchedForCardMsg(search->key(), result, groups, search->found());
    qDeleteAll(groups);
}

}  // namespace Xmpp
