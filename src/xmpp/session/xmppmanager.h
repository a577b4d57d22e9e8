#pragma once

#include "xmpp/iq/resulthandler.h"
#include "xmpp/iq/uploadtokencallback.h"
#include "xmpp/iq/serverdiscovery.h"
#include "xmpp/iq/xmppiqmanager.h"
#include "xmpp/iq/xmpppresencemanager.h"
#include "xmpp/iq/xmppresult.h"
#include "xmpp/codec/votecodecs.h"
#include "xmpp/messaging/xmppmessagemanager.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/session/groupjoinretry.h"
#include "xmpp/session/memberkeywaits.h"
#include "xmpp/session/xmppinfosyncmanager.h"
#include "xmpp/session/xmppsessiontypes.h"
#include "xmpp/store/resulthandlers.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppiq.h"
#include "kxmpp/kxmpplogger.h"
#include "kxmpp/kxmpppresence.h"

#include <QByteArray>
#include <QDateTime>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSslError>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <cstddef>
#include <functional>
#include <memory>

// Records of the schema that a few signals pass by pointer.
class AllBotsInfoSyncResponse;
class ChangedMessageSyncResponse;
class E2EKeysPrivateBundle;
class MucReviewInfo;
class MucVoteInfo;
class PeltoDirectory;
class QNetworkReply;
Q_DECLARE_OPAQUE_POINTER(MucReviewInfo *)
Q_DECLARE_OPAQUE_POINTER(MucVoteInfo *)
Q_DECLARE_OPAQUE_POINTER(PeltoDirectory *)

namespace Xmpp {

class CtrlMessage;
class MessageSession;
struct HistoryStretch;

// The signed-in account's user name that currentUsername() reports; the
// connection life cycle sets it at sign-in.
void setSignedInUser(const QString &user);

// The one object through which the program talks to the chat server. It
// owns the XMPP client and the extensions that track custom requests,
// presences and chat messages, turns every user-level operation into a
// custom IQ and every answer into one of its signals, and keeps the little
// session state other parts read directly: who is signed in, the access
// token and the connection's progress.
//
// One instance per process, made by init and kept until exit, on the GUI
// thread. Everything runs there but loadLocalData (a storage worker) and
// what its members say otherwise.
//
// The signals and slots are declared in a fixed order: their positions in
// the meta-object are what the interface connects to.
class XmppManager : public QObject, public XmppCallBack
{
    Q_OBJECT

public:
    // Progress of the connection, read by the main window whenever
    // velkConnectStateChanged fires.
    enum ConnectProgress {
        ProgressNone = 0,
        ProgressStopped = 2,
        ProgressServerExchange = 3,
        ProgressServerAnswered = 4,
        ProgressReconnecting = 5,
        ProgressUpgradingDatabase = 6,
        ProgressDatabaseReady = 7,
        ProgressFetchingData = 8,
        ProgressSessionsFetched = 9,
        ProgressOnline = 10,
    };

    // The state of the stream itself, whatever the progress says.
    enum ConnectState { NotConnected = 0, Connecting = 1, Connected = 2 };

    ~XmppManager() override;

    // Makes the instance and wires it when there is none; every call makes
    // sure the security-key checker and the server information exist.
    static void init();
    // Null before init.
    static XmppManager *instance();

    // Makes sure the peer and message stores exist.
    static void initialiseData();
    // Restores the signed-in account's peers and switches the topic
    // registry to it; storage worker thread.
    static void loadLocalData();
    // Restores them unless this run already has them or filled lists of its
    // own, which are not replaced under whoever holds their peers; not
    // before the account's databases are open, as empty lists would then
    // count as loaded.
    static void loadStoredPeersIfMissing();
    // Forgets the signed-in session: its tables, stores, user name, keys and
    // the requests and sends still waiting for an answer.
    static void clearSessionData();

    static QString currentUsername();
    // The configured customer-service account, else "customerservice".
    static QString customerServiceName();
    static void setCustomerServiceName(const QString &name);
    // Only the fixed name "customerservice" (case-sensitive) is one.
    static bool isCustomerServicePeer(const QString &name);

    int connectState() const;
    // Every change of connectProgress goes through here: the main window
    // reads the new value when velkConnectStateChanged fires.
    void setConnectProgress(int progress);

    void onLoginTokenInvalid();

    KXmppClient &client() { return m_client; }
    XmppIqManager &iqManager() { return m_iqManager; }
    XmppPresenceManager &presenceManager() { return m_presenceManager; }
    XmppMessageManager &messageManager() { return m_messageManager; }
    XmppInfoSyncManager &infoSyncManager() { return m_infoSyncManager; }

    // The interface's security mode, which lives above the session; off
    // until the application sets where to read it.
    void setSecurityModeSource(std::function<bool()> source) { m_securityMode = std::move(source); }
    // Told when the sign-in waits for a step the server did not answer: the
    // step ("roster", "account sync", "changed sessions"), the try to come
    // and the seconds before it.
    using SignInWaiting = std::function<void(const QString &step, int attempt, int seconds)>;
    void setSignInWaitingListener(SignInWaiting listener) { m_signInWaiting = std::move(listener); }
    // Turns the security mode on when the server withdraws plain mode; unset
    // until the application installs it.
    void setSecurityModeSwitch(std::function<void()> turnOn) { m_turnOnSecurityMode = std::move(turnOn); }
    const std::function<void()> &securityModeSwitch() const { return m_turnOnSecurityMode; }
    // Turns it off again (an account with a passcode signs in); unset, the
    // step is skipped.
    void setSecurityModeOffSwitch(std::function<void()> turnOff) { m_turnOffSecurityMode = std::move(turnOff); }

    // The connection test of requests that go out only while connected:
    // false, with the line when one is given, when the stream is not.
    bool ensureConnected(const char *refusalLine = nullptr) const;

    // Pending friend requests: user -> the text that came with the request.
    QMap<QString, QString> friendRequests() const { return m_friendRequests; }
    // Replaces an older request of the user, then tells the chat list.
    void addFriendRequest(const QString &user, const QString &text);
    void removeFriendRequest(const QString &user, bool notify);

    // Sends a custom request whose result comes back to slot. Returns the request's id whenever the IQ tracker took the
    // request, also when its first write failed and the tracker will resend
    // it; empty only when the tracker refused it. Takes the IQ in any case.
    QString sendRequest(KXmppIq *iq, int timeoutSeconds, int retries, ResultSlot<XmppManager> slot);
    // The same for a handler a caller passed in (may be null).
    QString sendRequest(KXmppIq *iq, int timeoutSeconds, int retries,
                        const QSharedPointer<XmppAbstractResultHandler> &handler);
    // The same for a receiver made by the caller (null: nobody waits).
    QString sendRequest(KXmppIq *iq, int timeoutSeconds, int retries, const XmppIqReceiver &receiver);
    // A request nobody waits for: its outcome is only the tracker's logging.
    QString sendRequest(KXmppIq *iq, int timeoutSeconds, int retries, std::nullptr_t)
    {
        return sendRequest(iq, timeoutSeconds, retries, XmppIqReceiver());
    }
    // The receiver bound to this manager's result slot.
    XmppIqReceiver makeResultHandler(ResultSlot<XmppManager> slot);

