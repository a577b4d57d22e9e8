// The three key-bundle queries: the account's own private bundle (a step of
// every sign-in), a friend's public bundle and a group's private bundle.
// Each is tried up to seven times by the manager on top of the tracker's
// own resends.

#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "core/text_checks.h"
#include "xmpp/codec/e2ecodecs.h"
#include "xmpp/e2e/publishedbundle.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/resultreading.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

#include <functional>

namespace Xmpp {

namespace {

// Try counts 0 to 6: one first try and six more.
constexpr int kLastTry = 6;

// ensureCreated() runs before each access because the instance pointer is dereferenced unchecked.
SMKeysStore &keyStore()
{
    SMKeysStore::ensureCreated();
    return *SMKeysStore::instance();
}

// The explicit length keeps zero bytes inside a key, where a plain C string would end at the first
// one. An unset field gives an empty array, which is what storeOwnKeyBundle() tests for.
QByteArray bytesOf(const std::string &field) { return QByteArray(field.data(), int(field.size())); }

// The entries are positional, so this table and the two below must keep one order: no iq, failed,
// timed out, no result in the answer, failed otherwise.
const ResultLines myBundleLines = {
    {"query my key bundle! resultIq null", LogLevel::Error},
    {"%1 query my key bundle failed(%2)", LogLevel::Warning},
    {"%1 query my key bundle timeout(%2)", LogLevel::Warning},
    {"query my key bundle failed !res.has_result()", LogLevel::Error},
    {"query my key bundle failed", LogLevel::Error},
};
const ResultLines friendBundleLines = {
    {"query friend key bundle! resultIq null", LogLevel::Error},
    {"%1 query friend key bundle failed(%2)", LogLevel::Warning},
    {"%1 query friend key bundle timeout(%2)", LogLevel::Warning},
    {"query friend key bundle failed !res.has_result()", LogLevel::Error},
    {"query friend key bundle failed", LogLevel::Error},
};
const ResultLines mucroomBundleLines = {
    {"query muc room key bundle! resultIq null", LogLevel::Error},
    {"%1 query muc room key bundle failed(%2)", LogLevel::Warning},
    {"%1 query muc room key bundle timeout(%2)", LogLevel::Warning},
    {"query muc room key bundle failed !res.has_result()", LogLevel::Error},
    {"query muc room key bundle failed", LogLevel::Error},
};

// The return-code line carries the server's description and code.
void logReturnCode(const char *line, const ResultOutcome &outcome)
{
    // An outcome without a positive code logs nothing here.
    if (outcome.code > 0)
        LOG_ERROR(QStringLiteral("%1: %2, %3").arg(QString::fromLatin1(line), outcome.description).arg(outcome.code));
}

}  // namespace

// True means that the keys are already held or that a request went out; false means that no answer
// will come. The try count travels in the iq, where retryMyKeyBundle() reads it back to work out
// the next one.
bool XmppManager::queryMyKeyBundle(int times)
{
    LOG_INFO(QStringLiteral("start to query self key bundle, times:%1").arg(times));
    const QString user = currentUsername();
    if (keyStore().contains(user, SMKeysStore::Table::Private)) {
        // Only a sign-in still under way is carried on. A query made while already online must not
        // run that step a second time.
        if (connectProgress != ProgressOnline)
            loginWhenReconnect();
        return true;
    }
    // An empty id from sendRequest() means that nothing was sent. The own bundle gets one resend
    // after the 30 second timeout, while the peer queries below get three.
    const bool sent = !sendRequest(new MyKeyBundleQuery(times), 30, 1, &XmppManager::onQueryMyKeyBundleResult)
                           .isEmpty();
    // The mark is taken off when the query ends. Set without a request under way, it would make
    // queryPeerKeyBundle() return early for this user with no answer to come.
    if (sent)
        keyStore().addQueryPending(user);
    return sent;
}

namespace {

// A friend or group query: only while connected, and pending once sent.
template <typename Iq>
bool sendPeerBundleQuery(XmppManager &manager, const QString &name, int times, const QByteArray &request,
                         const char *startLine, const char *lostLine, ResultSlot<XmppManager> slot)
{
    LOG_INFO(QString::fromLatin1(startLine).arg(name).arg(times));
    // Refusing here, before an iq is created, lets both callers react at once:
    // queryPeerKeyBundle() reports the failure and readPeerBundle() stops trying.
    if (manager.connectState() != XmppManager::Connected) {
        LOG_INFO(QString::fromLatin1(lostLine).arg(manager.connectState()));
        return false;
    }
    auto *iq = new Iq(name, times);
    iq->setRequestText(QString::fromLatin1(request));
    const bool sent = !manager.sendRequest(iq, 30, 3, slot).isEmpty();
    if (sent)
        keyStore().addQueryPending(name);
    return sent;
}

}  // namespace

// The answer arrives in onQueryFriendKeyBundleResult(), which calls this again with the next try
// count after a failure. In the start line %1 is the name and %2 the try count.
bool XmppManager::queryFriendKeyBundle(const QString &friendName, int times)
{
    return sendPeerBundleQuery<FriendKeyBundleQuery>(
        *this, friendName, times, buildFriendE2EKeyBundleQueryRequest(friendName),
        "start to query friend %1 key bundle, times:%2", "query friend key bundle but lost connect %1",
        &XmppManager::onQueryFriendKeyBundleResult);
}

bool XmppManager::queryMucroomKeyBundle(const QString &mucroomName, int times)
{
    return sendPeerBundleQuery<MucroomKeyBundleQuery>(
        *this, mucroomName, times, buildMucroomE2EKeyBundleQueryRequest(mucroomName),
        "start to query muc room %1 key bundle, times:%2", "query muc room key bundle but lost connect %1",
        &XmppManager::onQueryMucroomBundleResult);
}

// Ends the query in one of three ways: a stanza that is not the expected iq fails at once, a
// failed or incomplete answer goes to retryMyKeyBundle(), and a fully stored bundle lets the
// sign-in go on.
void XmppManager::onQueryMyKeyBundleResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<MyKeyBundleQuery>(stanza, myBundleLines);
    // Without the iq there is no try count to go on from, so this case is reported and not
    // retried.
    if (!iq) {
        emit queryMyKeyBundleFiled(QString());
        return;
    }
    E2EKeyBundleQueryResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, myBundleLines);
    if (!outcome.ok) {
        logReturnCode("query my key bundle failed", outcome);
        retryMyKeyBundle(iq);
        return;
    }
    // An answer that reads well but lacks a key counts as a failed try, just like a request that
    // failed.
    if (!storeOwnKeyBundle(response.keybundle())) {
        retryMyKeyBundle(iq);
        return;
    }
    keyStore().clearQueryPending(currentUsername());
    if (connectProgress != ProgressOnline)
        loginWhenReconnect();
}

