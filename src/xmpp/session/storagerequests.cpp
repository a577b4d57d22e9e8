// Department member pages, object-store space and the upload tokens the
// file transmitters ask for.

#include "xmpp/session/xmppmanager.h"

#include "xmpp/codec/storagecodecs.h"
#include "xmpp/codec/usercodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/chatkinds.h"
#include "xmpp/session/resultreading.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include "core/text_checks.h"
#include "lang/langfill.h"

#include "protobuf/velkchat.pb.h"

namespace Xmpp {

namespace {

constexpr int kRequestSeconds = 10;
constexpr int kRequestRetries = 3;
// Twenty times the count the other requests here use; the seaweed token request keeps to the usual
// three.
constexpr int kUploadTokenRetries = 60;

const ResultLines departmentLines = {
    {"query department public user Result failed! resultIq null", LogLevel::Warning},
    {"%1 query department public user failed(%2)", LogLevel::Warning},
    {"%1 query department public user timeout(%2)", LogLevel::Warning},
    {"query department public user !res.has_result()", LogLevel::Error},
    {"query department public user failed.", LogLevel::Error},
};

const ResultLines capacityLines = {
    {"query Velk Cloud Capacity failed! resultIq null", LogLevel::Warning},
    {"%1 query Velk Cloud Capacity failed failed(%2)", LogLevel::Warning},
    {"%1 query Velk Cloud Capacity failed timeout(%2)", LogLevel::Warning},
    {"query Velk Cloud Capacity failed !res.has_result()", LogLevel::Error},
    {"query Velk Cloud Capacity failed.", LogLevel::Error},
};

// The return code line is also written directly by onRequestUploadtokenResult, for a reply that
// reads as successful but holds no token.
const ResultLines uploadTokenLines = {
    {"request upload token failed! resultIq null", LogLevel::Warning},
    {"%1 request upload token failed(%2)", LogLevel::Warning},
    {"%1 request upload token failed timeout(%2)", LogLevel::Warning},
    {"request upload token failed !res.has_result()", LogLevel::Error},
    {"request upload token failed.", LogLevel::Error},
};

const ResultLines seaweedTokenLines = {
    {"request seaweed fid failed! resultIq null", LogLevel::Warning},
    {"%1 request seaweed fid failed(%2)", LogLevel::Warning},
    {"%1 request seaweed fid failed timeout(%2)", LogLevel::Warning},
    {"request seaweed fid failed !res.has_result()", LogLevel::Error},
    {"request seaweed fid failed.", LogLevel::Error},
};

// The account's own name comes first: user "ann" with peer "bob" gives "ann_bob". Both values go
// into one arg() call, so a "%2" inside the user name is not replaced by the peer.
QString sessionIdWith(const QString &peer)
{
    return QStringLiteral("%1_%2").arg(XmppManager::currentUsername(), peer);
}

}  // namespace

// Asks for one page of a department's people. Index and length go into the request text; the
// filter goes to the iq alone, from where the handler returns it with the page, so that a receiver
// can tell which search the page answers.
QString XmppManager::queryDepartmentPublicUsers(quint64 departmentId, quint64 index, quint64 length,
                                                const QString &filter)
{
    auto *iq = new DepartmentPublicPeerQuery(departmentId, filter);
    iq->setRequestText(QString::fromLatin1(buildPublicUserDepartmentRequest(departmentId, index, length)));
    return sendRequest(iq, kRequestSeconds, kRequestRetries, &XmppManager::onQueryDepartmentPublicUserResult);
}

void XmppManager::onQueryDepartmentPublicUserResult(XmppResult result, KXmppStanza *stanza)
{
    // Declared ahead of the checks because the failure signals pass it too, as an empty page.
    QVector<User *> users;
    auto *iq = resultIqOf<DepartmentPublicPeerQuery>(stanza, departmentLines);
    if (!iq) {
        emit queryDepartmentPublicUserResult(false, 0, users, 0, QString(), serverErrorText(-1, -1));
        return;
    }
    // The response is read in full before any user is created, so the failure path below has
    // nothing to free.
    PublicUserDepartmentResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, departmentLines);
    if (!outcome.ok) {
        emit queryDepartmentPublicUserResult(false, iq->departmentId(), users, 0, iq->filter(), outcome.description);
        return;
    }
    users.reserve(response.publicuserlist_size());
    for (const StrangerInfo &card : response.publicuserlist()) {
        // Never entered into the peer store: a receiver keeps what it takes.
        auto *user = new User(QString::fromStdString(card.username()));
        user->persist = false;
        user->parseStrangerInfo(card);
        users << user;
    }
    // The department records and their counts are stored before the signal goes out, so a receiver
    // that asks the DepartmentManager while handling the page finds this reply's numbers.
    DepartmentManager *departments = DepartmentManager::instance();
    departments->loadFromRecords(response);
    for (const Department &department : response.department())
        departments->setMemberCount(qint64(department.departmentid()), qint64(department.count()));
    // Receivers have to take their users while the signal is being delivered. The pointers left in
    // the page are deleted right after it, so a queued connection would be handed freed users.
    emit queryDepartmentPublicUserResult(true, iq->departmentId(), users, response.totalcount(), iq->filter(),
                                         iq->id());
    // A receiver that keeps people takes them out of the page; the rest are
    // freed here, also a page whose tree went before it came.
    qDeleteAll(users);
}