    // Group creation and membership (grouprequests.cpp). Each returns the
    // request's id, empty when it was not taken or, for the invitation,
    // when nobody is left to invite.
    QString createGroup(const QString &name, const QStringList &members, const QString &subject,
                        const QString &note, bool memberHide);
    QString leaveGroup(const QString &group, const QSharedPointer<XmppAbstractResultHandler> &handler);
    QString disbandGroup(const QString &group, const QSharedPointer<XmppAbstractResultHandler> &handler);
    QString inviteGroupMembers(const QString &group, const QStringList &members);
    QString kickGroupMembers(const QString &group, const QStringList &members,
                             const QSharedPointer<XmppAbstractResultHandler> &handler);
    QString transferGroupOwner(const QString &group, const QString &newOwner,
                               const QSharedPointer<XmppAbstractResultHandler> &handler);
    // Who of a group has read one of its messages; empty while not
    // connected, for an empty group or message id, or when not taken.
    QString fetchGroupMessageStatus(const QString &group, const QString &messageId);
    // Enters the group's room as the signed-in user, with the room's history
    // since that time; always true.
    bool sendJoinGroupPresence(const QString &group, const QDateTime &since);
    // Starts a new round of tries; false when the first was not taken.
    bool joinAllGroups();
    void setGroupJoinRetry(const GroupJoinRetry &retry) { m_groupJoinRetry = retry; }

    // Join applications and their records (groupapplications.cpp). A
    // reply record is group -> requester.
    QString applyToJoinGroup(const QString &group, const QString &reason,
                             const QSharedPointer<XmppAbstractResultHandler> &handler);
    // Each drops the record's applications from the received tables first.
    QString acceptJoinRequest(const QMap<QString, QString> &record,
                              const QSharedPointer<XmppAbstractResultHandler> &handler = {});
    QString rejectJoinRequest(const QMap<QString, QString> &record,
                              const QSharedPointer<XmppAbstractResultHandler> &handler = {});
    QString fetchGroupApplicationRecords();
    // The records asked for again because a notice changed them. While the
    // answer to such a request is on its way, later notices have them asked
    // for once more after it, not once each.
    void refetchGroupApplicationRecords();
    void resetGroupApplicationRecords();
    void dropGroupApplications(const QMap<QString, QString> &record);
    QMap<QString, QMap<QString, QString>> groupApplicationRecords() const { return m_groupApplications; }
    QMap<QString, int> groupApplicationCounts() const { return m_groupApplicationCounts; }
    QMap<QString, QList<QMap<QString, QString>>> groupApplicationLists() const { return m_groupApplicationLists; }
    QMap<QString, QString> findGroupApplicationRecord(const QString &group) const
    {
        return m_groupApplications.value(group);
    }
    bool hasGroupApplicationRecord(const QString &group) const { return m_sentGroupApplications.contains(group); }
    // Drops the group's received applications from every table: a group
    // the account no longer holds has none to count or answer.
    void removeGroupApplicationRecord(const QString &group);

    // The user search by a key; its answer comes as usersSearched.
    QString searchUsers(const QString &key);

    // The public directory and the searches (directoryqueries.cpp). The
    // page queries return an empty id when the request was not taken.
    QString queryPublicUser(quint64 index, quint64 length, const QString &filter);
    // Groups count from index 1.
    QString queryPublicGroup(quint64 index, quint64 length, const QString &filter);
    QString searchPublicUsers(const QString &filter);
    QString searchPublicGroups(const QString &filter);
    // A receiver of publicUsersSearchReceived or publicGroupsSearchReceived
    // that takes the answer's peers says so while the signal runs; the peers
    // of an answer nobody took (its screen closed meanwhile) are freed after it.
    void keepSearchAnswer() { m_searchAnswerKept = true; }
    QString searchGroupsForCardMsg(const QString &key);

    // Group properties, switches and public ids (groupproperties.cpp).
    bool setGroupOnlyAudio(const QString &group, bool on);
    bool setGroupOnlyOwnerVoice(const QString &group, bool on);
    bool setGroupMemberSendTopMessage(const QString &group, bool on);
    bool setGroupAutoRequestAgree(const QString &group, bool on);
    bool setGroupMemberHide(const QString &group, bool on);
    // Only while connected.
    bool setGroupSubject(const QString &group, const QString &subject);
    // An empty list leaves the group without managers.
    QString setGroupManagers(const QString &group, const QStringList &managers);
    // The own account (no other user) or a group.
    bool setScreenshotPunish(const QString &peer, bool on);
    QString editGroupPhoto(const QString &group, const QString &avatarUrl,
                           const QSharedPointer<XmppAbstractResultHandler> &handler);
    bool setGroupRemoteDestroy(const QString &group, bool on);
    bool setGroupPublicSwitch(const QString &group, bool on);
    bool setGroupVelkIdSearchable(const QString &group, bool on);
    // Only while connected; the own account (no other user) or a group.
    bool setVelkId(const QString &peer, const QString &velkId);

    // The security-key data the server keeps for an account (keydata.cpp);
    // empty while not connected or nobody is signed in.
    QString operateVskeyData(const QString &bareJid);

    // Contacts and subscriptions (contactrequests.cpp). The roster
    // operations return whether their presence went out.
    bool hasFriendRequest(const QString &user) const { return m_friendRequests.contains(user); }
    bool isSubscriptionPending(const QString &user) const;
    bool subscribeContact(const QString &user, const QString &reason);
    bool acceptSubscription(const QString &user, const QString &reason, bool subscribeBack);
    bool refuseSubscription(const QString &user, const QString &reason);
    bool removeContact(const QString &user, const QString &reason);
    bool autoAddUser(const QString &user);
    bool setPushState(const QString &peer, bool on);
    bool isUserOnline(const QString &user) const;
    QPair<bool, QString> onlineStatus(const QString &user) const;
    // A subscription request the roster saw, from the address prosody
    // stamped: accepted when the user is already subscribed to, else kept
    // as a friend request.
    void takeSubscriptionRequest(const QString &bareJid, const QString &reason);
    // The address of a group's room on the server's group service.
    static QString groupRoomAddress(const QString &group);

