#pragma once

#include "kxmpp/kxmppmessage.h"
#include "xmpp/model/attachment.h"
#include "xmpp/model/messageproperty.h"
#include "xmpp/model/secureoutcome.h"

#include <QString>

class QDomElement;

namespace Xmpp {

// The message stanza of the system: its metadata travels as text properties
// in one message-properties extension, which every setter rebuilds. parse
// reads the properties, decrypts the body and quoted fields of secure
// messages and reads the attachment of file messages.
class ChatMessage : public KXmppMessage
{
public:
    // The property keys in the order the stanza holds them.
    enum Key {
        PropType, Destroy, Time, Timestamp, ChatTypeKey, Id, Security, With, Velk, ImMsgType,
        CtrlMsgType, SysMsgType, AttentionKey, At, AttentionSender, SourceDevice, WithDevice,
        Received, SeqNo, Storage, RefUid, RefSrc, RefBody, RefOriginalMsgType,
        RefOriginalMsgHead, EncryptVer, KeyCount
    };
    // "message.prop.type", "message.prop.destroy", ...
    static QString keyName(Key key);
    // The key of a property name, -1 for none.
    static int keyOf(const QString &name);

    static const QString kTypeChat;  // "message.prop.type.chat"
    static const QString kTypeCtrl;  // "message.prop.type.ctrl"
    static const QString kTypeSys;   // "message.prop.type.sys"

    ChatMessage();

    // The stanza's id attribute, empty when missing, without parsing it.
    static QString messageElementId(const QDomElement &element);

    // Setters rebuild the extension; a property set to empty text leaves
    // the wire.
    void setPropType(const QString &value) { set(PropType, value); }
    void setDestroy(const QString &value) { set(Destroy, value); }
    void setTime(const QString &value) { set(Time, value); }
    void setTimestamp(const QString &value) { set(Timestamp, value); }
    // Also makes the stanza "groupchat" for exactly "group", else "chat".
    void setChatType(const QString &value);
    // Also sets the stanza's id attribute.
    void setMsgId(const QString &value);
    void setSecurity(const QString &value) { set(Security, value); }
    void setWith(const QString &value) { set(With, value); }
    void setVelk(const QString &value) { set(Velk, value); }
    void setImMsgType(const QString &value) { set(ImMsgType, value); }
    void setCtrlMsgType(const QString &value) { set(CtrlMsgType, value); }
    void setAttention(const QString &value) { set(AttentionKey, value); }
    void setAt(const QString &value) { set(At, value); }
    void setAttentionSender(const QString &value) { set(AttentionSender, value); }
    void setSourceDevice(const QString &value) { set(SourceDevice, value); }
    void setWithDevice(const QString &value) { set(WithDevice, value); }
    void setReceived(const QString &value) { set(Received, value); }
    // Written by the server; the client sets it only when it replays one.
    void setSeqNo(const QString &value) { set(SeqNo, value); }
    void setStorage(const QString &value) { set(Storage, value); }
    void setRefUid(const QString &value) { set(RefUid, value); }
    void setRefSrc(const QString &value) { set(RefSrc, value); }
    void setRefBody(const QString &value) { set(RefBody, value); }
    void setRefOriginalMsgType(const QString &value) { set(RefOriginalMsgType, value); }
    void setRefOriginalMsgHead(const QString &value) { set(RefOriginalMsgHead, value); }
    void setEncryptVer(const QString &value) { set(EncryptVer, value); }

    // The value of a property; empty when absent.
    QString value(Key key) const { return m_properties[key].value(); }
    // True when the stanza carried (or was given) the property.
    bool has(Key key) const { return !m_properties[key].name().isEmpty(); }

    QString destroy() const { return value(Destroy); }
    QString timestamp() const { return value(Timestamp); }
    QString chatType() const { return value(ChatTypeKey); }
    QString msgId() const { return value(Id); }
    QString security() const { return value(Security); }
    QString with() const { return value(With); }
    QString ctrlMsgType() const { return value(CtrlMsgType); }
    QString sysMsgType() const { return value(SysMsgType); }
    QString attention() const { return value(AttentionKey); }
    QString at() const { return value(At); }
    QString attentionSender() const { return value(AttentionSender); }
    QString sourceDevice() const { return value(SourceDevice); }
    QString withDevice() const { return value(WithDevice); }
    QString seqNo() const { return value(SeqNo); }
    QString storage() const { return value(Storage); }
    QString refUid() const { return value(RefUid); }
    QString refSrc() const { return value(RefSrc); }
    QString refBody() const { return value(RefBody); }
    QString refOriginalMsgHead() const { return value(RefOriginalMsgHead); }
    QString encryptVer() const { return value(EncryptVer); }
    // The quoted message's kind as a ChatMessageType value (Text for any
    // other name).
    int refOriginalMsgType() const;

    Attachment attachment() const { return m_attachment; }
    // Also sets the body to the attachment's JSON without its key states.
    void setAttachment(const Attachment &attachment);

    bool isContentMessage() const;
    bool isFileMessage() const;
    bool isControlMessage() const;
    bool isSysMessage() const;

    // A received group message that does not come from the room service, or
    // whose "message.prop.with" names another room than the one it came
    // from: refused by parse with a warning, and never to be filed.
    bool isRejected() const { return m_rejected; }

    // What parse found out about the body: Verified only for a secure body
    // whose checks all passed.
    SecureOutcome secureOutcome() const { return m_secureOutcome; }
    // The stanza as it came, kept only while its body waits for the writing
    // member's keys (MemberKeyMissing), to be parsed again once they are here.
    QByteArray unreadSource() const { return m_unreadSource; }

    // The delivery status the server gave the history record this stanza
    // was pulled from; -1 for a stanza received live.
    int serverStatus() const { return m_serverStatus; }
    void setServerStatus(int status) { m_serverStatus = status; }

    void parse(const QDomElement &element) override;
    // The same parse in two steps, so that the deciphering, most of a
    // secure stanza's parse, may run on another thread: the first reads all
    // but the secure fields and is true when they are left to read, the
    // second reads them (the element is read again only to keep the stanza
    // whose member's keys are missing). Either thread may run the second,
    // one at a time.
    bool parseUpToSecureFields(const QDomElement &element);
    void parseSecureFields(const QDomElement &element);

private:
    void set(Key key, const QString &value);
    void updateExtension();
    bool checkRoom();
    void readAttachment();
    void readSecureFields();
    void decryptSecureFields();
    QString decryptBody(const QString &text, const QByteArray &metadata);
    QString decryptReplyField(const QString &text, const QByteArray &binding);

    MessageProperty m_properties[KeyCount];
    Attachment m_attachment;
    bool m_rejected = false;
    SecureOutcome m_secureOutcome = SecureOutcome::Plain;
    QByteArray m_unreadSource;
    int m_serverStatus = -1;
};

}  // namespace Xmpp
