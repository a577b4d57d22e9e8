#include "xmpp/model/chatmessage.h"

#include "core/logs.h"
#include "core/log_text.h"
#include "core/text_checks.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/e2e/e2eheadcipher.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/datablockcipher.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/messagekinds.h"
#include "xmpp/model/messageproperties.h"
#include "xmpp/model/sessioncontext.h"

#include <QDomElement>

namespace Xmpp {

namespace {

const char *const kKeyNames[ChatMessage::KeyCount] = {
    "message.prop.type", "message.prop.destroy", "message.prop.time", "message.prop.timestamp",
    "message.prop.chattype", "message.prop.id", "message.prop.security", "message.prop.with",
    "message.prop.velk", "message.prop.im.msgtype", "message.prop.ctrl.msgtype",
    "message.prop.sys.msgtype", "message.prop.attention", "message.prop.at",
    "message.prop.attentionsender", "message.prop.source_device", "message.prop.with_divice",
    "message.prop.received", "message.prop.seqNo", "message.prop.storage",
    "message.prop.ref_uid", "message.prop.ref_src", "message.prop.ref_body",
    "message.prop.ref_original_msg_type", "message.prop.ref_original_msg_head",
    "message.prop.encryptVer",
};

// The order in which the extension lists the properties.
const ChatMessage::Key kWriteOrder[] = {
    ChatMessage::PropType, ChatMessage::Time, ChatMessage::Timestamp, ChatMessage::ChatTypeKey,
    ChatMessage::Id, ChatMessage::Security, ChatMessage::Destroy, ChatMessage::With,
    ChatMessage::Velk, ChatMessage::ImMsgType, ChatMessage::CtrlMsgType,
    ChatMessage::AttentionKey, ChatMessage::AttentionSender, ChatMessage::At,
    ChatMessage::SourceDevice, ChatMessage::WithDevice, ChatMessage::SeqNo,
    ChatMessage::Received, ChatMessage::Storage, ChatMessage::RefUid, ChatMessage::RefBody,
    ChatMessage::RefSrc, ChatMessage::RefOriginalMsgType, ChatMessage::EncryptVer,
    ChatMessage::RefOriginalMsgHead,
};

const QStringList kContentKinds = {
    QStringLiteral("audio"), QStringLiteral("image"), QStringLiteral("video"),
    QStringLiteral("file"), QStringLiteral("card"), QStringLiteral("muc_vote"),
    QStringLiteral("muc_review"), QStringLiteral("articles"), QStringLiteral("webpage"),
};
const QStringList kFileKinds = {
    QStringLiteral("audio"), QStringLiteral("image"), QStringLiteral("video"),
    QStringLiteral("file"),
};

// Who sent a received stanza and whose chain it travels on.
struct Parties {
    QString sender;
    QString peer;        // the conversation, for the body and quoted fields
    QString quotedPeer;  // the conversation, for the quoted message's head
};

Parties partiesOf(const ChatMessage &stanza)
{
    const QString me = Session::currentUsername();
    const QString chatType = stanza.chatType();
    const QString withUser = jidUserPart(stanza.with());
    Parties p;
    if (chatType == QLatin1String("single")) {
        p.sender = isCustomerServiceJid(stanza.from()) ? jidServicePart(stanza.from())
                                                       : jidUserPart(stanza.from());
        const bool fromMe = p.sender == me;
        p.peer = fromMe ? withUser : jidUserPart(stanza.to());
        p.quotedPeer = fromMe ? withUser : p.sender;
    } else if (chatType == QLatin1String("group")) {
        p.sender = jidLastPart(stanza.from());
        p.peer = withUser;
        p.quotedPeer = withUser;
    } else if (chatType == QLatin1String("channel") || chatType == QLatin1String("bot")) {
        p.sender = jidUserPart(stanza.from());
        const bool fromMe = p.sender == me;
        if (fromMe)
            p.peer = stanza.to() == me ? jidUserPart(stanza.to()) : withUser;
        else
            p.peer = jidUserPart(stanza.from());
        p.quotedPeer = fromMe ? withUser : jidUserPart(stanza.from());
    }
    return p;
}

// The ratchet chain of the body: self is always the signed-in side (or the
// group, for both names).
E2ERatchetState bodyChain(const Parties &p)
{
    E2ERatchetState chain;
    chain.isSent = p.sender == Session::currentUsername();
    chain.self = chain.isSent ? p.sender : p.peer;
    chain.other = chain.isSent ? p.peer : p.sender;
    if (App::isUserIdPairString(p.peer))
        chain.self = chain.other = p.peer;
    return chain;
}

}  // namespace

const QString ChatMessage::kTypeChat = QStringLiteral("message.prop.type.chat");
const QString ChatMessage::kTypeCtrl = QStringLiteral("message.prop.type.ctrl");
const QString ChatMessage::kTypeSys = QStringLiteral("message.prop.type.sys");

QString ChatMessage::keyName(Key key) { return QString::fromLatin1(kKeyNames[key]); }

ChatMessage::ChatMessage() = default;

QString ChatMessage::messageElementId(const QDomElement &element)
{
    return element.attribute(QStringLiteral("id"));
}

void ChatMessage::set(Key key, const QString &value)
{
    m_properties[key].setNameValue(keyName(key), value);
    updateExtension();
}

void ChatMessage::updateExtension()
{
    MessageProperties properties;
    for (Key key : kWriteOrder) {
        const MessageProperty &property = m_properties[key];
        if (!property.name().isEmpty() && !property.value().isEmpty())
            properties.add(property);
    }
    setExtensions({properties.element()});
}

void ChatMessage::setChatType(const QString &value)
{
    set(ChatTypeKey, value);
    setType(value == QLatin1String("group") ? GroupChat : Chat);
}

void ChatMessage::setMsgId(const QString &value)
{
    setId(value);
    set(Id, value);
}

int ChatMessage::refOriginalMsgType() const { return kindType(value(RefOriginalMsgType)); }

void ChatMessage::setAttachment(const Attachment &attachment)
{
    m_attachment = attachment;
    setBody(attachment.toJson(false));
}

bool ChatMessage::isContentMessage() const
{
    return value(PropType) == kTypeCtrl && has(CtrlMsgType) && kContentKinds.contains(ctrlMsgType());
}

bool ChatMessage::isFileMessage() const
{
    return value(PropType) == kTypeCtrl && has(CtrlMsgType) && kFileKinds.contains(ctrlMsgType());
}

bool ChatMessage::isControlMessage() const
{
    return value(PropType) == kTypeCtrl && has(CtrlMsgType) && !isContentMessage();
}

bool ChatMessage::isSysMessage() const { return value(PropType) == kTypeSys; }

void ChatMessage::parse(const QDomElement &element)
{
    KXmppMessage::parse(element);
    const KXmppElementList extensionList = extensions();
    if (extensionList.isEmpty())
        return;
    MessageProperties properties;
    if (!properties.parse(extensionList.first()))
        return;
    for (int key = 0; key < KeyCount; ++key) {
        if (key != Received)
            m_properties[key] = properties.property(keyName(Key(key)));
    }
    if (!checkRoom())
        return;
    if (security() == QLatin1String("encryption"))
        decryptSecureFields();
    if (isContentMessage() && isFileMessage())
        m_attachment.fromJson(body(), false);
}

// A room member can only speak in the room the server relays it from.
bool ChatMessage::checkRoom()
{
    if (chatType() != QLatin1String("group"))
        return true;
    const QString bareFrom = bareJid(from());
    const QString room = jidUserPart(bareFrom);
    const QString roomService = QStringLiteral("conference.") + serverDomain();
    const bool fromRoom = !serverDomain().isEmpty() && !room.isEmpty() &&
                          bareFrom == joinUserAndDomain(room, roomService);
    if (fromRoom && jidUserPart(with()) == room)
        return true;
    m_rejected = true;
    LOG_WARNING(QStringLiteral("group message %1 from %2 does not come from the room it names, dropped")
                    .arg(Logs::peerText(msgId()), Logs::peerText(bareFrom)));
    return false;
}

void ChatMessage::decryptSecureFields()
{
    setBody(decryptBody(body()));
    if (!refBody().isEmpty())
        setRefBody(decryptReplyField(refBody()));
    if (refOriginalMsgHead().isEmpty())
        return;
    // The quoted head travels whole, as base64 text under the reply cipher.
    E2EMessageHead head;
    Protobuf::parseFromBytes(QByteArray::fromBase64(decryptReplyField(refOriginalMsgHead()).toUtf8()),
                             &head);
    const Parties p = partiesOf(*this);
    const QString me = Session::currentUsername();
    E2ERatchetState quoted;
    const QString quotedSender = jidUserPart(refSrc());
    quoted.isSent = quotedSender == me;
    quoted.self = quotedSender;
    quoted.other = quoted.isSent ? p.quotedPeer : me;
    if (App::isUserIdPairString(p.quotedPeer))
        quoted.self = quoted.other = p.quotedPeer;
    quoted.otkIndex = int(head.otkindex());
    quoted.ratchetCount = int(head.ratchetcount());
    quoted.messageMF = QByteArray::fromStdString(head.message_mf());
    setRefOriginalMsgHead(quoted.toJson());
}

QString ChatMessage::decryptBody(const QString &text)
{
    if (encryptVer() != QLatin1String("1"))
        return messageBlockDecrypt(text);
    E2ERatchetState chain = bodyChain(partiesOf(*this));
    E2EMessage message;
    Protobuf::parseFromBytes(QByteArray::fromBase64(text.toUtf8()), &message);
    if (!message.has_head() || !message.has_messagecontent()) {
        LOG_ERROR(QStringLiteral("protobuf::KeyBundle::e2eMessageFrom.e2emsg not has_head or not has_messagecontent"));
        return QString();
    }
    if (message.has_type() && message.type() != E2E_GM) {
        LOG_ERROR(QStringLiteral("e2emsg type not E2E_GM"));
        return QString();
    }
    const QByteArray encryptedHead = QByteArray::fromStdString(message.head());
    SMKeysStore &store = Session::keyStore();
    const QByteArray headBytes =
        e2eMessageHeadDecryption(store, chain.self, chain.other, encryptedHead);
    // Only the head's length is logged: it carries the message's key material.
    if (headBytes.isEmpty()) {
        TVX_LOG_LINE(LogCategory::DataEncrypt, QString(), LogLevel::Error,
                     QStringLiteral("Velk::messageHeadDecryption failed. head length:%1")
                         .arg(encryptedHead.size()));
        return QString();
    }
    const QByteArray content = QByteArray::fromStdString(message.messagecontent());
    if (content.isEmpty()) {
        TVX_LOG_LINE(LogCategory::DataEncrypt, QString(), LogLevel::Error,
                     QStringLiteral("e2emsg.messagecontent() is empty. head length:%1")
                         .arg(encryptedHead.size()));
        return QString();
    }
    E2EMessageHead wireHead;
    Protobuf::parseFromBytes(headBytes, &wireHead);
    E2EMessageHeadRecord head;
    head.otkIndex = int(wireHead.otkindex());
    head.ratchetCount = int(wireHead.ratchetcount());
    head.messageMF = QByteArray::fromStdString(wireHead.message_mf());
    head.messageSignature = QByteArray::fromStdString(wireHead.message_signature());
    head.messageHMac = QByteArray::fromStdString(wireHead.message_hmac());
    if (isFileMessage()) {
        chain.otkIndex = head.otkIndex;
        chain.ratchetCount = head.ratchetCount;
        chain.messageMF = head.messageMF;
        m_attachment.encryptHead = chain.toJson();
    }
    if (chain.isSent)
        return e2eMessageSentDecryption(store, head, chain.self, chain.other, content);
    return e2eMessageReceivedDecryption(store, head, chain.self, chain.other, content);
}

QString ChatMessage::decryptReplyField(const QString &text)
{
    if (encryptVer() != QLatin1String("1"))
        return messageBlockDecrypt(text);
    const E2ERatchetState chain = bodyChain(partiesOf(*this));
    return e2eMessageReplyDecryption(Session::keyStore(), chain.self, chain.other, text);
}

}  // namespace Xmpp