    // The account's own changes. A password of fewer than 6 characters is
    // refused unsent; the outcome comes as changePasswordResult, and on the
    // password sign-in the new password replaces the configuration's and
    // the saved account's. The public-information setters send only their
    // field and wait for no answer (duty and label only while connected).
    // An alias goes only to a contact; setUserAliasResult follows.
    bool isCurrentPassword(const QString &text);
    bool changePassword(const QString &newPassword);
    bool setUserPublicNickname(const QString &nickname);
    bool setUserPublicPhoto(const QString &originalUrl, const QString &thumbUrl);
    bool setUserPublicShowPhone(bool show);
    bool setUserPublicScreenshotPunish(bool on);
    bool setUserPublicDuty(const QString &duty);
    bool setUserPublicLabel(const QString &label);
    bool setUserAlias(const QString &userName, const QString &alias);

    // Group votes and reviews. Each returns the request's id, or an empty
    // one (with one log line, nothing sent) while disconnected or when the
    // request is outside what a member may ask; its outcome comes as the
    // matching result signal. Texts go trimmed; option indexes are
    // positions in the vote's own option list.
    QString createGroupVote(const PeerName &groupName, const QString &subject, const QStringList &options,
                            int maxOptionsPerVoter, const QList<AttachmentPair> &attachments, int visibility);
    QString queryGroupVote(const PeerName &groupName, quint64 voteId);
    QString queryGroupVoteList(const PeerName &groupName);
    QString submitGroupVote(const PeerName &groupName, quint64 voteId, const QList<int> &optionIndexes,
                            const QString &feedback);
    QString closeGroupVote(const PeerName &groupName, quint64 voteId);
    QString deleteGroupVote(const PeerName &groupName, quint64 voteId);
    QString createGroupReview(const PeerName &groupName, const QString &subject,
                              const QList<AttachmentPair> &attachments, int visibility,
                              const QList<ReviewItem> &items);
    QString queryGroupReviewList(const PeerName &groupName);
    QString queryGroupReview(const PeerName &groupName, quint64 reviewId);
    QString submitGroupReview(const PeerName &groupName, quint64 reviewId, const QString &feedback,
                              const QList<ReviewScore> &scores);
    QString closeGroupReview(const PeerName &groupName, quint64 reviewId);
    QString deleteGroupReview(const PeerName &groupName, quint64 reviewId);
    // Starts the server discovery for the deployment the user chose, else
    // the one named in "server_host" beside the program, else "tvx".
    static void discoverLocalServer();
    // Which deployment name to discover, given the stored selection and the
    // program's folder; *store tells whether to keep it as the selection.
    static QString localServerName(const QString &storedSelection, const QString &programFolder, bool *store);

    // Login routes (loginroutes.cpp). Each fills the client configuration
    // anew, writes progress 3 and starts the stream; false, with nothing
    // changed, when a required argument is a null string.
    bool passwordLogin(const QString &user, const QString &password, const QString &resource, bool autoReconnect);
    bool login(const QString &user, const QString &token, const QString &resource, const QString &sessionId,
               bool autoReconnect);
    // Always true.
    bool logout();
    // The desktop login request; its outcome is desktopLoginRequest.
    void requestPcLogin(const QMap<QString, QString> &params);
    void desktopLoginRequestResult(QNetworkReply *reply);
    // The partner platform's sign-on, then a password login with the
    // account it names; true when the request was started.
    bool tokenLogin(int type, const QString &token, const QString &resource);
    // The partner's own id of the user, from the quorb sign-on.
    static QString partnerUserId();

    // The data fetch after the databases are ready or after a reconnect;
    // also called by the dialog-list load task. Always true.
    bool fetchAllData();

    // The account sync (accountsyncrequests.cpp). The full request asks for
    // the seven kinds with the held versions; its applied answer is
    // allSyncFetched. The one-kind syncs take a version, -1 meaning the held
    // one of the kind; the group sync covers every group, whichever named
    // one set it off. Each is false when nothing went out.
    bool allSyncWithVersion();
    bool syncPublicInfoWithVersion(qint64 version = -1);
    bool syncPrivateInfoWithVersion(qint64 version = -1);
    bool syncFriendInfoWithVersion(qint64 version = -1);
    bool syncGroupInfoWithVersion(const QString &name, qint64 version = -1);
    bool syncChannelInfoWithVersion(qint64 version = -1);
    bool syncGlobalParamWithVersion(qint64 version = -1);
    // Forgets the versions held for the signed-in account, so the next
    // sign-in loads them again from storage.
    void resetSyncState();

    // The changed-session sync of every sign-in (changedsessions.cpp); its
    // answer brings the chats up to date and takes the sign-in online.
    bool fetchChangedSessions();
    // Chat history from the server (sessionpulls.cpp). A pull asks for
    // length messages of the chat with peer (negative: counted back from
    // seqNo) and waits for the peer's key bundle when it is not known yet.
    // Towards newer ones the stretch ends below a message the server
    // numbered: where the server cuts its answer short, the rest is asked.
    bool pullSessionMessages(const QString &peer, qint64 seqNo, qint64 length);
    // At once, as asked; the messages arrive as received ones.
    bool requestChatMessages(const QString &sessionId, qint64 seqNo, qint64 length);
    // Half a second later, as an older page of the chat; false for an empty
    // id or length.
    bool requestChatMessages(const QString &sessionId, int seqNo, int length);
    // Up to count messages older than seqNo; false while disconnected, at
    // the chat's first message or while a page of it is on its way.
    bool requestHistoryPage(const QString &peerName, int seqNo, int count);
    // The server's statuses of the shown messages from firstUid to lastUid.
    bool requestChatMessageStatus(Peer *peer, const QString &firstUid, const QString &lastUid);
    // Removes the chat's stored messages from the one numbered seqNo back
    // (messagestatus.cpp); what never reached the server stays.
    void clearPeerMsgsBeforeSeqno(const QString &peerName, qint64 seqNo);

    // Key bundles (keybundles.cpp). times is the try count, 0 at first.
    bool queryMyKeyBundle(int times);
    bool queryFriendKeyBundle(const QString &friendName, int times);
    bool queryMucroomKeyBundle(const QString &mucroomName, int times);
    bool hasPeerKeyBundle(const QString &name) const;
    void queryPeerKeyBundle(const QString &name);

    // The available presence that ends a sign-in (progress 10, xmppOnline).
    bool sendOnlinePresence();
    // The local welcome note of the cloud-notes chat, stored and announced.
    void insertCloudWelcomeMessage();
    // Tells the application server where the logs it asked for went.
    // Always true; the answer is not looked at.
    bool uploadCollectedLogs(const QString &collectId, const QString &logUrl);

    // The access token of the live session; empty while disconnected.
    QString loginAccessToken() const { return m_loginAccessToken; }
    // The user name the latest connection replaced (empty on the first
    // connection of a run, and after a sign-in that ended before its
    // database step started).
    static QString previousUsername();

