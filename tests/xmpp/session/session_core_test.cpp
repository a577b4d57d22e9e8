// The session manager's core: one instance with its four extensions in
// order, the meta-object's signals and slots in their fixed order, the
// session reset, the customer-service names, the connect state against the
// local organisation server and the traffic log file.

#include "session_fixture.h"

#include "support/log_capture.h"
#include "xmpp/session/trafficlog.h"
#include "xmpp/model/topicserver.h"
#include "xmpp/model/user.h"
#include "xmpp/store/dialogloading.h"
#include "xmpp/store/peerstore.h"
#include "storage/localdatabase.h"

#include "core/working_folder.h"
#include "kxmpp/kxmppoutgoingclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

namespace {

using Xmpp::XmppManager;

// Counts every signal of the manager that fires.
class SignalCounter : public QObject
{
    Q_OBJECT

public:
    // Connects the signals the watched object's own class declares to hit(). The loop starts at
    // methodOffset(), which leaves out those inherited from QObject, such as destroyed().
    explicit SignalCounter(QObject *watched)
    {
        const QMetaObject *meta = watched->metaObject();
        // Looked up by signature at run time, because connecting signals known only as QMetaMethod
        // needs the slot in that form too. Since hit() takes no arguments, it fits a signal of any
        // signature.
        const QMetaMethod hit = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                connected += QObject::connect(watched, meta->method(i), this, hit) ? 1 : 0;
        }
    }
    // The number of connections that succeeded. A test checks it first, because a count of 0
    // proves nothing if the signals were never connected.
    int connected = 0;
    int count = 0;

public slots:
    void hit() { ++count; }
};

// Records the codes passed to a slot that takes the fail code alone. It is a real slot, not a
// lambda, so that it can be connected through its QMetaMethod to one chosen overload of
// loginFailed.
class ShortFailureListener : public QObject
{
    Q_OBJECT

public:
    QVector<int> codes;

public slots:
    void onFailed(Xmpp::XmppAuthFailCode code) { codes << code; }
};

// The fixture has already set up the manager, so the init() call here is a repeated one. It must
// neither replace the instance nor register the extensions again.
TEST_F(SessionCore, InitTwiceLeavesOneManagerWithItsFourExtensionsInOrder)
{
    XmppManager *first = XmppManager::instance();
    XmppManager::init();
    ASSERT_EQ(XmppManager::instance(), first);

    KXmppClient &client = first->client();
    const QList<KXmppClientExtension *> all = client.extensions();
    const QList<KXmppClientExtension *> own = {&first->iqManager(), &first->presenceManager(),
                                               &first->messageManager(),
                                               client.findExtension<Xmpp::XmppInfoSyncManager>()};
    // Keeps the start index of mid() below from going negative.
    ASSERT_GE(all.size(), own.size());
    // Appended after the client's own, once each, in this order.
    EXPECT_EQ(all.mid(all.size() - own.size()), own);
    // Comparing the tail alone would miss a second copy registered further up the list, so each
    // extension is counted over the whole list.
    for (KXmppClientExtension *extension : own)
        EXPECT_EQ(all.count(extension), 1);
}

