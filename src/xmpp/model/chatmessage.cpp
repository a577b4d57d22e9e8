#include "xmpp/model/chatmessage.h"

#include "core/logs.h"
#include "core/path_helpers.h"
#include "core/log_text.h"
#include "core/text_checks.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/e2e/e2eheadcipher.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/datablockcipher.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/decipheredstanzas.h"
#include "xmpp/model/messagekinds.h"
#include "xmpp/model/messageproperties.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/model/sessioncontext.h"

#include <QDomElement>
#include <QHash>

#include <limits>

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

// Who sent a received stanza and whose chain it travels on, by the bare
// addresses the keys go under (a group by its id, its member by address).
struct Parties {
    bool fromMe = false;
    QString sender;
    QString peer;        // the conversation, for the body and quoted fields
    QString quotedPeer;  // the conversation, for the quoted message's head
    bool group = false;
};

Parties partiesOf(const ChatMessage &stanza)
{
    const QString me = Session::currentUsername();
    const QString meAddress = e2eAddressOf(me);
    const QString chatType = stanza.chatType();
    Parties p;
    if (chatType == QLatin1String("single")) {
        p.sender = bareJid(stanza.from());
        p.fromMe = p.sender == meAddress;
        p.peer = p.fromMe ? bareJid(stanza.with()) : bareJid(stanza.to());
        p.quotedPeer = p.fromMe ? bareJid(stanza.with()) : p.sender;
    } else if (chatType == QLatin1String("group")) {
        const QString nick = jidLastPart(stanza.from());
        p.fromMe = nick == me;
        p.sender = e2eAddressOf(nick);
        p.peer = p.quotedPeer = jidUserPart(stanza.with());
    } else if (chatType == QLatin1String("channel") || chatType == QLatin1String("bot")) {
        const QString fromUser = jidUserPart(stanza.from());
        p.fromMe = fromUser == me;
        p.sender = e2eAddressOf(fromUser);
        const QString withAddress = e2eAddressOf(jidUserPart(stanza.with()));
        if (p.fromMe)
            p.peer = stanza.to() == me ? e2eAddressOf(jidUserPart(stanza.to())) : withAddress;
        else
            p.peer = p.sender;
        p.quotedPeer = p.fromMe ? withAddress : p.sender;
    }
    p.group = App::isUserIdPairString(p.peer);
    return p;
}

// The ratchet chain of the body: self is always the signed-in side, or the
// group for both names with the writing member apart.
E2ERatchetState bodyChain(const Parties &p)
{
    E2ERatchetState chain;
    chain.isSent = p.fromMe;
    chain.self = chain.isSent ? p.sender : p.peer;
    chain.other = chain.isSent ? p.peer : p.sender;
    if (p.group) {
        chain.self = chain.other = p.peer;
        chain.member = p.sender;
    }
    return chain;
}

// Which quoted field of which message, between whom.
QByteArray quotedBinding(const ChatMessage &stanza, const Parties &p, ChatMessage::Key field)
{
    return e2eQuotedFieldBinding(ChatMessage::keyName(field), stanza.msgId(), p.sender, p.peer);
}

bool inHeadRange(qint64 value) { return value >= 0 && value <= std::numeric_limits<qint32>::max(); }

}  // namespace

const QString ChatMessage::kTypeChat = QStringLiteral("message.prop.type.chat");
const QString ChatMessage::kTypeCtrl = QStringLiteral("message.prop.type.ctrl");
const QString ChatMessage::kTypeSys = QStringLiteral("message.prop.type.sys");

QString ChatMessage::keyName(Key key) { return QString::fromLatin1(kKeyNames[key]); }

int ChatMessage::keyOf(const QString &name)
{
    static const QHash<QString, int> keys = [] {
        QHash<QString, int> byName;
        for (int key = 0; key < KeyCount; ++key)
            byName.insert(QString::fromLatin1(kKeyNames[key]), key);
        return byName;
    }();
    return keys.value(name, -1);
}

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
    if (parseUpToSecureFields(element))
        parseSecureFields(element);
}