    // What starts the call services once the session is up; unset, the
    // step is skipped.
    struct CallServices
    {
        std::function<void(const QString &server, const QString &user, quint16 port)> startSipUserAgent;
        std::function<void()> initVideoEngine;
    };
    void setCallServices(CallServices services) { m_callServices = std::move(services); }
    // Addresses a built (and, where needed, encrypted) chat stanza by its
    // chat type and hands it to the message manager with 10 s and 6 tries;
    // false when it refuses or the peer name cannot stand in an address. One
    // the stream did not take now is kept and written again: true, and the
    // holder hears its outcome.
    bool sendMessage(const QString &peerName, ChatMessage *stanza, const ResultHandlerPtr &holder = ResultHandlerPtr());
    // Tells the server's receipt service that the pushed stanza arrived.
    bool sendServerReceiptAck(const QString &stanzaId);

    // Department members, storage space and upload tokens
    // (storagerequests.cpp).
    QString queryDepartmentPublicUsers(quint64 departmentId, quint64 index, quint64 length, const QString &filter);
    QString queryCloudNotesCapacity();
    QString querySessionCapacity(const QString &peer);
    // The file messages of a chat (filelists.cpp): a single chat's of one
    // content type, or a group's, newest first; or the chat's files largest
    // first. Each returns whether the request was taken.
    bool querySessionFiles(const QString &peer, int contentType, quint64 index, quint64 length,
                           const QString &filter);
    bool querySingleFile(const QString &peer, quint64 index, quint64 length, const QString &filter);
    QString queryAccountCapacity();
    bool requestUploadToken(const QString &receiver, const QString &policy, quint64 size,
                            const UploadTokenCallback &callback);
    QString requestSeaweedUploadToken(const QString &peer, quint64 size);
    // Receipts and remote destruction (receipts.cpp). Receipts go only for
    // stored messages and while the account's receipts switch is on; each
    // returns the control message's id, empty when nothing was sent.
    QString sendRecvReceipt(const QString &peer, const QString &messageId,
                            const ResultHandlerPtr &holder = ResultHandlerPtr());
    QString sendReadReceipt(const QString &messageId, const ResultHandlerPtr &holder = ResultHandlerPtr());
    // Burn-after-reading and media messages are reported to the holder at
    // once instead: they are confirmed when burnt, played or opened.
    void sendReadReceipt(const QString &peer, const QStringList &messageIds,
                         const ResultHandlerPtr &holder = ResultHandlerPtr());
    QString sendUserReadReceipt(const QString &peer, const QString &messageId,
                                const ResultHandlerPtr &holder = ResultHandlerPtr());
    QString sendGroupReadReceipt(const QString &group, const QStringList &messageIds, bool all,
                                 const ResultHandlerPtr &holder = ResultHandlerPtr());
    // No ids: the whole conversation. False when refused or when the peer
    // is neither a user nor a group.
    bool sendRemoteDestroy(const QString &peer, const QStringList &messageIds);
    bool sendRemoteDestroyReceipt(const QString &peer, const QStringList &messageIds, const QString &commandId);
    bool sendRemoteDestroyReceipt(const QString &peer, const QString &sender, const QString &commandId);

    // Session changes the account's other devices follow
    // (sessionchanges.cpp); true when the request was started. Only
    // sequence numbers above 0 are sent. The unread clearing needs the
    // connection and is true without a request for the customer-service
    // chat and the chat with oneself.
    bool deleteSession(const QString &peer);
    bool deleteSessionMessages(const QString &peer, const QList<int> &seqNos);
    bool cleanSessionUnread(const QString &peer);

    // Call control to the members' clients and the conference invitation
    // (callcontrol.cpp). Members are maps with a "name"; the caller must be
    // the signed-in user and addressees names without "@", "/" or blanks
    // (others are skipped with a log line). The second text of the kick and
    // the output switches is not sent. The invitation needs members and,
    // less the signed-in user, someone to notify, else its id is empty.
    bool voipCall(const QString &callId, const QString &caller, const QString &subject, const QVariantList &callees,
                  bool isVideo, bool isConference);
    bool voipCallDuringVideo(const QString &callId, const QString &caller, const QString &subject,
                             const QVariantList &callees, const QVariantList &recipients, bool isVideo,
                             bool isConference);
    bool voipKick(const QString &callId, const QString &unusedText, const QString &peer, const QString &caller,
                  const QVariantList &callees);
    bool voipAudioCtrl(const QString &callId, const QString &unusedText, const QString &peer, const QString &caller,
                       const QVariantList &callees, bool outputSwitch);
    bool voipVideoCtrl(const QString &callId, const QString &unusedText, const QString &peer, const QString &caller,
                       const QVariantList &callees, bool outputSwitch);
    QString voipVideoInviteRequest(const QString &callId, const QString &subject, const QStringList &members,
                                   const QStringList &pushList);

    // The user's own entries: department, settings, search switches, away
    // state and the push registration (settingsrequests.cpp). A switch name
    // other than "phonesearch" and "velkidsearch" is refused: empty id,
    // nothing sent. The away and push requests go only while connected
    // with a user name; the sign-in registers the push service and the
    // logout removes it only on the quorb edition.
    QString setDepartment(quint64 departmentId);
    QString setDepartmentGroup(const QString &group);
    QString setUserProperty(const QString &name, bool on);
    QString setUserSearchable(bool on, const QString &switchName);
    QString setAway();
    QString clearAway();
    QString registerPush();
    QString unregisterPush();
    static bool isQuorbEdition();

    // The cloud notes' categories (categoryrequests.cpp). A name outside 1
    // to 45 characters is refused: empty id, one log line.
    QString createVelkCloudCategory(const QString &name, quint64 parentId);
    QString queryVelkCloudCategories();
    QString deleteVelkCloudCategory(quint64 categoryId);
    QString modifyVelkCloudCategory(quint64 categoryId, const QString &name);
    QString setVelkCloudCategoryMessages(quint64 categoryId, const QVector<SeqNo> &seqNos, quint64 fromId);
    QString queryVelkCloudCategoryMessages(quint64 categoryId, quint64 index);