// Compares the manager's meta-object row by row with a written list. A method's row number is its
// index relative to methodOffset(), so inserting, removing or moving a declaration shifts the
// indices of those after it and shows up here.
TEST_F(SessionCore, TheMetaObjectListsTheSignalsThenTheSlotsInTheirFixedOrder)
{
    struct Row
    {
        const char *name;
        const char *parameters;  // names joined by ","; "?" for a nameless one
    };
    // A signal with a default argument appears twice in a row, first in full and then without that
    // argument: loginFailed is row 15 with failCode and description and row 16 with failCode
    // alone. The names are compared literally, so the spellings here have to match the
    // declarations letter for letter.
    const Row rows[] = {
        {"xmppOnline", ""},
        {"velkConnectStateChanged", ""},
        {"serverParamAutoAddFriendChange", "status"},
        {"serverForbiddenEditUserBasicinfoChange", "status"},
        {"serverSupportGroupWaterMarkChange", "status"},
        {"serverSupportWorkspaceChange", "status"},
        {"upgradingDB", ""},
        {"upgradedDB", ""},
        {"allSyncFetched", ""},
        {"sslFatalError", ""},
        {"serverDiscoverFailed", ""},
        {"serverDiscoverSucceed", ""},
        {"connectionChanged", ""},
        {"loginSucceed", ""},
        {"reloginSucceed", ""},
        {"loginFailed", "failCode,description"},
        {"loginFailed", "failCode"},
        {"logoutSucceed", ""},
        {"contactsFetched", ""},
        {"groupsFetched", ""},
        {"groupHistoryFetched", "groupname,groupHistory"},
        {"desktopLoginRequest", "returnCode,sessionID"},
        {"xmppStreamError", "errorCode,errroInfo"},
        {"groupMessageStatusFetched", "id,groupName,?,unreadMembers,readMembers"},
        {"peerBundleKeyQueried", "result,peername"},
        {"queryMyKeyBundleFiled", "errorInfo"},
        {"friendBundleQueried", "result,friendName"},
        {"mucroomBundleQueried", "result,mucroomName"},
        {"userSubscribedReqeust", ""},
        {"groupJoinReqeust", ""},
        {"userAndGroupInform", ""},
        {"groupDestroyed", ""},
        {"newPeerAdded", "name"},
        {"peersLoaded", ""},
        {"peersUserUpdated", "u"},
        {"peersUserAdded", "u"},
        {"peersGroupUpdated", "g"},
        {"peersGroupAdded", "g"},
        {"peersPeerRemoved", "p"},
        {"peersGroupMembersRemoved", "p,members"},
        {"peersContactsUpdated", ""},
        {"peersGroupsUpdated", ""},
        {"peersContactsFetched", ""},
        {"peersGroupsFetched", ""},
        {"peersSubscribedChannelsUpdated", ""},
        {"peersSubscribedChannelsAdded", "name"},
        {"peersSubscribedChannelsRemoved", "name"},
        {"peersChannelsUpdated", "name"},
        {"peersChannelsAdded", "name"},
        {"peersChannelsRemoved", "name"},
        {"peersSubscribedBotsUpdated", ""},
        {"peersSubscribedBotsAdded", "name"},
        {"peersSubscribedBotsRemoved", "name"},
        {"peersBotsUpdated", "name"},
        {"peersBotsAdded", "name"},
        {"peersBotsRemoved", "name"},
        {"peersSelfUpdated", ""},
        {"peersSelfVelkChanged", ""},
        {"peersPublicSwitchChanged", "ps"},
        {"peersGroupPublicSwitchChanged", "ps"},
        {"peersGroupVelkIdSearchableChanged", "as"},
        {"peersRemoteDestorySwitchChanged", "ps"},
        {"incomingVoipCall", "peer,callId,subject,caller,callees,isVideo,isConference"},
        {"incomingVoipKick", "peer,callId,caller,callees"},
        {"incomingVoipAudioCtrl", "peer,callId,caller,callees,flag"},
        {"incomingVoipVideoCtrl", "peer,callId,caller,callees,flag"},
        {"translateAttention", "peer,uid"},
        {"newMessageReceived", "message"},
        {"onlineNewMessageReceived", "message"},
        {"recvReceiptReceived", "peer,uid"},
        {"readReceiptReceived", "peer,uid"},
        {"burnReceiptReceived", "peer,uids"},
        {"groupSomeoneReadReceiptReceived", "peer,uid"},
        {"groupAllReadReceiptReceived", "peer,uid"},
        {"groupSomeoneBurntReceiptReceived", "peer,uid"},
        {"groupAllBurntReceiptReceived", "peer,uid"},
        {"remoteDestroyReceived", "peer,uids"},
        {"peerRemoteDestroyReceived", "peer,user,timestamp"},
        {"peerRemoteDestroyReceived", "peer,user"},
        {"logsCollectionCmdReceived", "collectId,startTime,endTime"},
        {"groupApplicationRecordsFetched", ""},
        {"groupsSearched", "id,result,groups"},
        {"usersSearched", "id,result,users"},
        {"groupsSearchedForCardMsg", "id,result,groups,found"},
        {"updateDialog", "peerName"},
        {"deleteDialog", "peerName"},
        {"deleteAllDialog", ""},
        {"groupCreated", "id,result,info"},
        {"destroyMsgItem", "peer,uids"},
        {"deleteLocalMsgReceived", "peer,uids"},
        {"deleteSessionReceived", "peer"},
        {"cleanSessionUnreadReceived", "peer"},
        {"peerUnreadUpdate", "peer"},
        {"vskeyOperateReceived", "requestResult,id,type,responseBase64"},
        {"publicUserQueryReceived", "id,peers,total,filter"},
        {"publicUserQueryReceived", "id,peers,total"},
        {"publicUsersSearchReceived", "id,result,groups"},
        {"publicGroupQueryReceived", "id,peers,total,filter"},
        {"publicGroupQueryReceived", "id,peers,total"},
        {"publicGroupsSearchReceived", "id,result,groups"},
        {"sessionFileQueryReceived", "msgs,total,filter"},
        {"sessionFileQueryReceived", "msgs,total"},
        {"singleFileQueryReceived", "msgs,total,filter"},
        {"singleFileQueryReceived", "msgs,total"},
        {"historyMsgPulled", "peer"},
        {"verifyPasscodeWhenFirstLogin", ""},
        {"changePasswordResult", "flag,description"},
        {"setUserAliasResult", "flag,username,alias"},
        {"createVelkCloudCategoryResult", "flag,resid,info"},
        {"queryVelkCloudCategoryResult", "flag,dirs,info"},
        {"deleteVelkCloudCategoryResult", "flag,resid,info"},
        {"modifyVelkCloudCategoryResult", "flag,resid,info"},
        {"setVelkCloudCategoryMsgResult", "flag,resid,seqnos,fromid,info"},
        {"queryVelkCloudCategoryMsgResult", "flag,categoryId,msgs,total,info"},
        {"setDepartmentIDResult", "flag,departmentid,info"},
        {"setDepartmentGroupResult", "flag,departmentGroup,info"},
        {"queryDepartmentPublicUserResult", "flag,departmentid,users,total,filter,info"},
        {"sessionVelkCloudCapacityUpdate", "flag,username,info"},
        {"receiveAttentionMsg", "name"},
        {"receiveAtMsg", "name"},
        {"receiveReplayMsg", "name"},
        {"createVoteResult", "flag,groupName,createID,voteID,info"},
        {"queryGroupVoteResult", "flag,groupName,vinfo,info"},
        {"queryGroupVoteListResult", "flag,groupName,list,info"},
        {"submitGroupVoteResult", "flag,groupName,voteID,info,errorCode"},
        {"closeGroupVoteResult", "flag,groupName,voteID,info"},
        {"deleteGroupVoteResult", "flag,groupName,voteID,info"},
        {"createReviewResult", "flag,groupName,createID,reviewID,info"},
        {"queryGroupReviewListResult", "flag,groupName,list,info"},
        {"queryGroupReviewResult", "flag,groupName,rinfo,info"},
        {"submitGroupReviewResult", "flag,groupName,reviewID,info,errorCode"},
        {"closeGroupReviewResult", "flag,groupName,reviewID,info"},
        {"deleteGroupReviewResult", "flag,groupName,voteID,info"},
        {"setVelkIDResult", "errorCode,info"},
        {"setGroupVelkIDResult", "errorCode,info"},
        {"searchChannelResult", "id,key,resultIDs,errorcode,info"},
        {"subscribeChannelResult", "channelName,errorCode,info"},
        {"unsubscribeChannelResult", "channelName,errorCode,info"},
        {"queryChannelArticleHistoryResult", "id,channelName,articleContent,total,errorcode,info"},
        {"queryChannelTopArticleResult", "id,articlesJson,total,errorcode,info"},
        {"fetchAllBotInfoResult", "id,errorCode,info"},
        {"searchBotResult", "id,key,resultIDs,errorcode,info"},
        {"subscribeBotResult", "botName,errorCode,info"},
        {"unsubscribeBotResult", "botName,errorCode,info"},
        {"readReceiveReceiptsSwitchChanged", "flag"},
        {"burnReceiptsSwitchChanged", "flag"},
        {"receiptsShowSwitchChanged", "flag"},
        {"getGroupAttentionMsgsFailed", "id"},
        {"getGroupAttentionMsgsReceived", "id,peer,uids,attentionMsgsAllDownloaded"},
        {"groupAttentionMsgsSetByPresence", "groupname,seqnos,isAttention"},
        {"groupTopMsgsConfrimByPresence", "groupname,seqnos"},
        {"msgAttentionChanged", "groupname,uuid"},
        {"groupTopConfirmed", "groupname"},
        {"getGroupTopMsgsFailed", "id"},
        {"getGroupTopMsgsReceived", "id,content"},
        {"requestWorkspaceFailed", "id"},
        {"requestWorkspaceReceived", "id,protocontent"},
        {"getSeaweedChunksUploadTokenFailed", "id,errorCode,errorInfo"},
        {"getSeaweedChunksUploadTokenSucc", "id,url,fid,chunksize,chunksFid"},
        {"onAllSyncFetched", ""},
        {"onAllBotInfoFetched", "id,errorCode,info"},
        {"onDBUpgradeFinish", ""},
        {"onFriendKeysQueried", "result,friendName"},
        {"onMucroomKeysQueried", "result,mucroomName"},
        {"onPeerBundleKeysQueried", "result,peername"},
        {"onXmppConnected", ""},
        {"onXmppDisconnected", ""},
        {"onXmppMessageReceived", "message"},
        {"execReceiveChatMsg", "message"},
        {"onXmppPresenceReceived", "message"},
        {"onXmppIqReceived", "message"},
        {"onXmppError", "err,nodeRecv"},
        {"onSslErrors", "errors"},
        {"onSaslError", "ba"},
        {"onPresenceChanged", "?,?"},
        {"onRosterReceived", ""},
        {"onRosterAdded", "bareJid"},
        {"onRosterRemoved", "bareJid"},
        {"onQueryMyKeyBundleResult", "result,iq"},
        {"onQueryFriendKeyBundleResult", "result,iq"},
        {"onQueryMucroomBundleResult", "result,iq"},
        {"onGroupPublicSwitchChanged", "result,iq"},
        {"onGroupVelkIdSearchableChanged", "result,iq"},
        {"onUserSettingsFetched", "result,iq"},
        {"onGroupMessageStatusFetched", "result,iq"},
        {"onRemoteDestroySwitchChanged", "result,iq"},
        {"onConfigSyncResult", "result,iq"},
        {"onFetchChangedSessionResult", "result,iq"},
        {"onRequestCtrlMsgResult", "result,iq"},
        {"onRequestChatMsgResult", "result,iq"},
        {"onRequestChatStatusMsgResult", "result,iq"},
        {"onDeleteSessionResult", "result,iq"},
        {"onDeleteSessionMsgsResult", "result,iq"},
        {"onCleanSessionUnreadResult", "result,iq"},
        {"onLastActivityResult", "result,iq"},
        {"onRequestUploadtokenResult", "result,iq"},
        {"onVskeyOperateResult", "result,iq"},
        {"onAllGroupsJoined", "result,iq"},
        {"onPublicUserQueryResult", "result,iq"},
        {"onPublicUsersSearchResult", "result,iq"},
        {"onPublicGroupQueryResult", "result,iq"},
        {"onPublicGroupsSearchResult", "result,iq"},
        {"onQuerySingleSessionFile", "result,iq"},
        {"onQueryGroupSessionFile", "result,iq"},
        {"onCreateVelkCloudCategoryResult", "result,iq"},
        {"onQueryVelkCloudCategoryResult", "result,iq"},
        {"onDeleteVelkCloudCategoryResult", "result,iq"},
        {"onModifyVelkCloudCategoryResult", "result,iq"},
        {"onSetVelkCloudCategoryMsgResult", "result,iq"},
        {"onQueryVelkCloudCategoryMsgResult", "result,iq"},
        {"onSetDepartmentResult", "result,iq"},
        {"onSetDepartmentGroupResult", "result,iq"},
        {"onQueryDepartmentPublicUserResult", "result,iq"},
        {"onQueryVelkCloudCapacityResult", "result,iq"},
        {"onQuerySingleFileResult", "result,iq"},
        {"onRequestSeaweedUploadToken", "result,iq"},
        {"onCreateVoteResult", "result,iq"},
        {"onQueryGroupVoteResult", "result,iq"},
        {"onQueryGroupVoteListResult", "result,iq"},
        {"onSubmitGroupVoteResult", "result,iq"},
        {"onCloseGroupVoteResult", "result,iq"},
        {"onDeleteGroupVoteResult", "result,iq"},
        {"onCreateReviewResult", "result,iq"},
        {"onQueryGroupReviewListResult", "result,iq"},
        {"onQueryGroupReviewResult", "result,iq"},
        {"onSubmitGroupReviewResult", "result,iq"},
        {"onCloseGroupReviewResult", "result,iq"},
        {"onDeleteGroupReviewResult", "result,iq"},
        {"onSetVelkID", "result,iq"},
        {"onSetGroupVelkID", "result,iq"},
        {"onSearchChannel", "result,iq"},
        {"onSubscribeChannel", "result,iq"},
        {"onUnsubscribeChannel", "result,iq"},
        {"onQueryChannelArticleHistoryResult", "result,iq"},
        {"onQueryChannelTopArticleResult", "result,iq"},
        {"onFetchAllBotInfo", "result,iq"},
        {"onSearchBot", "result,iq"},
        {"onSubscribeBot", "result,iq"},
        {"onUnsubscribeBot", "result,iq"},
        {"onGetGroupAttentionMsgsResult", "result,iq"},
        {"onGroupAttentionMsgsSet", "groupname,seqnos,isAttention"},
        {"onGroupTopMsgsConfrim", "groupname,seqnos"},
        {"onGetGroupTopMsgsResult", "result,iq"},
        {"onRequestWorkspaceResult", "result,iq"},
        {"onGroupsSearchedForCardMsg", "result,iq"},
        {"updateMsgStatusFromServer", "status,msg"},
        {"onDeleteSessionPresence", "sessionId"},
        {"onCleanSessionUnreadPresence", "sessionId"},
        {"onDeleteSessionMsgsPresence", "sessionId,seqNos"},
        {"onDeleteAllMessage", ""},
        {"onGroupsCreateResult", "result,iq"},
        {"onGroupsSearched", "result,iq"},
        {"onUsersSearched", "result,iq"},
        {"onPeersSearched", "result,iq"},
        {"onGroupApplicationRecordsFetched", "result,iq"},
        {"onChangedPwd", "result,iq"},
        {"onSetUserAlias", "result,iq"},
        {"onClearPeerMsgsBeforeSeqno", "name,uids"},
    };
    // Rows 0 to 158 are signals, from xmppOnline to getSeaweedChunksUploadTokenSucc. The slots
    // begin at row 159 with onAllSyncFetched.
    const int signalCount = 159;
    // Rows 159 to 243 are private slots; the public ones begin with onGroupsSearchedForCardMsg. A
    // new signal or private slot moves this number along with the rows.
    const int firstPublicSlot = 244;
    const QMetaObject &meta = XmppManager::staticMetaObject;
    // methodCount() includes inherited methods, so the offset is subtracted. An assertion, because
    // the loop below would otherwise run with rows and methods out of step.
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), int(sizeof(rows) / sizeof(rows[0])));
    for (int index = 0; index < int(sizeof(rows) / sizeof(rows[0])); ++index) {
        const QMetaMethod method = meta.method(meta.methodOffset() + index);
        // Adds the row number to each failure message inside the loop.
        SCOPED_TRACE(index);
        EXPECT_EQ(method.name(), QByteArray(rows[index].name));
        EXPECT_EQ(method.methodType(), index < signalCount ? QMetaMethod::Signal : QMetaMethod::Slot);
        if (index >= signalCount)
            EXPECT_EQ(method.access(), index >= firstPublicSlot ? QMetaMethod::Public : QMetaMethod::Private);
        const QList<QByteArray> names = method.parameterNames();
        const QByteArray listed(rows[index].parameters);
        // Splitting an empty QByteArray gives one empty element, not none, so a method without
        // parameters has to be handled apart.
        const QList<QByteArray> expected = listed.isEmpty() ? QList<QByteArray>() : listed.split(',');
        // Stops before the loop below could index past the end of the shorter list.
        ASSERT_EQ(names.size(), expected.size());
        for (int i = 0; i < names.size(); ++i) {
            // A parameter declared without a name comes back empty from parameterNames(); the "?"
            // leaves it unchecked but still counts it.
            if (expected[i] != "?")
                EXPECT_EQ(names[i], expected[i]);
        }
    }
    // The one signal that returns a value.
    const int capacity = meta.indexOfSignal("sessionVelkCloudCapacityUpdate(bool,QString,QString)");
    // indexOfSignal() gives -1 when no signal has exactly this normalized signature.
    ASSERT_GE(capacity, 0);
    EXPECT_EQ(meta.method(capacity).returnType(), int(QMetaType::QString));
}