bool ChatMessage::parseUpToSecureFields(const QDomElement &element)
{
    KXmppMessage::parse(element);
    const KXmppElementList extensionList = extensions();
    if (extensionList.isEmpty())
        return false;
    MessageProperties properties;
    if (!properties.parse(extensionList.first()))
        return false;
    // A stanza holds a few of the keys: each property it has is put under
    // its key, the others are cleared, and the received flag stays this
    // device's own.
    for (int key = 0; key < KeyCount; ++key) {
        if (key != Received)
            m_properties[key] = MessageProperty();
    }
    const QMap<QString, MessageProperty> &read = properties.properties();
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        const int key = keyOf(it.key());
        if (key >= 0 && key != Received)
            m_properties[key] = it.value();
    }
    if (!checkRoom())
        return false;
    if (security() == QLatin1String("encryption"))
        return true;
    readAttachment();
    return false;
}

void ChatMessage::parseSecureFields(const QDomElement &element)
{
    readSecureFields();
    // Read again from the start once the member's keys are here.
    if (m_secureOutcome == SecureOutcome::MemberKeyMissing)
        m_unreadSource = App::xmlBytes(element);
    readAttachment();
}

void ChatMessage::readAttachment()
{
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

// A body opens once under its chain's replay window: what it read as is
// kept for a second parse and for the server's later copy of the stanza.
void ChatMessage::readSecureFields()
{
    const E2ERatchetState chain = bodyChain(partiesOf(*this));
    const QByteArray key = DecipheredStanzas::keyOf(
        {Session::currentUsername().toUtf8(), chain.self.toUtf8(), chain.other.toUtf8(), chain.member.toUtf8(),
         QByteArray::number(chain.isSent), encryptVer().toUtf8(), body().toUtf8(), refBody().toUtf8(),
         refOriginalMsgHead().toUtf8(), secureMetadata(*this, QString(), QString())});
    DecipheredFields fields;
    if (DecipheredStanzas::find(key, &fields)) {
        setBody(fields.body);
        setRefBody(fields.refBody);
        setRefOriginalMsgHead(fields.refOriginalMsgHead);
        m_attachment.encryptHead = fields.encryptHead;
        m_secureOutcome = fields.outcome;
        return;
    }
    decryptSecureFields();
    if (!isEndToEnd(m_secureOutcome)) {
        DecipheredStanzas::forgo(key);
        return;
    }
    fields.outcome = m_secureOutcome;
    fields.body = body();
    fields.refBody = refBody();
    fields.refOriginalMsgHead = refOriginalMsgHead();
    fields.encryptHead = m_attachment.encryptHead;
    DecipheredStanzas::keep(key, fields);
}

void ChatMessage::decryptSecureFields()
{
    const Parties p = partiesOf(*this);
    const QString refHeadCipher = refOriginalMsgHead();
    QString quotedHeadText;
    if (!refBody().isEmpty())
        setRefBody(decryptReplyField(refBody(), quotedBinding(*this, p, RefBody)));
    if (!refHeadCipher.isEmpty())
        quotedHeadText = decryptReplyField(refHeadCipher, quotedBinding(*this, p, RefOriginalMsgHead));
    setBody(decryptBody(body(), secureMetadata(*this, refBody(), quotedHeadText)));
    if (refHeadCipher.isEmpty())
        return;
    // The quoted head travels whole, as base64 text under the reply cipher.
    E2EMessageHead head;
    Protobuf::parseFromBytes(QByteArray::fromBase64(quotedHeadText.toUtf8()), &head);
    const QString me = e2eAddressOf(Session::currentUsername());
    E2ERatchetState quoted;
    const QString quotedUser = jidUserPart(refSrc());
    quoted.isSent = quotedUser == Session::currentUsername();
    quoted.self = e2eAddressOf(quotedUser);
    quoted.other = quoted.isSent ? p.quotedPeer : me;
    if (App::isUserIdPairString(p.quotedPeer)) {
        quoted.member = quoted.self;
        quoted.self = quoted.other = p.quotedPeer;
    }
    quoted.otkIndex = inHeadRange(head.otkindex()) ? int(head.otkindex()) : 0;
    quoted.ratchetCount = inHeadRange(head.ratchetcount()) ? int(head.ratchetcount()) : 0;
    quoted.messageMF = QByteArray::fromStdString(head.message_mf());
    setRefOriginalMsgHead(quoted.toJson());
}

QString ChatMessage::decryptBody(const QString &text, const QByteArray &metadata)
{
    if (encryptVer() != QLatin1String("1")) {
        bool deciphered = false;
        const QString read = messageBlockDecrypt(text, &deciphered);
        m_secureOutcome = deciphered ? SecureOutcome::BlockCipher : SecureOutcome::Plain;
        return read;
    }
    m_secureOutcome = SecureOutcome::Failed;
    const Parties p = partiesOf(*this);
    E2ERatchetState chain = bodyChain(p);
    SMKeysStore &store = Session::keyStore();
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
    if (!inHeadRange(wireHead.otkindex()) || !inHeadRange(wireHead.ratchetcount())) {
        TVX_LOG_LINE(LogCategory::DataEncrypt, QString(), LogLevel::Error,
                     QStringLiteral("message head fields out of range, message %1 not read").arg(msgId()));
        return QString();
    }
    // A member proves its group message under its own identity key: without
    // it the body cannot be checked yet.
    if (!chain.member.isEmpty() && !chain.isSent && !store.contains(chain.member, SMKeysStore::Table::Friend)) {
        m_secureOutcome = SecureOutcome::MemberKeyMissing;
        return QString();
    }
    E2EMessageHeadRecord head;
    head.otkIndex = int(wireHead.otkindex());
    head.ratchetCount = int(wireHead.ratchetcount());
    head.messageMF = QByteArray::fromStdString(wireHead.message_mf());
    head.messageSignature = QByteArray::fromStdString(wireHead.message_signature());
    head.messageHMac = QByteArray::fromStdString(wireHead.message_hmac());
    const E2EMessageContext context{chain.member, metadata};
    E2EDecrypted details;
    const QString plain = chain.isSent
        ? e2eMessageSentDecryption(store, head, chain.self, chain.other, content, context, &details)
        : e2eMessageReceivedDecryption(store, head, chain.self, chain.other, content, context, &details);
    if (!details.verified)
        return QString();
    // The body's digest is what ties the file to it: without one any member
    // of a group could swap the file unnoticed.
    if (isFileMessage() && !details.legacy && (details.fileDigest.isEmpty() || details.fileMaterial.isEmpty())) {
        TVX_LOG_LINE(LogCategory::DataEncrypt, QString(), LogLevel::Error,
                     QStringLiteral("file message %1 carries no file digest, not read").arg(Logs::peerText(msgId())));
        return QString();
    }
    m_secureOutcome = details.legacy ? SecureOutcome::VerifiedUnbound : SecureOutcome::Verified;
    if (isFileMessage()) {
        chain.otkIndex = head.otkIndex;
        chain.ratchetCount = head.ratchetCount;
        chain.messageMF = details.legacy ? head.messageMF : details.fileMaterial;
        chain.fileDigest = details.fileDigest;
        m_attachment.encryptHead = chain.toJson();
    }
    return plain;
}

QString ChatMessage::decryptReplyField(const QString &text, const QByteArray &binding)
{
    if (encryptVer() != QLatin1String("1"))
        return messageBlockDecrypt(text);
    const E2ERatchetState chain = bodyChain(partiesOf(*this));
    return e2eMessageReplyDecryption(Session::keyStore(), chain.self, chain.other, text, binding);
}

}  // namespace Xmpp
