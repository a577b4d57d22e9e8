// The control and system kinds of received chat stanzas, each passed to the
// session as the call or event it stands for.
#include "xmpp/messaging/xmppmessagemanager.h"

#include "core/log_text.h"
#include "core/logs.h"
#include "xmpp/messaging/attentiontranslation.h"
#include "xmpp/messaging/messagingseams.h"
#include "xmpp/messaging/screenshotnotice.h"
#include "xmpp/model/receiptmessages.h"
#include "xmpp/model/remotedestroymessages.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/voipmessages.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace Xmpp {

namespace {

using Dispatch = std::function<void(MessageSession &, const QSharedPointer<ChatMessage> &)>;

// Builds the kind's control message and acts only when it speaks for its
// sender; a refused one was logged by its class.
template <typename Kind>
Dispatch accepted(std::function<void(MessageSession &, const Kind &, const QSharedPointer<ChatMessage> &)> act)
{
    return [act](MessageSession &session, const QSharedPointer<ChatMessage> &msg) {
        const Kind control(msg);
        if (control.isAccepted())
            act(session, control, msg);
    };
}

template <typename Kind>
Dispatch eachId(void (MessageSession::*event)(const QString &, const QString &))
{
    return accepted<Kind>([event](MessageSession &session, const Kind &control, const QSharedPointer<ChatMessage> &) {
        const QStringList ids = control.messageIds();
        for (const QString &id : ids)
            (session.*event)(control.peer(), id);
    });
}

template <typename Kind>
Dispatch allIds(void (MessageSession::*event)(const QString &, const QStringList &))
{
    return accepted<Kind>([event](MessageSession &session, const Kind &control, const QSharedPointer<ChatMessage> &) {
        (session.*event)(control.peer(), control.messageIds());
    });
}

template <typename Kind>
Dispatch destroyWithReceipt()
{
    return accepted<Kind>([](MessageSession &session, const Kind &control, const QSharedPointer<ChatMessage> &msg) {
        // With none of its ids left there is nothing to destroy, and an empty
        // receipt would confirm the whole conversation.
        if (control.messageIds().isEmpty())
            return;
        session.sendRemoteDestroyReceipt(control.peer(), control.messageIds(), msg->id());
        session.remoteDestroyReceived(control.peer(), control.messageIds());
    });
}

template <typename Kind>
Dispatch outputControl(void (MessageSession::*event)(const QString &, const QString &, const QString &,
                                                      const QStringList &, bool))
{
    return accepted<Kind>([event](MessageSession &session, const Kind &call, const QSharedPointer<ChatMessage> &) {
        (session.*event)(call.peer(), call.callId(), call.caller(), call.callees(), call.outputSwitch());
    });
}

const QHash<QString, Dispatch> &dispatchTable()
{
    static const QHash<QString, Dispatch> table = {
        {QStringLiteral("recv_receipts"), eachId<RecvReceiptMessage>(&MessageSession::recvReceiptReceived)},
        {QStringLiteral("read_receipts"), eachId<ReadReceiptMessage>(&MessageSession::readReceiptReceived)},
        {QStringLiteral("destroy_receipts"), allIds<BurnReceiptMessage>(&MessageSession::burnReceiptReceived)},
        {QStringLiteral("muc_read_receipts"), eachId<GroupReadReceiptMessage>(&MessageSession::readReceiptReceived)},
        {QStringLiteral("muc_destroy_receipts"),
         allIds<GroupBurnReceiptMessage>(&MessageSession::burnReceiptReceived)},
        {QStringLiteral("muc_someone_read_receipts"),
         eachId<GroupSomeoneReadReceiptMessage>(&MessageSession::groupSomeoneReadReceiptReceived)},
        {QStringLiteral("muc_all_read_receipts"),
         eachId<GroupAllReadReceiptMessage>(&MessageSession::groupAllReadReceiptReceived)},
        {QStringLiteral("muc_someone_destroy_receipts"),
         eachId<GroupSomeoneBurnReceiptMessage>(&MessageSession::groupSomeoneBurntReceiptReceived)},
        {QStringLiteral("muc_all_destroy_receipts"),
         eachId<GroupAllBurnReceiptMessage>(&MessageSession::groupAllBurntReceiptReceived)},
        {QStringLiteral("remote_destroy"), destroyWithReceipt<RemoteDestroyMessage>()},
        {QStringLiteral("remote_destroy_receipts"),
         accepted<DestroyReceiptMessage>([](MessageSession &session, const DestroyReceiptMessage &receipt,
                                            const QSharedPointer<ChatMessage> &) {
             if (!receipt.messageIds().isEmpty())
                 session.remoteDestroyReceived(receipt.peer(), receipt.messageIds());
         })},
        {QStringLiteral("bulk_remote_destroy"), destroyWithReceipt<BulkRemoteDestroyMessage>()},
        {QStringLiteral("bulk_remote_destroy_receipts"),
         allIds<BulkDestroyReceiptsMessage>(&MessageSession::remoteDestroyReceived)},
        {QStringLiteral("jid_remote_destroy"),
         accepted<JidRemoteDestroyMessage>([](MessageSession &session, const JidRemoteDestroyMessage &control,
                                              const QSharedPointer<ChatMessage> &msg) {
             session.sendPeerRemoteDestroyReceipt(control.peer(), QString(), msg->id());
             session.peerRemoteDestroyReceived(control.peer(), control.peer(), control.destroyTime().toLongLong());
         })},
        {QStringLiteral("jid_destroy_all_receipts"),
         accepted<JidDestroyReceiptsMessage>([](MessageSession &session, const JidDestroyReceiptsMessage &control,
                                                const QSharedPointer<ChatMessage> &) {
             session.peerRemoteDestroyReceived(control.peer(), Session::currentUsername(),
                                               control.destroyTime().toLongLong());
         })},
        {QStringLiteral("room_remote_destroy"),
         accepted<RoomRemoteDestroyMessage>([](MessageSession &session, const RoomRemoteDestroyMessage &control,
                                               const QSharedPointer<ChatMessage> &msg) {
             session.sendPeerRemoteDestroyReceipt(control.peer(), control.sender(), msg->id());
             session.peerRemoteDestroyReceived(control.peer(), control.sender(), -1);
         })},
        {QStringLiteral("voip_call"),
         accepted<VoipCallMessage>([](MessageSession &session, const VoipCallMessage &call,
                                      const QSharedPointer<ChatMessage> &) {
             session.incomingVoipCall(call.peer(), call.callId(), call.subject(), call.caller(), call.callees(),
                                      call.isVideo(), call.isConference());
         })},
        {QStringLiteral("voip_kick"),
         accepted<VoipKickMessage>([](MessageSession &session, const VoipKickMessage &kick,
                                      const QSharedPointer<ChatMessage> &) {
             session.incomingVoipKick(kick.peer(), kick.callId(), kick.caller(), kick.callees());
         })},
        {QStringLiteral("voip_audio_control"),
         outputControl<VoipAudioCtrlMessage>(&MessageSession::incomingVoipAudioCtrl)},
        {QStringLiteral("voip_video_control"),
         outputControl<VoipVideoCtrlMessage>(&MessageSession::incomingVoipVideoCtrl)},
        {QStringLiteral("screenshot"),
         [](MessageSession &session, const QSharedPointer<ChatMessage> &msg) {
             if (Message *notice = createScreenshotNotice(*msg))
                 session.newMessageReceived(notice);
         }},
        {QStringLiteral("translate_atten_msg"),
         [](MessageSession &session, const QSharedPointer<ChatMessage> &msg) {
             QString peer;
             if (!attentionTranslationAccepted(*msg, &peer))
                 return;
             messageStore()->markAttention(msg->msgId());
             session.translateAttention(peer, msg->body());
         }},
    };
    return table;
}

}  // namespace