// The short form exists only through the default argument, and code emits the full one. Qt treats
// both as the same signal, so a connection made to the short form must be served when the full
// form is emitted, with the surplus description dropped.
TEST_F(SessionCore, TheShortLoginFailedOverloadHearsTheFullEmission)
{
    XmppManager *manager = XmppManager::instance();
    const QMetaObject &meta = XmppManager::staticMetaObject;
    // Row 16 of the table in the test above; row 15 is the full form.
    const QMetaMethod shortForm = meta.method(meta.methodOffset() + 16);
    // Makes sure the index still points at the short form, since with a shifted one the rest would
    // test another signal.
    ASSERT_EQ(shortForm.methodSignature(), QByteArray("loginFailed(Xmpp::XmppAuthFailCode)"));
    ShortFailureListener listener;
    // The signature must be spelled with the namespace as in the slot's declaration, because the
    // lookup compares text.
    const QMetaMethod slot = listener.metaObject()->method(listener.metaObject()->indexOfSlot(
        "onFailed(Xmpp::XmppAuthFailCode)"));
    ASSERT_TRUE(QObject::connect(manager, shortForm, &listener, slot));
    emit manager->loginFailed(Xmpp::AuthFailAccountLocked, QStringLiteral("locked"));
    EXPECT_EQ(listener.codes, QVector<int>{Xmpp::AuthFailAccountLocked});
}