// Stores the keys in order, stopping at the first that is missing; what was
// stored before stays and the next try overwrites it.
bool XmppManager::storeOwnKeyBundle(const E2EKeysPrivateBundle &bundle)
{
    const QString user = currentUsername();
    SMKeysStore &store = keyStore();
    const QByteArray idPrivate = bytesOf(bundle.identitykey().privatekey());
    const QByteArray idPublic = bytesOf(bundle.identitykey().publickey());
    // Both halves are checked before the pair is stored, so no pair goes in with one half empty.
    // The signed and one-time pairs below follow the same rule.
    if (idPrivate.isEmpty()) {
        LOG_ERROR(QStringLiteral("query key bundle failed, lack of id private key."));
        return false;
    }
    if (idPublic.isEmpty()) {
        LOG_ERROR(QStringLiteral("query key bundle failed, lack of id public key."));
        return false;
    }
    store.setUserKeyBundle(user, SMKeysStore::KeyPair::Identity, SecretBytes(idPrivate), idPublic);
    const QByteArray signedPrivate = bytesOf(bundle.signedkey().privatekey());
    const QByteArray signedPublic = bytesOf(bundle.signedkey().publickey());
    if (signedPrivate.isEmpty()) {
        LOG_ERROR(QStringLiteral("query key bundle failed, lack of sign private key."));
        return false;
    }
    if (signedPublic.isEmpty()) {
        LOG_ERROR(QStringLiteral("query key bundle failed, lack of sign public key."));
        return false;
    }
    store.setUserKeyBundle(user, SMKeysStore::KeyPair::Signed, SecretBytes(signedPrivate), signedPublic);
    // One-time keys are stored under their position in the answer, so the third goes in under 2.
    // An answer without any skips the loop and is judged by the final check alone.
    for (int i = 0; i < bundle.onetimeprekeys_size(); ++i) {
        const QByteArray otPrivate = bytesOf(bundle.onetimeprekeys(i).privatekey());
        const QByteArray otPublic = bytesOf(bundle.onetimeprekeys(i).publickey());
        if (otPrivate.isEmpty()) {
            LOG_ERROR(QStringLiteral("query key bundle failed, lack of ot private key %1.").arg(i));
            return false;
        }
        if (otPublic.isEmpty()) {
            LOG_ERROR(QStringLiteral("query key bundle failed, lack of ot public key %1.").arg(i));
            return false;
        }
        store.setUserKeyBundle(user, i, SecretBytes(otPrivate), otPublic);
    }
    // A bundle whose keys the store refused is no bundle.
    return store.contains(user, SMKeysStore::Table::Private);
}

