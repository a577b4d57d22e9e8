/*
 * Turns a Message into its outgoing stanza, in the clear or end-to-end encrypted. Message::dump
 * settles the key addresses, picks the readable body, fills the stanza's fields and encrypts last,
 * because the metadata handed to the cipher is taken from the filled stanza. The helpers before it
 * name the chat type and peer address and pack the head record that travels with the cipher text.
 * A failed body encryption puts the message in the Error state and yields null, so a caller has to
 * test the result.
 */
#include "core/logs.h"
#include "core/text_checks.h"
#include "xmpp/codec/channelcodecs.h"
#include "xmpp/codec/e2ecodecs.h"
#include "xmpp/e2e/e2eheadcipher.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/contentforms.h"
#include "xmpp/model/contentmessages.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagekinds.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/model/sessioncontext.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace Xmpp {

namespace {

void logEncryptionFailure(const QString &text)
{
    TVX_LOG_LINE(LogCategory::DataEncrypt, QString(), LogLevel::Error, text);
}

QByteArray serializedHead(const E2EMessageHeadRecord &record)
{
    return buildE2EMessageHead(quint32(record.otkIndex), quint32(record.ratchetCount), record.messageMF,
                               record.messageSignature, record.messageHMac);
}

// The secure body around an encrypted content; empty when the head could
// not be serialised or encrypted.
QString secureBody(const QString &self, const QString &other, const QByteArray &content,
                   const E2EMessageHeadRecord &head)
{
    // The head has to be the record passed to the encryption call that made this content; dump
    // hands the same one to both.
    const QByteArray headBytes = serializedHead(head);
    if (headBytes.isEmpty()) {
        logEncryptionFailure(QStringLiteral("protobuf::KeyBundle::e2eMessageHead failed.headByte empty"));
        return QString();
    }
    const QByteArray headCipher = e2eMessageHeadEncryption(Session::keyStore(), self, other, headBytes);
    if (headCipher.isEmpty()) {
        logEncryptionFailure(QStringLiteral("Velk::messageHeadEncryption failed.headCipher empty"));
        return QString();
    }
    return QString::fromLatin1(buildE2EMessage(headCipher, content));
}

// The quoted message's key state, whole, as base64 text under the pair's
// reply cipher; the reader undoes exactly this.
// The plain text form, empty when the state does not read.
QString quotedHeadText(const QString &storedState)
{
    E2ERatchetState state;
    if (!state.fromJson(storedState))
        return QString();
    E2EMessageHeadRecord record;
    record.otkIndex = state.otkIndex;
    record.ratchetCount = state.ratchetCount;
    record.messageMF = state.messageMF;
    return QString::fromLatin1(serializedHead(record).toBase64());
}

// Message::fillFrom compares against these same four names, so a change here has to be made there
// too.
QString chatTypeName(Message::ChatType type)
{
    switch (type) {
    case Message::SingleChat: return QStringLiteral("single");
    case Message::GroupChat: return QStringLiteral("group");
    case Message::ChannelChat: return QStringLiteral("channel");
    case Message::BotChat: return QStringLiteral("bot");
    }
    return QString();
}

// A one-to-one peer keeps its bare address; the other kinds live on a service subdomain. With the
// server domain "srv", a group peer is joined to "conference.srv" and a bot to "bot.srv".
QString peerJid(Message::ChatType type, const QString &with)
{
    switch (type) {
    case Message::SingleChat: return bareJidOf(with);
    case Message::GroupChat: return joinUserAndDomain(with, QStringLiteral("conference.") + serverDomain());
    case Message::ChannelChat: return joinUserAndDomain(with, QStringLiteral("channel.") + serverDomain());
    case Message::BotChat: return joinUserAndDomain(with, QStringLiteral("bot.") + serverDomain());
    }
    return QString();
}

}  // namespace