// Invokes four slots through the meta-object and compares the state before and after: signals
// fired, connect progress, user name and waiting requests.
TEST_F(SessionCore, TheSlotsThatStayEmptyChangeNothingWhenInvokedByName)
{
    XmppManager *manager = XmppManager::instance();
    SignalCounter counter(manager);
    // The same 159 as signalCount above, so the counter really hears every signal of the manager.
    ASSERT_EQ(counter.connected, 159);
    const int progress = manager->connectProgress;
    const QString user = XmppManager::currentUsername();
    const int waiting = manager->iqManager().waitingCount();

    KXmppIq iq;
    KXmppPresence presence;
    // invokeMethod() reaches private slots as well and returns false when no method matches the
    // name and argument types. On the object's own thread it calls the slot directly, so its
    // effects would be visible as soon as it returns.
    EXPECT_TRUE(QMetaObject::invokeMethod(manager, "onXmppPresenceReceived", Q_ARG(KXmppPresence, presence)));
    EXPECT_TRUE(QMetaObject::invokeMethod(manager, "onXmppIqReceived", Q_ARG(KXmppIq, iq)));
    // The type names in Q_ARG are matched as text against the slot's signature, hence the
    // qualified Xmpp::XmppResult and the base pointer KXmppStanza * for an iq.
    EXPECT_TRUE(QMetaObject::invokeMethod(manager, "onLastActivityResult",
                                          Q_ARG(Xmpp::XmppResult, Xmpp::XmppResultSuccess),
                                          Q_ARG(KXmppStanza *, &iq)));
    EXPECT_TRUE(QMetaObject::invokeMethod(manager, "onRosterAdded", Q_ARG(QString, QStringLiteral("u1@x"))));

    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(manager->connectProgress, progress);
    EXPECT_EQ(XmppManager::currentUsername(), user);
    EXPECT_EQ(manager->iqManager().waitingCount(), waiting);
}