// Either starts the next try, leaving the pending mark in place, or gives up, clears the mark and
// emits the failure signal.
void XmppManager::retryMyKeyBundle(KXmppStanza *stanza)
{
    auto *iq = dynamic_cast<MyKeyBundleQuery *>(stanza);
    if (!iq) {
        LOG_ERROR(QStringLiteral("query my key bundle! resultIq null"));
        emit queryMyKeyBundleFiled(QString());
        return;
    }
    const int tries = iq->tryCount();
    // Tries 0 to 5 ask again as 1 to 6; when try 6 fails, 6 < 6 is false and the query is over. A
    // request that cannot be sent also ends it here, whatever the count.
    if (tries < kLastTry && queryMyKeyBundle(tries + 1))
        return;
    LOG_ERROR(QStringLiteral("query my key bundle! failed Times:%1").arg(tries));
    // The mark goes before the signal, so that a slot reacting to the signal can ask for the
    // bundle again.
    keyStore().clearQueryPending(currentUsername());
    emit queryMyKeyBundleFiled(QString());
}

namespace {

// What differs between the friend and the group bundle.
struct PeerBundle
{
    // Held by reference, so the table must outlive the struct; both users pass a table at
    // namespace scope.
    const ResultLines &lines;
    const char *returnCodeLine;
    const char *failedTimesLine;
    // Queries again with the next try count; false when refused.
    std::function<bool(const QString &name, int tries)> requery;
    // Hands the answered bundle to the peer it belongs to.
    std::function<void(const QString &name, const QByteArray &serialised)> keep;
    std::function<void(bool result, const QString &name)> report;
    // Asked after keep, so it tells whether the keys are in the store and not merely whether the
    // server answered.
    std::function<bool(const QString &name)> present;
};

// Shared course of the friend and group results: keep the bundle, clear the pending mark, then
// report. A failure asks again through requery until the tries run out. nameOf reads the name from
// the request iq, so the result is filed under the name that was asked for.
template <typename Iq, typename Response>
void readPeerBundle(XmppResult result, KXmppStanza *stanza, const PeerBundle &kind,
                    QString (Iq::*nameOf)() const)
{
    auto *iq = resultIqOf<Iq>(stanza, kind.lines);
    // Without the iq there is no name to report or retry for, so no signal is emitted.
    if (!iq)
        return;
    const QString name = (iq->*nameOf)();
    Response response;
    const ResultOutcome outcome = readResult(result, *iq, &response, kind.lines);
    if (outcome.ok) {
        // Serialising the bundle again gives both response types one form, so keep needs no
        // template of its own.
        kind.keep(name, Protobuf::serializeToBytes(response.keybundle()));
        // Cleared even if the keys turn out not to be present: this query has been answered, and a
        // later queryPeerKeyBundle() may ask anew.
        keyStore().clearQueryPending(name);
        // True only when the keys are really there: a caller would otherwise
        // pull messages it still cannot read and ask again, round after round.
        kind.report(kind.present(name), name);
        return;
    }
    logReturnCode(kind.returnCodeLine, outcome);
    const int tries = iq->tryCount();
    // A requery is refused when the connection is lost, and the failure is then reported at once.
    // If try 2 fails while offline, the log names 2 and no further try is made.
    if (tries < kLastTry && kind.requery(name, tries + 1))
        return;
    LOG_ERROR(QString::fromLatin1(kind.failedTimesLine).arg(tries));
    keyStore().clearQueryPending(name);
    kind.report(false, name);
}

}  // namespace