std::unique_ptr<ChatMessage> Message::dump()
{
    const QString me = Session::currentUsername();
    // Keys and chains go by bare address; a group's by its id, for both
    // names, with the writing member apart.
    QString self = e2eAddressOf(m_src);
    QString other = e2eAddressOf(m_with);
    QString member;
    // An id pair marks a group: the pair itself becomes both key names, and member carries the
    // signed-in user. In other chats member stays empty, which later code uses to tell the two
    // cases apart.
    if (App::isUserIdPairString(m_with)) {
        self = other = m_with;
        member = e2eAddressOf(me);
    }
    std::unique_ptr<ChatMessage> stanza = newContentStanza(m_type);
    if (!stanza)
        return nullptr;

    // These four kinds differ twice: their body comes from the attachment, and their encryption
    // uses the key state stored with it.
    const bool isFile = m_type == Image || m_type == Audio || m_type == Video || m_type == File;
    QString plain = m_content;
    if (isFile) {
        stanza->setAttachment(m_attachment);
        // Read back only after setAttachment, since the stanza derives this body from the
        // attachment.
        plain = stanza->body();
    } else if (m_type == ChannelArticle) {
        plain = QString::fromLatin1(articlesFromJson(m_content));
    } else if (m_type == Share) {
        plain = QString::fromLatin1(webShareFromJson(m_content));
    }

    if (m_attention) {
        stanza->setAttention(QStringLiteral("attention"));
        stanza->setAttentionSender(m_attentioner);
    }
    if (!m_uniqueId.isEmpty())
        stanza->setMsgId(m_uniqueId);
    stanza->setChatType(chatTypeName(m_chatType));
    stanza->setWith(peerJid(m_chatType, m_with));
    // Just the part of the binding id before the first underscore is sent: "abc_7" gives "abc".
    if (m_dir == Send)
        stanza->setVelk(Session::ownBindingId().section(QLatin1Char('_'), 0, 0));
    // Any burn type other than BurnShould goes out as "never_burn". The parser leans the other way
    // and takes any text but "never_burn" as BurnShould.
    stanza->setDestroy(m_burnType == BurnShould ? QStringLiteral("burn_after_read")
                                                : QStringLiteral("never_burn"));
    if (m_security) {
        stanza->setSecurity(QStringLiteral("encryption"));
        stanza->setEncryptVer(QStringLiteral("1"));
    } else {
        stanza->setSecurity(QStringLiteral("plain"));
    }
    // The timestamp is decimal text in milliseconds, sent as it stands and again as local time.
    // 1500 is 1 second and 500 milliseconds past the epoch, so in UTC the readable form ends in
    // "01 500".
    stanza->setTimestamp(m_timestamp);
    stanza->setTime(QDateTime::fromMSecsSinceEpoch(m_timestamp.toLongLong())
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz")));
    stanza->setSourceDevice(Session::deviceResource());
    if (!m_storage.isEmpty())
        stanza->setStorage(m_storage);
    // Declared outside the reply block because the metadata needs the readable head text, while
    // the stanza carries only its enciphered form.
    QString quotedHead;
    if (m_replyInfo) {
        stanza->setRefSrc(m_attachment.rMsgSrc);
        stanza->setRefOriginalMsgType(kindName(m_attachment.rMsgType));
        stanza->setRefUid(m_attachment.rMsgUid);
        // Quoted fields are enciphered only in secure chats: a plain
        // receiver reads them as they stand.
        if (m_security) {
            // In a group self is the group's id, so the binding takes the writing member instead.
            // Each binding also names its field and the message id, which gives the quoted body
            // and quoted head different bindings.
            const QString sender = member.isEmpty() ? self : member;
            const auto binding = [&](ChatMessage::Key field) {
                return e2eQuotedFieldBinding(ChatMessage::keyName(field), m_uniqueId, sender, other);
            };
            stanza->setRefBody(e2eMessageReplyEncryption(Session::keyStore(), self, other,
                                                         m_attachment.rMsgContent,
                                                         binding(ChatMessage::RefBody)));
            if (!m_attachment.rMsgEncryptHead.isEmpty()) {
                quotedHead = quotedHeadText(m_attachment.rMsgEncryptHead);
                const QString sealed = quotedHead.isEmpty()
                    ? QString()
                    : e2eMessageReplyEncryption(Session::keyStore(), self, other, quotedHead,
                                                binding(ChatMessage::RefOriginalMsgHead));
                // Without a sealed head the readable copy is cleared too, so the metadata and the
                // stanza agree that there is none. The message itself still goes on.
                if (sealed.isEmpty()) {
                    quotedHead.clear();
                    logEncryptionFailure(QStringLiteral("Velk::messageEncryption failed._content:%1").arg(m_uniqueId));
                }
                stanza->setRefOriginalMsgHead(sealed);
            }
        } else {
            stanza->setRefBody(m_attachment.rMsgContent);
        }
    }
    // Sent as one compact JSON array, for example ["ann","bob"], which the parser splits back into
    // names.
    if (!m_atNames.isEmpty()) {
        stanza->setAt(QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(m_atNames)).toJson(QJsonDocument::Compact)));
    }

    if (!m_security) {
        stanza->setBody(plain);
        return stanza;
    }
    // Nothing leaves in the clear when any step fails: the message goes to
    // the error state and no stanza is made. The MAC covers the metadata
    // as the stanza now carries it.
    const QByteArray metadata = secureMetadata(*stanza, m_replyInfo ? m_attachment.rMsgContent : QString(),
                                               quotedHead);
    E2EMessageHeadRecord head;
    QByteArray cipher;
    // A file is encrypted under the key state in its attachment, not under the pair's addresses.
    // If that state does not read, cipher stays empty and the shared failure branch below handles
    // it.
    if (isFile) {
        E2ERatchetState state;
        if (state.fromJson(m_attachment.encryptHead))
            cipher = e2eAttachmentEncryption(Session::keyStore(), state, plain, head, metadata);
    } else {
        cipher = e2eMessageEncryption(Session::keyStore(), self, other, plain, head, {member, metadata});
    }
    if (cipher.isEmpty()) {
        logEncryptionFailure(QStringLiteral("Velk::messageEncryption failed._content:%1").arg(m_uniqueId));
        setState(Error);
        return nullptr;
    }
    const QString body = secureBody(self, other, cipher, head);
    if (body.isEmpty()) {
        setState(Error);
        return nullptr;
    }
    // Replaces any readable body the stanza still holds, such as the one setAttachment built for a
    // file.
    stanza->setBody(body);
    return stanza;
}

}  // namespace Xmpp