// Follows the number of notices through the steps: 0 after clearing empty tables, 1 after a friend
// request, 2 after clearing that request, and still 2 after clearing once more.
TEST_F(SessionCore, ClearingTheSessionTellsTheChatListOnlyWhenATableHeldEntries)
{
    XmppManager *manager = XmppManager::instance();
    LogCapture log;
    int informed = 0;
    // The lambda refers to local variables and has no context object that would end the
    // connection, so it is disconnected by hand before they go out of scope.
    const QMetaObject::Connection c =
        QObject::connect(manager, &XmppManager::userAndGroupInform, [&] { ++informed; });

    XmppManager::clearSessionData();
    EXPECT_EQ(informed, 0);
    // Shows that the reset ran to its end although it sent no notice.
    EXPECT_TRUE(log.contains(QStringLiteral("reset data done.")));

    // Adding the request sends a notice of its own, so the count is 1 before the reset begins.
    manager->addFriendRequest(QStringLiteral("u1009"), QStringLiteral("hello"));
    EXPECT_EQ(informed, 1);
    XmppManager::clearSessionData();
    EXPECT_EQ(informed, 2);
    EXPECT_TRUE(manager->friendRequests().isEmpty());
    EXPECT_TRUE(XmppManager::currentUsername().isEmpty());
    EXPECT_TRUE(Xmpp::XmppPeerStorage::instance()->contactIds().isEmpty());

    // The request table is empty by now, so this reset must stay silent.
    XmppManager::clearSessionData();
    EXPECT_EQ(informed, 2);
    QObject::disconnect(c);
}