    // Channels and bots (channelrequests.cpp): searches by a typed key
    // (exact or by part) or by inner id, and the subscriptions. Each returns
    // the request's id, empty while disconnected (with its warning) or when
    // refused. A search merges what it finds into the peer store and never
    // subscribes.
    QString searchChannel(const QString &key, bool exact);
    QString searchChannel(const QString &innerId);
    QString subscribeChannel(const QString &innerId);
    QString unsubscribeChannel(const QString &innerId);
    QString searchBot(const QString &key, bool exact);
    QString searchBot(const QString &innerId);
    QString subscribeBot(const QString &innerId);
    QString unsubscribeBot(const QString &innerId);
    // A channel's article history and the top articles in pages of 60
    // (articlequeries.cpp).
    QString queryChannelArticleHistory(const QString &innerId, quint64 index, quint64 length);
    QString queryChannelTopArticles(quint64 index);
    // A group's attention messages and pinned messages, and the workspace
    // applications (groupattention.cpp). Only while connected and signed in,
    // and for a named group; else an empty id and nothing sent. Pages go
    // towards older messages from the start number, which stays 64-bit.
    QString getGroupAttentionMessages(const QString &group, quint64 startSeqNo, int pageSize);
    // Waits for no answer: the mark changes when the server's presence says so.
    QString setGroupAttentionMessage(const QString &group, quint64 seqNo, bool attention);
    QString confirmGroupTopMessage(const QString &group, const QList<quint64> &seqNos);
    QString getGroupTopMessages(const QString &group, quint64 startSeqNo, int pageSize);
    QString requestWorkspace();

