// The file messages of a chat as the server lists them, newest or largest
// first, for the shared-media overview and the file clean-up list.

#include "xmpp/session/xmppmanager.h"

#include "core/text_checks.h"
#include "xmpp/codec/storagecodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/pagemessages.h"
#include "xmpp/session/resultreading.h"

#include "protobuf/velkchat.pb.h"

#include <memory>

namespace Xmpp {

namespace {

constexpr int kFileListSeconds = 60;
constexpr int kFileListRetries = 3;
// These values go into the request as its sort type, so they must stay as the server expects them.
constexpr int kNewestFirst = 1;
constexpr int kLargestFirst = 0;

// The last text has two placeholders, unlike the directory lines, and the two flags after it are
// set by position too.
const ResultLines sessionFileLines = {
    {"session file query Result failed !resultIq", LogLevel::Error},
    {"session file query Result failed", LogLevel::Warning},
    {"session file query Result failed", LogLevel::Warning},
    {"session file query Result failed !res.has_result()", LogLevel::Error},
    {"session file query Result failed. result:%1 %2", LogLevel::Error},
    false,
    true,
};
const ResultLines cloudFileLines = {
    {"cloud file query Result failed !resultIq", LogLevel::Warning},
    {"cloud file query Result failed", LogLevel::Warning},
    {"cloud file query Result failed", LogLevel::Warning},
    {"cloud file query Result failed !res.has_result()", LogLevel::Warning},
    {"cloud file query Result failed. result:%1 %2", LogLevel::Warning},
    false,
    true,
};

using FileListSignal = void (XmppManager::*)(QVector<Message *> *, qulonglong, const QString &);

// The list of an answer handed to the receivers, which copy the pointers
// they keep during the call; the messages stay in the message store. A
// failed answer hands on nothing.
template <typename IqClass, typename Response>
void emitFileList(XmppManager *manager, FileListSignal signal, XmppResult result, KXmppStanza *stanza,
                  const ResultLines &lines)
{
    const auto *iq = resultIqOf<IqClass>(stanza, lines);
    Response response;
    // The query is tested before readResult uses it. On failure no signal is emitted, so receivers
    // hear nothing of the request.
    if (!iq || !readResult(result, *iq, &response, lines).ok)
        return;
    // Only the vector is freed when the function returns; the pointers in it do not own their
    // messages. The signal is a parameter, so that one body serves both the session list and the
    // single file list.
    const auto messages = std::make_unique<QVector<Message *>>(storedPageMessages(response.msgcontent()));
    (manager->*signal)(messages.get(), response.totalcount(), iq->filter());
}

CloudFileQuery *cloudFileQuery(const QString &peer, quint64 index, quint64 length, const QString &filter,
                               int sortType)
{
    // The filter is not part of the request text built here. The query object keeps it, and
    // emitFileList passes it on with the answer.
    auto *iq = new CloudFileQuery(peer, filter);
    iq->setTo(serverDomain());
    iq->setRequestText(QString::fromLatin1(buildCapacityManagementGetRequest(peer, index, length, sortType)));
    return iq;
}

}  // namespace

// Takes one of two routes by the form of the peer's name, and both end in
// sessionFileQueryReceived. Returns true when sendRequest gave an id, which says that the request
// was taken, not that it was answered.
bool XmppManager::querySessionFiles(const QString &peer, int contentType, quint64 index, quint64 length,
                                    const QString &filter)
{
    // Any name that is not an account id, such as a group's, goes to the cloud file list. The
    // content type plays no part on this route.
    if (!App::isUserIdString(peer)) {
        return !sendRequest(cloudFileQuery(peer, index, length, filter, kNewestFirst), kFileListSeconds,
                            kFileListRetries, &XmppManager::onQueryGroupSessionFile)
                    .isEmpty();
    }
    auto *iq = new PublicPeerQuery(PublicPeerQuery::SessionFiles, filter);
    iq->setTo(serverDomain());
    // A chat between two users is named by both ids, the own one first: for user a and peer b the
    // text is a_b. Giving both names to one arg call fills them in a single pass, so a percent
    // sign in the first cannot be taken for a placeholder.
    iq->setRequestText(QString::fromLatin1(buildMessageManagementGetRequest(
        QStringLiteral("%1_%2").arg(currentUsername(), peer), contentType, index, length, filter)));
    return !sendRequest(iq, kFileListSeconds, kFileListRetries, &XmppManager::onQuerySingleSessionFile).isEmpty();
}

// Sends the same cloud request as the group route above, but sorted by size and with its own
// handler, so the answer reaches singleFileQueryReceived instead.
bool XmppManager::querySingleFile(const QString &peer, quint64 index, quint64 length, const QString &filter)
{
    return !sendRequest(cloudFileQuery(peer, index, length, filter, kLargestFirst), kFileListSeconds,
                        kFileListRetries, &XmppManager::onQuerySingleFileResult)
                .isEmpty();
}

void XmppManager::onQuerySingleSessionFile(Xmpp::XmppResult result, KXmppStanza *iq)
{
    // The query class and the response type must match what querySessionFiles sent on this route:
    // message management for a user, capacity management for a group.
    emitFileList<PublicPeerQuery, MessageManagementGetResponse>(this, &XmppManager::sessionFileQueryReceived,
                                                                result, iq, sessionFileLines);
}

void XmppManager::onQueryGroupSessionFile(Xmpp::XmppResult result, KXmppStanza *iq)
{
    emitFileList<CloudFileQuery, CapacityManagementGetResponse>(this, &XmppManager::sessionFileQueryReceived,
                                                                result, iq, sessionFileLines);
}

void XmppManager::onQuerySingleFileResult(Xmpp::XmppResult result, KXmppStanza *iq)
{
    // Reads the same types as the group handler; only the signal and the log lines differ, and
    // here every failure is logged as a warning.
    emitFileList<CloudFileQuery, CapacityManagementGetResponse>(this, &XmppManager::singleFileQueryReceived,
                                                                result, iq, cloudFileLines);
}

}  // namespace Xmpp