// An unset name falls back to customerservice. A configured name changes what
// customerServiceName() returns but not which peer counts as customer service: with "helpdesk"
// configured, the test for "customerservice" stays true and the one for "helpdesk" is false.
TEST_F(SessionCore, CustomerServiceNames)
{
    struct Case
    {
        QString configured;
        QString name;
        bool fixedIsPeer;
        bool configuredIsPeer;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("customerservice"), true, false},
        {QStringLiteral("helpdesk"), QStringLiteral("helpdesk"), true, false},
        {QStringLiteral("customerservice"), QStringLiteral("customerservice"), true, true},
    };
    for (const Case &c : cases) {
        XmppManager::setCustomerServiceName(c.configured);
        EXPECT_EQ(XmppManager::customerServiceName(), c.name) << qPrintable(c.configured);
        EXPECT_EQ(XmppManager::isCustomerServicePeer(QStringLiteral("customerservice")), c.fixedIsPeer);
        // In the first row configuredIsPeer is false, yet the fallback name is the fixed one, so
        // the second half of the condition makes the expected value true.
        EXPECT_EQ(XmppManager::isCustomerServicePeer(c.name), c.configuredIsPeer || c.name == "customerservice");
    }
    // The comparison is case-sensitive.
    EXPECT_FALSE(XmppManager::isCustomerServicePeer(QStringLiteral("CustomerService")));
    // The data model reads the same through its seam.
    XmppManager::setCustomerServiceName(QStringLiteral("helpdesk"));
    EXPECT_EQ(Xmpp::Session::customerServiceName(), QStringLiteral("helpdesk"));
    // The name is static and outlives the test, so it is reset for those that follow.
    XmppManager::setCustomerServiceName(QString());
}