    int connectProgress = ProgressNone;

signals:
    void xmppOnline();
    void velkConnectStateChanged();
    void serverParamAutoAddFriendChange(bool status);
    void serverForbiddenEditUserBasicinfoChange(bool status);
    void serverSupportGroupWaterMarkChange(bool status);
    void serverSupportWorkspaceChange(bool status);
    void upgradingDB();
    void upgradedDB();
    void allSyncFetched();
    void sslFatalError();
    void serverDiscoverFailed();
    void serverDiscoverSucceed();
    void connectionChanged();
    void loginSucceed();
    void reloginSucceed();
    void loginFailed(Xmpp::XmppAuthFailCode failCode, const QString &description = QString());
    void logoutSucceed();
    void contactsFetched();
    void groupsFetched();
    void groupHistoryFetched(QString &groupname, const QStringList &groupHistory);
    void desktopLoginRequest(int returnCode, const QString &sessionID);
    void xmppStreamError(Xmpp::XmppStreamError errorCode, const QString &errroInfo);
    void groupMessageStatusFetched(const QString &id, const QString &groupName, int, const QStringList &unreadMembers,
                                   const QStringList &readMembers);
    void peerBundleKeyQueried(bool result, const QString &peername);
    void queryMyKeyBundleFiled(const QString &errorInfo);
    void friendBundleQueried(bool result, const QString &friendName);
    void mucroomBundleQueried(bool result, const QString &mucroomName);
    void userSubscribedReqeust();
    void groupJoinReqeust();
    void userAndGroupInform();
    void groupDestroyed();
    void newPeerAdded(const PeerName &name);
    void peersLoaded();
    void peersUserUpdated(User *u);
    void peersUserAdded(User *u);
    void peersGroupUpdated(Group *g);
    void peersGroupAdded(Group *g);
    void peersPeerRemoved(Peer *p);
    void peersGroupMembersRemoved(Peer *p, const QStringList &members);
    void peersContactsUpdated();
    void peersGroupsUpdated();
    void peersContactsFetched();
    void peersGroupsFetched();
    void peersSubscribedChannelsUpdated();
    void peersSubscribedChannelsAdded(const QString &name);
    void peersSubscribedChannelsRemoved(const QString &name);
    void peersChannelsUpdated(const QString &name);
    void peersChannelsAdded(const QString &name);
    void peersChannelsRemoved(const QString &name);
    void peersSubscribedBotsUpdated();
    void peersSubscribedBotsAdded(const QString &name);
    void peersSubscribedBotsRemoved(const QString &name);
    void peersBotsUpdated(const QString &name);
    void peersBotsAdded(const QString &name);
    void peersBotsRemoved(const QString &name);
    void peersSelfUpdated();
    void peersSelfVelkChanged();
    void peersPublicSwitchChanged(bool ps);
    void peersGroupPublicSwitchChanged(bool ps);
    void peersGroupVelkIdSearchableChanged(bool as);
    void peersRemoteDestorySwitchChanged(bool ps);
    void incomingVoipCall(const PeerName &peer, const QString &callId, const QString &subject, const QString &caller,
                          const QVariantList &callees, bool isVideo, bool isConference);
    void incomingVoipKick(const PeerName &peer, const QString &callId, const QString &caller,
                          const QVariantList &callees);
    void incomingVoipAudioCtrl(const PeerName &peer, const QString &callId, const QString &caller,
                               const QVariantList &callees, bool flag);
    void incomingVoipVideoCtrl(const PeerName &peer, const QString &callId, const QString &caller,
                               const QVariantList &callees, bool flag);
    void translateAttention(const PeerName &peer, const QString &uid);
    void newMessageReceived(Message *message);
    void onlineNewMessageReceived(Message *message);
    void recvReceiptReceived(const PeerName &peer, const QString &uid);
    void readReceiptReceived(const PeerName &peer, const QString &uid);
    void burnReceiptReceived(const PeerName &peer, const QStringList &uids);
    void groupSomeoneReadReceiptReceived(const PeerName &peer, const QString &uid);
    void groupAllReadReceiptReceived(const PeerName &peer, const QString &uid);
    void groupSomeoneBurntReceiptReceived(const PeerName &peer, const QString &uid);
    void groupAllBurntReceiptReceived(const PeerName &peer, const QString &uid);
    void remoteDestroyReceived(const PeerName &peer, const QStringList &uids);
    void peerRemoteDestroyReceived(const PeerName &peer, const PeerName &user, qulonglong timestamp = 0);
    void logsCollectionCmdReceived(const QString &collectId, const QString &startTime, const QString &endTime);
    void groupApplicationRecordsFetched();
    void groupsSearched(const QString &id, Xmpp::XmppResult result, const QVector<Peer *> &groups);
    void usersSearched(const QString &id, Xmpp::XmppResult result, const QVector<Peer *> &users);
    void groupsSearchedForCardMsg(const QString &id, Xmpp::XmppResult result, const QVector<Peer *> &groups,
                                  bool found);
    void updateDialog(const QString &peerName);
    void deleteDialog(const QString &peerName);
    void deleteAllDialog();
    void groupCreated(const QString &id, Xmpp::XmppResult result, const QString &info);
    void destroyMsgItem(const PeerName &peer, const QStringList &uids);
    void deleteLocalMsgReceived(const PeerName &peer, const QStringList &uids);
    void deleteSessionReceived(const PeerName &peer);
    void cleanSessionUnreadReceived(const PeerName &peer);
    void peerUnreadUpdate(const PeerName &peer);
    void vskeyOperateReceived(Xmpp::XmppResult requestResult, const QString &id, int type,
                              const QString &responseBase64);
    void publicUserQueryReceived(const QString &id, QVector<Peer *> *peers, qulonglong total,
                                 const QString &filter = QString());
    void publicUsersSearchReceived(const QString &id, Xmpp::XmppResult result, const QVector<Peer *> &groups);
    void publicGroupQueryReceived(const QString &id, QVector<Peer *> *peers, qulonglong total,
                                  const QString &filter = QString());
    void publicGroupsSearchReceived(const QString &id, Xmpp::XmppResult result, const QVector<Peer *> &groups);
    void sessionFileQueryReceived(QVector<Message *> *msgs, qulonglong total, const QString &filter = QString());
    void singleFileQueryReceived(QVector<Message *> *msgs, qulonglong total, const QString &filter = QString());
    void historyMsgPulled(Xmpp::Peer *peer);
    void verifyPasscodeWhenFirstLogin();
    void changePasswordResult(bool flag, const QString &description);
    void setUserAliasResult(bool flag, const QString &username, const QString &alias);
    void createVelkCloudCategoryResult(bool flag, qulonglong resid, const QString &info);
    void queryVelkCloudCategoryResult(bool flag, const QVector<PeltoDirectory *> &dirs, const QString &info);
    void deleteVelkCloudCategoryResult(bool flag, qulonglong resid, const QString &info);
    void modifyVelkCloudCategoryResult(bool flag, qulonglong resid, const QString &info);
    void setVelkCloudCategoryMsgResult(bool flag, qulonglong resid, const QVector<Xmpp::SeqNo> &seqnos,
                                       qulonglong fromid, const QString &info);
    void queryVelkCloudCategoryMsgResult(bool flag, qulonglong categoryId, QVector<Message *> &msgs, qulonglong total,
                                         const QString &info);
    void setDepartmentIDResult(bool flag, qulonglong departmentid, const QString &info);
    void setDepartmentGroupResult(bool flag, const QString &departmentGroup, const QString &info);
    void queryDepartmentPublicUserResult(bool flag, qulonglong departmentid, QVector<Xmpp::User *> &users,
                                         qulonglong total, const QString &filter, const QString &info);
    QString sessionVelkCloudCapacityUpdate(bool flag, const QString &username, const QString &info);
    void receiveAttentionMsg(const PeerName &name);
    void receiveAtMsg(const PeerName &name);
    void receiveReplayMsg(const PeerName &name);
    void createVoteResult(bool flag, const PeerName &groupName, const QString &createID, qulonglong voteID,
                          const QString &info);
    void queryGroupVoteResult(bool flag, const PeerName &groupName, void *vinfo, const QString &info);
    void queryGroupVoteListResult(bool flag, const PeerName &groupName, QList<MucVoteInfo *> *list,
                                  const QString &info);
    void submitGroupVoteResult(bool flag, const PeerName &groupName, qulonglong voteID, const QString &info,
                               int errorCode);
    void closeGroupVoteResult(bool flag, const PeerName &groupName, qulonglong voteID, const QString &info);
    void deleteGroupVoteResult(bool flag, const PeerName &groupName, qulonglong voteID, const QString &info);
    void createReviewResult(bool flag, const PeerName &groupName, const QString &createID, qulonglong reviewID,
                            const QString &info);
    void queryGroupReviewListResult(bool flag, const PeerName &groupName, QList<MucReviewInfo *> *list,
                                    const QString &info);
    void queryGroupReviewResult(bool flag, const PeerName &groupName, void *rinfo, const QString &info);
    void submitGroupReviewResult(bool flag, const PeerName &groupName, qulonglong reviewID, const QString &info,
                                 int errorCode);
    void closeGroupReviewResult(bool flag, const PeerName &groupName, qulonglong reviewID, const QString &info);
    void deleteGroupReviewResult(bool flag, const PeerName &groupName, qulonglong voteID, const QString &info);
    void setVelkIDResult(int errorCode, const QString &info);
    void setGroupVelkIDResult(int errorCode, const QString &info);
    void searchChannelResult(const QString &id, const QString &key, const QStringList &resultIDs, int errorcode,
                             const QString &info);
    void subscribeChannelResult(const QString &channelName, int errorCode, const QString &info);
    void unsubscribeChannelResult(const QString &channelName, int errorCode, const QString &info);
    void queryChannelArticleHistoryResult(const QString &id, const QString &channelName,
                                          const QStringList &articleContent, qulonglong total, int errorcode,
                                          const QString &info);
    void queryChannelTopArticleResult(const QString &id, const QString &articlesJson, qulonglong total, int errorcode,
                                      const QString &info);
    void fetchAllBotInfoResult(const QString &id, int errorCode, const QString &info);
    void searchBotResult(const QString &id, const QString &key, const QStringList &resultIDs, int errorcode,
                         const QString &info);
    void subscribeBotResult(const QString &botName, int errorCode, const QString &info);
    void unsubscribeBotResult(const QString &botName, int errorCode, const QString &info);
    void readReceiveReceiptsSwitchChanged(bool flag);
    void burnReceiptsSwitchChanged(bool flag);
    void receiptsShowSwitchChanged(bool flag);
    void getGroupAttentionMsgsFailed(const QString &id);
    void getGroupAttentionMsgsReceived(const QString &id, const PeerName &peer, const QStringList &uids,
                                       bool attentionMsgsAllDownloaded);
    void groupAttentionMsgsSetByPresence(const QString &groupname, const QList<quint64> &seqnos, bool isAttention);
    void groupTopMsgsConfrimByPresence(const QString &groupname, const QList<quint64> &seqnos);
    void msgAttentionChanged(const QString &groupname, const QString &uuid);
    void groupTopConfirmed(const QString &groupname);
    void getGroupTopMsgsFailed(const QString &id);
    void getGroupTopMsgsReceived(const QString &id, const QByteArray &content);
    void requestWorkspaceFailed(const QString &id);
    void requestWorkspaceReceived(const QString &id, const QByteArray &protocontent);
    void getSeaweedChunksUploadTokenFailed(const QString &id, int errorCode, const QString &errorInfo);
    void getSeaweedChunksUploadTokenSucc(const QString &id, const QString &url, const QString &fid,
                                         qulonglong chunksize, const QStringList &chunksFid);
private slots:
    void onAllSyncFetched();
    void onAllBotInfoFetched(const QString &id, int errorCode, const QString &info);
    void onDBUpgradeFinish();
    void onFriendKeysQueried(bool result, const QString &friendName);
    void onMucroomKeysQueried(bool result, const QString &mucroomName);
    void onPeerBundleKeysQueried(bool result, const QString &peername);
    void onXmppConnected();
    void onXmppDisconnected();
    void onXmppMessageReceived(ChatMessage *message);
    void execReceiveChatMsg(Message *message);
    void onXmppPresenceReceived(const KXmppPresence &message);
    void onXmppIqReceived(const KXmppIq &message);
    void onXmppError(KXmppClient::Error err, const QDomElement &nodeRecv);
    void onSslErrors(const QList<QSslError> &errors);
    void onSaslError(const QByteArray &ba);
    void onPresenceChanged(const QString &bareJid, const QString &presenceStatus);
    void onRosterReceived();
    void onRosterAdded(const QString &bareJid);
    void onRosterRemoved(const QString &bareJid);
    void onQueryMyKeyBundleResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryFriendKeyBundleResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryMucroomBundleResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onGroupPublicSwitchChanged(Xmpp::XmppResult result, KXmppStanza *iq);
    void onGroupVelkIdSearchableChanged(Xmpp::XmppResult result, KXmppStanza *iq);
    void onUserSettingsFetched(Xmpp::XmppResult result, KXmppStanza *iq);
    void onGroupMessageStatusFetched(Xmpp::XmppResult result, KXmppStanza *iq);
    void onRemoteDestroySwitchChanged(Xmpp::XmppResult result, KXmppStanza *iq);
    void onConfigSyncResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onFetchChangedSessionResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onRequestCtrlMsgResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onRequestChatMsgResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onRequestChatStatusMsgResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onDeleteSessionResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onDeleteSessionMsgsResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onCleanSessionUnreadResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onLastActivityResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onRequestUploadtokenResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onVskeyOperateResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onAllGroupsJoined(Xmpp::XmppResult result, KXmppStanza *iq);
    void onPublicUserQueryResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onPublicUsersSearchResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onPublicGroupQueryResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onPublicGroupsSearchResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQuerySingleSessionFile(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryGroupSessionFile(Xmpp::XmppResult result, KXmppStanza *iq);
    void onCreateVelkCloudCategoryResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryVelkCloudCategoryResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onDeleteVelkCloudCategoryResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onModifyVelkCloudCategoryResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSetVelkCloudCategoryMsgResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryVelkCloudCategoryMsgResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSetDepartmentResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSetDepartmentGroupResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryDepartmentPublicUserResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryVelkCloudCapacityResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQuerySingleFileResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onRequestSeaweedUploadToken(Xmpp::XmppResult result, KXmppStanza *iq);
    void onCreateVoteResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryGroupVoteResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryGroupVoteListResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSubmitGroupVoteResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onCloseGroupVoteResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onDeleteGroupVoteResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onCreateReviewResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryGroupReviewListResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryGroupReviewResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSubmitGroupReviewResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onCloseGroupReviewResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onDeleteGroupReviewResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSetVelkID(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSetGroupVelkID(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSearchChannel(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSubscribeChannel(Xmpp::XmppResult result, KXmppStanza *iq);
    void onUnsubscribeChannel(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryChannelArticleHistoryResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onQueryChannelTopArticleResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onFetchAllBotInfo(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSearchBot(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSubscribeBot(Xmpp::XmppResult result, KXmppStanza *iq);
    void onUnsubscribeBot(Xmpp::XmppResult result, KXmppStanza *iq);
    void onGetGroupAttentionMsgsResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onGroupAttentionMsgsSet(const QString &groupname, const QList<quint64> &seqnos, bool isAttention);
    void onGroupTopMsgsConfrim(const QString &groupname, const QList<quint64> &seqnos);
    void onGetGroupTopMsgsResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onRequestWorkspaceResult(Xmpp::XmppResult result, KXmppStanza *iq);
public slots:
    void onGroupsSearchedForCardMsg(Xmpp::XmppResult result, KXmppStanza *iq);
    void updateMsgStatusFromServer(int status, Message *msg);
    void onDeleteSessionPresence(const QString &sessionId);
    void onCleanSessionUnreadPresence(const QString &sessionId);
    void onDeleteSessionMsgsPresence(const QString &sessionId, const QVector<Xmpp::SeqNo> &seqNos);
    void onDeleteAllMessage();
    void onGroupsCreateResult(Xmpp::XmppResult result, KXmppStanza *iq);
    void onGroupsSearched(Xmpp::XmppResult result, KXmppStanza *iq);
    void onUsersSearched(Xmpp::XmppResult result, KXmppStanza *iq);
    void onPeersSearched(Xmpp::XmppResult result, KXmppStanza *iq);
    void onGroupApplicationRecordsFetched(Xmpp::XmppResult result, KXmppStanza *iq);
    void onChangedPwd(Xmpp::XmppResult result, KXmppStanza *iq);
    void onSetUserAlias(Xmpp::XmppResult result, KXmppStanza *iq);
    void onClearPeerMsgsBeforeSeqno(const QString &name, const QStringList &uids);

protected:
    XmppManager();

private:
    // The session's side of the data model, installed by init.
    class Context;

    void connectClient();
    void connectOwnFollowUps();
    void relayPeerStoreSignals();
    QString queryCapacityOf(const QString &sessionId);
    // Sends the signed-in user's away or push request only while connected.
    QString sendOwnState(const std::function<KXmppIq *(const QString &user)> &build);
    bool isCallerSignedIn(const char *method, const QString &caller) const;
    bool isCallConnected(const char *method) const;
    bool sendCallInvitations(const char *method, const QString &callId, const QString &caller, const QString &subject,
                             const QVariantList &callees, const QVariantList &addressees, bool isVideo,
                             bool isConference, const char *refusedLine);
    // The checks of a control message to one peer, then its send.
    bool sendCallControl(const char *method, const QString &peer, const QString &caller,
                         const std::function<CtrlMessage *()> &build, const char *refusedLine);

    void loginWhenReconnect();
    void finishFetchAllData();
    bool syncKindWithVersion(int kind, qint64 version, const char *name);
    // The request's id; empty when nothing went out.
    QString sendAccountSync(const QByteArray &request, int timeoutSeconds, int retries);
    void retryFullSync();
    // Sends the request again after a wait that doubles with each failure
    // (up to eight times the first), unless the connection changed meanwhile.
    // A sign-in step that failed failures times is asked for again after a
    // pause twice as long each time, told to the sign-in waiting listener.
    void askAgainLater(const QString &step, int failures, bool (XmppManager::*request)());
    // How long a try of a sign-in step waits for its answer after that many
    // failures: 10 s, twice as long each time, at most a minute.
    static int answerSeconds(int failures);
    void retryChangedSessions();
    // True when the account's own chat was among the sessions.
    bool applyChangedSessions(const ChangedMessageSyncResponse &response);
    void finishChangedSessions(bool selfSeen);
    void startSessionServices();
    void sendBotSync();
    // Asks for the roster again, later each time, until it is answered.
    void awaitRoster(int attempt, int fetch);
    void applyBotSync(const AllBotsInfoSyncResponse &response);
    void retryMyKeyBundle(KXmppStanza *iq);
    void requestUsernameAndPassword(QNetworkReply *reply, int format, const QString &resource, quint64 round);
    bool storeOwnKeyBundle(const E2EKeysPrivateBundle &bundle);
    // The receive path's duplicate rule: true when the held message of the
    // stanza's id is already in its chat and nothing more may happen.
    bool absorbDuplicate(const ChatMessage &stanza, Message *held);
    // Files a parsed message; a held one belongs to the message store.
    void receiveChatMessage(Message *message, bool held);
    // Parks a pull of the message's session and asks for the peer's keys.
    void awaitPeerBundle(const Message &message);
    bool readAgainWithKeys(const Message &message);
    // A secure group message whose writing member's keys are not held:
    // kept and the member's public bundle asked for; false when it is to be
    // filed unreadable (the member's keys were not given, or cannot be
    // asked for).
    bool awaitMemberKeys(const ChatMessage &stanza);
    // The member's bundle was answered: what waited for it is read again.
    void releaseMemberMessages(const QString &member, bool keysHeld);
    // Asks for what the server numbered between last and the received message.
    void pullSkippedMessages(const Message &message, quint64 last);
    // A pull towards newer messages whose stretch ends below a numbered
    // message (endNumbered) is asked on when the server cuts its answer
    // short, followUps counting the pulls that went on already.
    bool sendSessionPull(const QString &sessionId, const HistoryStretch &stretch, bool endNumbered, int followUp);
    void continueCutPull(const QString &sessionId, const HistoryStretch &asked, quint64 newest, int followUps);
    // The chat with the peer was deleted, here or on another device.
    void noteChatDeleted(const QString &peer);
    // Keeps the stanza of a message whose peer is unknown while the stored
    // peers are not loaded; false when it need not or too many wait already.
    bool parkUntilPeersLoad(const ChatMessage &stanza, const Message &message);
    void fileParkedMessages();
    // Sends a built control message with 10 s and 6 tries; its id, or
    // empty with the line logged when refused.
    QString sendControl(CtrlMessage *message, const ResultHandlerPtr &holder, const QString &failureLine,
                        bool warning = false);

    // The traffic log's sink; declared first so that it outlives the client.
    KXmppLogger m_trafficLogger;
    KXmppClient m_client;
    QString m_loginAccessToken;
    // The signed-in account's first sign-in of the run reached its database
    // step and no logout came since; only then is a later connection a
    // reconnect of it.
    bool m_accountReady = false;
    // Counts the sign-ons started and ended: a partner's answer that comes
    // after a logout, another login or a newer partner sign-on belongs to
    // none of them and signs nothing in.
    quint64 m_signOnRound = 0;
    // Counts the logouts: a database step that ends after one reports no
    // sign-in.
    quint64 m_logouts = 0;
    // The last stream or SASL error's description.
    QString m_errorDescription;
    XmppIqManager m_iqManager;
    // Declared before the message manager, whose pulled-history threads it
    // must outlive.
    std::unique_ptr<MessageSession> m_messageSession;
    XmppMessageManager m_messageManager;
    XmppPresenceManager m_presenceManager;
    XmppInfoSyncManager m_infoSyncManager;
    // group -> requester -> reason: the user's own join applications.
    QMap<QString, QMap<QString, QString>> m_sentGroupApplications;
    // group -> requester -> reason: applications to groups the user manages.
    QMap<QString, QMap<QString, QString>> m_groupApplications;
    QMap<QString, int> m_groupApplicationCounts;
    // Per group the applications in answer order, each requester -> reason.
    QMap<QString, QList<QMap<QString, QString>>> m_groupApplicationLists;
    // The records request a notice started, until it ends, and whether a
    // notice came meanwhile.
    QString m_applicationRefetch;
    bool m_applicationRefetchAgain = false;
    // user -> reason of pending friend requests.
    QMap<QString, QString> m_friendRequests;
    QMutex m_pendingPullsLock;
    // Session id -> pulls waiting for the peer's key bundle, oldest first.
    QMap<QString, QList<PendingPull>> m_pendingPulls;
    // Ids of messages that came live before their peer's keys: the session's
    // pull files them later, and they still count as unread news then.
    static constexpr int kDeferredArrivalsLimit = 1000;
    QSet<QString> m_deferredArrivals;
    // Received before the stored peers were loaded, in arrival order.
    static constexpr int kParkedMessagesLimit = 20000;
    QList<ChatMessage> m_parked;
    // Secure messages fetched again once because they arrived before their
    // keys, until their next copy comes; that copy is filed as it is.
    QSet<QString> m_readAgain;
    MemberKeyWaits m_memberKeyWaits;
    // Peer name -> the newest number of a pulled message the server keeps
    // as deleted: not filed, it still counts as held, so that the gap below
    // it is pulled once and not asked for again. GUI thread.
    QHash<QString, quint64> m_deletedNewest;
    // Counts the chats deleted in this run; each session-message request
    // keeps the count it was asked after.
    int m_chatDeletions = 0;
    // Peer name -> the count its chat's last deletion made: the answer to a
    // request asked before holds what the chat held then. GUI thread.
    QHash<QString, int> m_chatDeletedAt;
    std::function<bool()> m_securityMode;
    SignInWaiting m_signInWaiting;
    GroupJoinRetry m_groupJoinRetry;
    // Resends of the current join-all round so far, and the pause before the next.
    int m_groupJoinResends = 0;
    QTimer m_groupJoinTimer;
    bool sendJoinAllGroups();
    bool sendGroupProperty(const QByteArray &request);
    // The security-key checker asks through the manager and hears its answers.
    void connectKeyDataChecker();
    std::function<void()> m_turnOnSecurityMode;
    CallServices m_callServices;
    ServerDiscovery *m_discovery = nullptr;
    // The stanza id of the bot sync in flight; empty when none.
    QString m_lastBotSyncId;
    bool m_searchAnswerKept = false;
    // Counts the data fetches; the roster answer marks the one it answered.
    int m_rosterFetch = 0;
    int m_rosterAnswered = -1;
    // The fetch whose roster answer starts the account sync.
    int m_rosterAsked = -1;
    // A request whose answer carries the sign-in on, and the data fetch it
    // belongs to.
    struct ChainRequest {
        QString id;
        int fetch = -1;
        bool isCurrent(const QString &answered, int currentFetch) const
        {
            return !id.isEmpty() && id == answered && fetch == currentFetch;
        }
    } m_fullSync, m_changedSessions;
    // Failed full syncs of this sign-in so far.
    int m_fullSyncFailures = 0;
    int m_changedSessionFailures = 0;
    // When this sign-in's changed-session sync began: statuses taken before
    // it may be out of date.
    QDateTime m_syncStartTime;
    // The last status request that went past the repeat test.
    struct StatusRequest {
        QString peer;
        QString firstUid;
        QString lastUid;
        qint64 atMs = 0;
    } m_lastStatusRequest;
    std::function<void()> m_turnOffSecurityMode;
    std::unique_ptr<Context> m_context;
};

}  // namespace Xmpp