void XmppManager::onQueryFriendKeyBundleResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    const PeerBundle kind = {
        friendBundleLines,
        "query friend key bundle failed",
        "query friend key bundle! failed Times:%1",
        [this](const QString &name, int tries) { return queryFriendKeyBundle(name, tries); },
        [](const QString &name, const QByteArray &bundle) {
            // A group member who is no contact has no record: the keys are
            // kept, and the identity key pinned, in the key store alone.
            if (User *user = XmppPeerStorage::instance()->user(name))
                user->setKeyBundle(bundle);
            else
                storePublishedBundle(keyStore(), e2eAddressOf(name), bundle);
        },
        [this](bool ok, const QString &name) { emit friendBundleQueried(ok, name); },
        [this](const QString &name) { return hasPeerKeyBundle(name); },
    };
    readPeerBundle<FriendKeyBundleQuery, FriendE2EKeyBundleQueryResponse>(result, stanza, kind,
                                                                          &FriendKeyBundleQuery::friendName);
}

void XmppManager::onQueryMucroomBundleResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    const PeerBundle kind = {
        mucroomBundleLines,
        "query muc room key bundle failed",
        "query muc room key bundle! failed Times:%1",
        [this](const QString &name, int tries) { return queryMucroomKeyBundle(name, tries); },
        [](const QString &name, const QByteArray &bundle) {
            // A bundle for a group without a record is dropped here. The report then depends on
            // whether the key store already holds keys for that group.
            if (Group *group = XmppPeerStorage::instance()->group(name))
                group->setKeyBundle(bundle);
        },
        [this](bool ok, const QString &name) { emit mucroomBundleQueried(ok, name); },
        [this](const QString &name) { return hasPeerKeyBundle(name); },
    };
    readPeerBundle<MucroomKeyBundleQuery, MucroomE2EKeyBundleQueryResponse>(result, stanza, kind,
                                                                            &MucroomKeyBundleQuery::mucroomName);
}

void XmppManager::onFriendKeysQueried(bool result, const QString &friendName)
{
    if (!result)
        LOG_INFO(QStringLiteral("XmppManager::onFriendKeysQueried failed"));
    // The waiting messages are released before the signal goes out. The store is checked again
    // because releasing with false marks the member as having no keys, and later messages are then
    // no longer kept for it.
    releaseMemberMessages(friendName, result && hasPeerKeyBundle(friendName));
    emit peerBundleKeyQueried(result, friendName);
}

// Messages wait under a member's name and not under a group's, so there is nothing to release
// here.
void XmppManager::onMucroomKeysQueried(bool result, const QString &mucroomName)
{
    if (!result)
        LOG_INFO(QStringLiteral("XmppManager::onMucroomKeysQueried failed"));
    emit peerBundleKeyQueried(result, mucroomName);
}

// Picks the table by the kind of name. It must agree with queryPeerKeyBundle(): a name that is
// never asked for has to count as held, or its callers would wait for nothing.
bool XmppManager::hasPeerKeyBundle(const QString &name) const
{
    // An empty name would otherwise fall through to the final true.
    if (name.isEmpty())
        return false;
    if (App::isUserIdString(name)) {
        if (name == customerServiceName())
            return true;
        // The own account is looked up by its private keys, another user by the public bundle.
        if (name == currentUsername())
            return keyStore().contains(name, SMKeysStore::Table::Private);
        return keyStore().contains(name, SMKeysStore::Table::Friend);
    }
    // A name made of a pair of user ids is a group, whose query brings private keys, hence the
    // private table.
    if (App::isUserIdPairString(name))
        return keyStore().contains(name, SMKeysStore::Table::Private);
    // Channels, bots and the like need no bundle.
    return true;
}

void XmppManager::queryPeerKeyBundle(const QString &name)
{
    // One query per name at a time: while one is pending, further requests for that name rely on
    // its answer.
    if (name.isEmpty() || keyStore().isQueryPending(name))
        return;
    // Starts as true so that names which are neither users nor groups end without a failure
    // signal; hasPeerKeyBundle() counts them as held.
    bool asked = true;
    if (App::isUserIdString(name)) {
        if (name == customerServiceName())
            return;
        if (name == currentUsername())
            queryMyKeyBundle(0);
        else
            asked = queryFriendKeyBundle(name, 0);
    } else if (App::isUserIdPairString(name)) {
        asked = queryMucroomKeyBundle(name, 0);
    }
    // A query that could not go out (no connection) has no answer to come:
    // what waits for the bundle learns now that it is not coming.
    if (!asked)
        emit peerBundleKeyQueried(false, name);
}

}  // namespace Xmpp