// Samples connectState() at two moments of one sign-in. The socket being connected is not enough,
// since the stream still has to be negotiated and authenticated; the state may change only by the
// time the client reports connected.
TEST_F(SessionCore, ConnectedOnlyOnceTheStreamsSessionIsEstablished)
{
    XmppManager *manager = XmppManager::instance();
    // Starts from a disconnected manager whatever state the fixture left it in.
    signOut();
    EXPECT_EQ(manager->connectState(), XmppManager::NotConnected);
    EXPECT_EQ(manager->connectProgress, XmppManager::ProgressNone);

    // The lambdas append the state seen at the moment of each signal, because by the time the wait
    // below ends the earlier state is gone.
    QVector<int> atSocketConnected;
    QVector<int> atConnected;
    // This connects to the very socket the client's stream uses, so the sample is taken before the
    // session exists.
    QSslSocket *socket = manager->client().stream()->socket();
    const auto a = QObject::connect(socket, &QSslSocket::connected,
                                    [&] { atSocketConnected << manager->connectState(); });
    const auto b = QObject::connect(&manager->client(), &KXmppClient::connected,
                                    [&] { atConnected << manager->connectState(); });
    manager->client().connectToServer(configuration());
    // Connecting has to be visible as soon as the call returns, before any event from the network
    // is handled.
    EXPECT_EQ(manager->connectState(), XmppManager::Connecting);
    ASSERT_TRUE(waitUntil([&] { return !atConnected.isEmpty(); }, 20000));
    // Both lambdas refer to local variables and must be cut off before the test returns.
    QObject::disconnect(a);
    QObject::disconnect(b);
    // Comparing with a list of one value also checks that each signal fired exactly once.
    EXPECT_EQ(atSocketConnected, QVector<int>{XmppManager::Connecting});
    EXPECT_EQ(atConnected, QVector<int>{XmppManager::Connected});
}

// Runs the loading on a worker thread and checks where its announcement arrives and what the
// loading leaves behind.
TEST_F(SessionCore, LocalDataLoadedOnAWorkerIsAnnouncedOnTheGuiThread)
{
    XmppManager *manager = XmppManager::instance();
    LogCapture log;
    QObject receiver;
    QVector<bool> onGuiThread;
    // With receiver as the context object, Qt runs the lambda on the thread receiver lives in,
    // here the test's. A signal emitted on another thread is queued for it.
    QObject::connect(manager, &XmppManager::peersLoaded, &receiver,
                     [&] { onGuiThread << (QThread::currentThread() == receiver.thread()); });
    std::unique_ptr<QThread> worker(QThread::create([] { XmppManager::loadLocalData(); }));
    worker->start();
    // wait() blocks this thread without handling its events, so the loading has to finish without
    // waiting for this thread. It also ensures the worker has ended before the unique_ptr deletes
    // it.
    ASSERT_TRUE(worker->wait(20000));
    // Lets queued events run, without which an announcement from the worker would not arrive.
    ASSERT_TRUE(waitUntil([&] { return !onGuiThread.isEmpty(); }));
    EXPECT_EQ(onGuiThread, QVector<bool>{true});
    EXPECT_TRUE(log.contains(QStringLiteral("load local data done.")));
    // Loading also has to bind the topic server to the signed-in account.
    EXPECT_EQ(TopicServer::instance()->owner(), XmppManager::currentUsername());
}

// A reconnect's data fetch loads the account's peers when the chat list has
// not loaded them yet; the list's first load coming after must leave the
// peers the session handed out meanwhile (to the chat list's rows, to the
// messages that waited for the load) where they are.
TEST_F(SessionCore, TheChatListsFirstLoadKeepsThePeersAReconnectAlreadyLoaded)
{
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    // Drops what earlier steps loaded, so that isLoaded() below depends on fetchAllData() alone.
    peers->clear();
    // While the sign-in still upgrades the databases they are closed: the
    // fetch leaves the loading to the chat list.
    ASSERT_FALSE(Local::isDbOpen());
    XmppManager::instance()->fetchAllData();
    EXPECT_FALSE(peers->isLoaded());

    const AccountStores stores(server->domain());
    ASSERT_TRUE(stores.isOpen());
    // Cleared again so that the peers checked next come from the fetch made with the databases
    // open.
    peers->clear();
    XmppManager::instance()->fetchAllData();
    ASSERT_TRUE(peers->isLoaded());
    // The raw pointer stands for those that rows and waiting messages keep. The rest of the test
    // is about this object surviving.
    Xmpp::User *held = peers->user(QStringLiteral("u1002"));
    ASSERT_TRUE(held);

    Xmpp::DialogLoadTask firstLoad(true, Xmpp::DialogReceiver());
    // firstLoad is declared before the worker and captured by reference, so it outlives the thread
    // that uses it.
    std::unique_ptr<QThread> worker(QThread::create([&firstLoad] { firstLoad.process(); }));
    worker->start();
    ASSERT_TRUE(worker->wait(20000));
    // processEvents() alone can leave objects marked with deleteLater() alive. Sending the
    // deferred deletions explicitly makes sure that a peer replaced by the load would be gone
    // before the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    // Compares addresses: an equal but newly created user would leave the held pointer dangling.
    EXPECT_EQ(peers->user(QStringLiteral("u1002")), held);
    EXPECT_EQ(held->name(), QStringLiteral("u1002"));
    // The second load must not add the contacts again or change their order.
    EXPECT_EQ(peers->contactIds(), QStringList({QStringLiteral("u1002"), QStringLiteral("u1003")}));
}