void XmppMessageManager::handleCtrlMessage(const QSharedPointer<ChatMessage> &msg)
{
    if (!msg)
        return;
    const QString kind = msg->ctrlMsgType();
    if (kind == QLatin1String("ciphertext_destroy")) {
        // Answered whatever the session: the server waits for it. The answer
        // goes to whoever sent the notice, up to six times, so a chat-typed
        // notice, which comes through the worker, counts only from the
        // service too.
        if (isCipherTextService(msg->from()))
            sendChatMessage(new CipherTextDestroyMessage(msg), 10, 6);
        else
            LOG_WARNING(QStringLiteral("cipher-text destruction notice from %1 not answered: not from its service")
                            .arg(Logs::peerText(msg->from())));
    } else if (!dispatchTable().contains(kind)) {
        LOG_WARNING(QStringLiteral("cannot handle ctrl message"));
    } else if (m_session) {
        dispatchTable().value(kind)(*m_session, msg);
    }
    if (m_session)
        m_session->sendServerReceiptAck(msg->id());
}

LogCollectionRequest LogCollectionRequest::fromBody(const QString &body)
{
    const QJsonObject object = QJsonDocument::fromJson(body.toUtf8()).object();
    return {object.value(QStringLiteral("collect_id")).toString(), object.value(QStringLiteral("start_time")).toString(),
            object.value(QStringLiteral("end_time")).toString()};
}

void XmppMessageManager::handleSysMessage(const QSharedPointer<ChatMessage> &msg)
{
    if (!msg || msg->sysMsgType() != QLatin1String("collect_log") || !m_session)
        return;
    const LogCollectionRequest request = LogCollectionRequest::fromBody(msg->body());
    m_session->logsCollectionCmdReceived(request.collectId, request.startTime, request.endTime);
}

}  // namespace Xmpp