QString XmppManager::queryCloudNotesCapacity()
{
    // The notes are the account's session with itself: user "ann" asks for "ann_ann".
    return queryCapacityOf(sessionIdWith(currentUsername()));
}

QString XmppManager::querySessionCapacity(const QString &peer)
{
    return queryCapacityOf(sessionIdWith(peer));
}

QString XmppManager::queryAccountCapacity()
{
    // The bare user name, with no peer joined on, is what marks the request as account level; the
    // result handler recognises it by comparing it with the current user name.
    return queryCapacityOf(currentUsername());
}

// Common end of the three capacity queries. The session id is kept on the iq because the handler
// works out from it whose capacity came back. Offline, it returns an empty string before
// allocating the iq.
QString XmppManager::queryCapacityOf(const QString &sessionId)
{
    if (!ensureConnected())
        return QString();
    auto *iq = new SeaweedfsSessionCapacityQuery(sessionId);
    iq->setRequestText(QString::fromLatin1(buildGetSeaweedfsCapacityRequest(sessionId)));
    return sendRequest(iq, kRequestSeconds, kRequestRetries, &XmppManager::onQueryVelkCloudCapacityResult);
}

void XmppManager::onQueryVelkCloudCapacityResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<SeaweedfsSessionCapacityQuery>(stanza, capacityLines);
    if (!iq) {
        emit sessionVelkCloudCapacityUpdate(false, QString(), serverErrorText(-1, -1));
        return;
    }
    // For user "ann", the id "ann" means the whole account and the peer is "ann" too. An id such
    // as "ann_bob" is a session, and sessionPeerName has to find the peer in it.
    const bool accountLevel = iq->sessionId() == currentUsername();
    const QString peerName = accountLevel ? currentUsername() : sessionPeerName(iq->sessionId());
    // The name is needed by the later signals and by the store lookup, so this is checked before
    // the response is read.
    if (peerName.isEmpty()) {
        LOG_ERROR(QStringLiteral("query Velk Cloud Capacity failed! peerName null"));
        emit sessionVelkCloudCapacityUpdate(false, QString(), serverErrorText(-1, -1));
        return;
    }
    GetSeaweedfsCapacityResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, capacityLines);
    if (!outcome.ok) {
        emit sessionVelkCloudCapacityUpdate(false, peerName, outcome.description);
        return;
    }
    Peer *peer = XmppPeerStorage::instance()->peer(peerName);
    if (!peer)
        return;
    // Absent fields are skipped, since reading one would give its default and overwrite the figure
    // already stored. Current capacity and limit are tested separately because a reply may carry
    // just one of them.
    if (response.has_currentcapacity()) {
        if (accountLevel)
            peer->setAccountCapacity(response.currentcapacity());
        else
            peer->setSessionCapacity(response.currentcapacity());
    }
    if (response.has_maxcapacity()) {
        if (accountLevel)
            peer->setAccountCapacityLimit(response.maxcapacity());
        else
            peer->setSessionCapacityLimit(response.maxcapacity());
    }
    emit sessionVelkCloudCapacityUpdate(true, peerName, iq->id());
}