// Writing the same value twice must give two signals, so listeners cannot take a signal as proof
// of a change. The lambda reads connectProgress itself, which requires the field to be written
// before the signal goes out.
TEST_F(SessionCore, EachProgressWriteIsAnnouncedWithTheNewValueInPlace)
{
    XmppManager *manager = XmppManager::instance();
    QVector<int> seen;
    const auto c = QObject::connect(manager, &XmppManager::velkConnectStateChanged,
                                    [&] { seen << manager->connectProgress; });
    manager->setConnectProgress(XmppManager::ProgressServerExchange);
    manager->setConnectProgress(XmppManager::ProgressServerExchange);
    manager->setConnectProgress(XmppManager::ProgressNone);
    QObject::disconnect(c);
    EXPECT_EQ(seen, (QVector<int>{XmppManager::ProgressServerExchange, XmppManager::ProgressServerExchange,
                                  XmppManager::ProgressNone}));
}

// Only date and hour enter the name: 09:05 gives _9 and 23:59 gives _23, with minutes dropped and
// month, day and hour unpadded. Such names do not sort by time.
TEST(TrafficLog, TheFileIsNamedFromTheStartHourWithoutLeadingZeros)
{
    EXPECT_EQ(Xmpp::trafficLogPath(QDateTime(QDate(2025, 3, 3), QTime(9, 5))),
              QStringLiteral("DebugLogs/xmpp_2025_3_3_9.txt"));
    EXPECT_EQ(Xmpp::trafficLogPath(QDateTime(QDate(2025, 12, 31), QTime(23, 59))),
              QStringLiteral("DebugLogs/xmpp_2025_12_31_23.txt"));
}

TEST(TrafficLog, OneUserOnlyFileForTheWholeRunAlsoAfterMidnight)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The working folder is global, so it is remembered here and restored once the logger is done.
    const QString previous = workingFolder();
    // The slash is needed because file paths are made by plain joining, as in workingFolder() +
    // trafficLogPath().
    setWorkingFolder(folder.path() + QLatin1Char('/'));
    {
        // The inner scope destroys the logger, and with it its hold on the file, before the file
        // is read back.
        KXmppLogger logger;
        Xmpp::attachTrafficLog(logger, QDateTime(QDate(2025, 3, 3), QTime(9, 5)), false);
        // The hour comes from the start time handed in, not from the clock, which is what lets the
        // test use a fixed date.
        EXPECT_EQ(logger.logFilePath(), folder.path() + QStringLiteral("/DebugLogs/xmpp_2025_3_3_9.txt"));
        logger.log(KXmppLogger::SentMessage, QStringLiteral("<presence/>"));
        // Hours later, past midnight: the run still writes where it started.
        logger.log(KXmppLogger::ReceivedMessage, QStringLiteral("<iq type='result' id='late'/>"));
    }
    setWorkingFolder(previous);

    const QDir logs(folder.path() + QStringLiteral("/DebugLogs"));
    // The exact list also rules out a second file begun for a later hour.
    EXPECT_EQ(logs.entryList(QDir::Files), QStringList{QStringLiteral("xmpp_2025_3_3_9.txt")});
    QFile file(logs.filePath(QStringLiteral("xmpp_2025_3_3_9.txt")));
    // Qt reports the current user's own access in the User bits besides the Owner bits, so those
    // are masked out. What remains must be exactly read and write for the owner, which is mode
    // 0600 on Unix.
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // A line break at the end gives an empty last element, so the size is checked as a minimum,
    // enough for the two accesses below.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(" SENT <presence/>"));
    EXPECT_TRUE(lines[1].contains(" RECEIVED <iq type='result' id='late'/>"));
}

// Checks the log the manager itself attached, with real sign-in traffic from the local server.
TEST_F(SessionCore, TheManagersTrafficLogIsTheStartHoursFileWithSecretsMasked)
{
    XmppManager *manager = XmppManager::instance();
    const QString path = manager->client().logger()->logFilePath();
    // The manager is created shortly after startedAt, and the hour may turn in between. With a
    // start at 9:59:50 and a manager made at 10:00:05 the file ends in _10, which the second form,
    // 60 seconds on, accepts. At other times both forms give the same path.
    EXPECT_TRUE(path == workingFolder() + Xmpp::trafficLogPath(startedAt)
                || path == workingFolder() + Xmpp::trafficLogPath(startedAt.addSecs(60)))
        << qPrintable(path);
    // Signing out and in again puts a complete authentication exchange into this file before it is
    // read.
    signOut();
    signIn();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Without these two checks an empty log would pass the password checks below.
    EXPECT_TRUE(text.contains(" SENT "));
    EXPECT_TRUE(text.contains(" RECEIVED "));
    // The password is looked for both as typed and base64-encoded, the encoding SASL uses for its
    // data.
    EXPECT_FALSE(text.contains(password().toUtf8()));
    EXPECT_FALSE(text.contains(password().toUtf8().toBase64()));
    // Only read access for the group and for others is tested here.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

}  // namespace

#include "session_core_test.moc"