// Returns true when the request was sent, and the callback then hears the outcome from
// onRequestUploadtokenResult. When the connection or the receiver's kind rules the request out,
// the callback is called before this function returns, with false, -1 and empty texts, so a caller
// must be ready for it that early. An empty callback is allowed on those two paths.
bool XmppManager::requestUploadToken(const QString &receiver, const QString &policy, quint64 size,
                                     const UploadTokenCallback &callback)
{
    if (!ensureConnected()) {
        LOG_ERROR(QStringLiteral("request upload token failed! xmpp disconnect"));
        if (callback)
            callback(false, QString(), -1, QString());
        return false;
    }
    const int chatType = uploadTokenChatType(receiver);
    // A negative chat type means that the receiver fits no known kind of chat.
    if (chatType < 0) {
        LOG_ERROR(QStringLiteral("request upload token failed! receiver of no known kind"));
        if (callback)
            callback(false, QString(), -1, QString());
        return false;
    }
    // The callback travels on the iq, so no separate table of waiting callers is needed.
    auto *iq = new requestUploadTokenIq(receiver, callback);
    iq->setRequestText(QString::fromLatin1(buildGetUploadTokeRequest(policy, receiver, chatType, size)));
    // An empty string from sendRequest means that nothing was sent; this turns it into false.
    return !sendRequest(iq, kRequestSeconds, kUploadTokenRetries, &XmppManager::onRequestUploadtokenResult)
                .isEmpty();
}

void XmppManager::onRequestUploadtokenResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<requestUploadTokenIq>(stanza, uploadTokenLines);
    // The callback lives on the iq, so without one there is nobody to tell; resultIqOf has the log
    // lines for this case.
    if (!iq)
        return;
    GetUploadToketResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, uploadTokenLines);
    if (!outcome.ok) {
        (*iq)(false, QString(), outcome.code, outcome.description);
        return;
    }
    // A reply can read as successful and still lack the token. It is turned into a failure here,
    // so a callback that gets true also gets a token that is not empty.
    if (response.uploadtoken().empty()) {
        writeLogLine(uploadTokenLines.returnCode, QString::fromUtf8(uploadTokenLines.returnCode.text));
        (*iq)(false, QString(), -1, serverErrorText(-1, -1));
        return;
    }
    (*iq)(true, QString::fromStdString(response.uploadtoken()), 0, iq->id());
}

// Asks for the place of a file in the session with this peer. The answer comes by one of two
// signals, both led by the request's id, so that a caller with several uploads can tell them
// apart.
QString XmppManager::requestSeaweedUploadToken(const QString &peer, quint64 size)
{
    if (!ensureConnected("request seaweed fid failed! xmpp disconnect"))
        return QString();
    const QString sessionId = sessionIdWith(peer);
    auto *iq = new SeaweedfsUploadTokenRequest(sessionId, size);
    // The request names the session, but the chat type is taken from the peer alone, as the joined
    // id would not show the peer's kind in the same way.
    iq->setRequestText(
        QString::fromLatin1(buildGetSeaweedfsUploadTokenRequest(sessionId, size, seaweedChatType(peer))));
    return sendRequest(iq, kRequestSeconds, kRequestRetries, &XmppManager::onRequestSeaweedUploadToken);
}

void XmppManager::onRequestSeaweedUploadToken(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<SeaweedfsUploadTokenRequest>(stanza, seaweedTokenLines);
    if (!iq)
        return;
    GetSeaweedfsUploadTokenResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, seaweedTokenLines);
    if (!outcome.ok) {
        emit getSeaweedChunksUploadTokenFailed(iq->id(), outcome.code, outcome.description);
        return;
    }
    // An upload needs both the file's id and the address to send it to, so a reply with only one
    // of them counts as failed.
    if (response.fid().empty() || response.publicurl().empty()) {
        writeLogLine(seaweedTokenLines.returnCode, QString::fromUtf8(seaweedTokenLines.returnCode.text));
        emit getSeaweedChunksUploadTokenFailed(iq->id(), -1, serverErrorText(-1, -1));
        return;
    }
    QStringList chunkIds;
    for (const std::string &chunkId : response.chunkfidlist()) {
        // Empty ids are dropped, so the list can be shorter than the server's: "a", "", "b" leaves
        // two. Receivers should not count on positions in the original list.
        if (!chunkId.empty())
            chunkIds << QString::fromStdString(chunkId);
    }
    // The chunk list may be empty here; only the file id and the public address are required for
    // success.
    emit getSeaweedChunksUploadTokenSucc(iq->id(), QString::fromStdString(response.publicurl()),
                                         QString::fromStdString(response.fid()), response.chunksize(), chunkIds);
}

}  // namespace Xmpp
