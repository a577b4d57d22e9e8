#pragma once

#include "xmpp/model/attachment.h"
#include "xmpp/model/persistentobject.h"
#include "xmpp/model/secureoutcome.h"

#include <QStringList>
#include <QVector>

#include <memory>

namespace Xmpp {

class ChatMessage;

// One chat message: its text or content record, sender and peer, kind,
// direction, delivery and read state and links to its neighbours in the
// local history. Every property after the id is one entry of the message
// database under "message:<id>:<property>" (the id escaped as the base
// class describes).
class Message : public PersistentObject
{
    Q_OBJECT
    Q_PROPERTY(QString uniqueId READ uniqueId WRITE setUniqueId)
    Q_PROPERTY(QString content READ content WRITE setContent)
    Q_PROPERTY(MessageStatus state READ state WRITE setState)
    Q_PROPERTY(ReadStatus readState READ readState WRITE setReadState)
    Q_PROPERTY(QString with READ with WRITE setWith)
    Q_PROPERTY(QString src READ src WRITE setSrc)
    Q_PROPERTY(QString timestamp READ timestamp WRITE setTimestamp)
    Q_PROPERTY(ChatMessageType type READ type WRITE setType)
    Q_PROPERTY(MessageDir dir READ dir WRITE setDir)
    Q_PROPERTY(ChatType chatType READ chatType WRITE setChatType)
    Q_PROPERTY(bool security READ security WRITE setSecurity)
    Q_PROPERTY(int secureOutcome READ secureOutcomeValue WRITE setSecureOutcomeValue)
    Q_PROPERTY(MessageBurnType burnType READ burnType WRITE setBurnType)
    Q_PROPERTY(Xmpp::Attachment attachment READ attachment WRITE setAttachment)
    Q_PROPERTY(bool attention READ attention WRITE setAttention)
    Q_PROPERTY(QString attentioner READ attentioner WRITE setAttentioner)
    Q_PROPERTY(QStringList atNames READ atNames WRITE setAtNames)
    Q_PROPERTY(QString sourceDevice READ sourceDevice WRITE setSourceDevice)
    Q_PROPERTY(QString withDevice READ withDevice WRITE setWithDevice)
    Q_PROPERTY(QString prev READ prev WRITE setPrev)
    Q_PROPERTY(QString next READ next WRITE setNext)
    Q_PROPERTY(QString prevFrom READ prevFrom WRITE setPrevFrom)
    Q_PROPERTY(QString nextFrom READ nextFrom WRITE setNextFrom)
    Q_PROPERTY(QString prevAttention READ prevAttention WRITE setPrevAttention)
    Q_PROPERTY(QString nextAttention READ nextAttention WRITE setNextAttention)
    Q_PROPERTY(QString prevUnread READ prevUnread WRITE setPrevUnread)
    Q_PROPERTY(QString nextUnread READ nextUnread WRITE setNextUnread)
    Q_PROPERTY(quint64 seqNo READ seqNo WRITE setSeqNo)
    Q_PROPERTY(QString storage READ storage WRITE setStorage)
    Q_PROPERTY(bool replyInfo READ replyInfo WRITE setReplyInfo)
    Q_PROPERTY(bool topIsRead READ topIsRead WRITE setTopIsRead)
    Q_PROPERTY(bool mediaIsRead READ mediaIsRead WRITE setMediaIsRead)

public:
    enum MessageStatus { Inprogress = 0, Success, Error, Hide, Downloading };
    Q_ENUM(MessageStatus)
    enum ReadStatus {
        Read = 0, Unread, Sent, peerReceived, peerRead, peerDestroyed, peerRemoteDestroyed,
        peerRemoteDestroying, peerGroupRemoteDestroyed, peerGroupRemoteDestroying,
        peerGroupRemoteDestroyingStart, groupUnread, groupSomeoneRead, groupAllRead,
        groupUnburnt, groupSomeoneBurnt, groupAllBurnt
    };
    Q_ENUM(ReadStatus)
    enum ChatMessageType {
        Unknown = 0, Text, Audio, Image, Video, File, Tips, Card, GroupVote, GroupReview,
        ChannelArticle, Share
    };
    Q_ENUM(ChatMessageType)
    enum MessageDir { Send = 0, Recv };
    Q_ENUM(MessageDir)
    enum ChatType { SingleChat = 0, GroupChat, ChannelChat, BotChat };
    Q_ENUM(ChatType)
    enum MessageBurnType { BurnNever = 0, BurnShould };
    Q_ENUM(MessageBurnType)

    // Writes nothing: the stored entries appear as the setters run.
    explicit Message(const QString &uniqueId);

    // Restores the stored properties (attachment included); the local
    // update time becomes 0. False as loadAllProperties.
    bool loadFromDatabase();

    // The key of the peer's sequence index entry for a number in decimal
    // (older entries wrote numbers from 2^31 on as negative ints).
    static QString sequenceIndexKey(const QString &with, const QString &seqNoText);
    // True when the message database holds the timestamp entry of that id.
    static bool cached(const QString &uniqueId);
    // What a received copy of an id is checked against: whether the id is
    // stored (as cached tells) and the sender and chat it was stored for
    // (invalid when absent).
    struct StoredOwner
    {
        bool stored = false;
        QVariant src;
        QVariant with;
    };
    static StoredOwner storedOwner(const QString &uniqueId);
    // The entries a received id is first looked up by: the one whose
    // presence makes a message stored (its load's first read), and those
    // of storedOwner. Safe on any thread.
    static QVector<QString> arrivalKeys(const QString &uniqueId);
    // The stored value of one property of a message id.
    static QVariant valueByIDAndValueName(const QString &uniqueId, const QString &valueName,
                                          bool cache);

    QString uniqueId() const { return m_uniqueId; }
    // Every entry key is built from it: read without the meta-object.
    QString objectId() const override { return m_uniqueId; }
    QString content() const { return m_content; }
    MessageStatus state() const { return m_state; }
    ReadStatus readState() const { return m_readState; }
    QString with() const { return m_with; }
    QString src() const { return m_src; }
    QString timestamp() const { return m_timestamp; }
    // The timestamp in milliseconds, 0 when it is not a number. Read
    // without parsing the text: placing a message among thousands
    // compares it with many of them.
    qint64 timeMs() const { return m_timeMs; }
    ChatMessageType type() const { return m_type; }
    MessageDir dir() const { return m_dir; }
    ChatType chatType() const { return m_chatType; }
    bool security() const { return m_security; }
    // What reading the received stanza found, stored with it (a message
    // stored before it was has Plain and its security flag alone).
    SecureOutcome secureOutcome() const { return m_secureOutcome; }
    // A secure body that could not be read: shown as such, never as an
    // empty plain text.
    bool unreadable() const
    {
        return m_secureOutcome == SecureOutcome::Failed || m_secureOutcome == SecureOutcome::MemberKeyMissing;
    }
    MessageBurnType burnType() const { return m_burnType; }
    Attachment attachment() const { return m_attachment; }
    bool attention() const { return m_attention; }
    QString attentioner() const { return m_attentioner; }
    QStringList atNames() const { return m_atNames; }
    QString sourceDevice() const { return m_sourceDevice; }
    QString withDevice() const { return m_withDevice; }
    QString prev() const { return m_prev; }
    QString next() const { return m_next; }
    QString prevFrom() const { return m_prevFrom; }
    QString nextFrom() const { return m_nextFrom; }
    QString prevAttention() const { return m_prevAttention; }
    QString nextAttention() const { return m_nextAttention; }
    QString prevUnread() const { return m_prevUnread; }
    QString nextUnread() const { return m_nextUnread; }
    quint64 seqNo() const { return m_seqNo; }
    QString storage() const { return m_storage; }
    bool replyInfo() const { return m_replyInfo; }
    bool topIsRead() const { return m_topIsRead; }
    bool mediaIsRead() const { return m_mediaIsRead; }

    // The id is never stored: it is the key's %1.
    void setUniqueId(const QString &value) { m_uniqueId = value; }
    // Each writes its entry while the persist flag is set, changed or not.
    void setContent(const QString &value);
    void setState(MessageStatus value);
    void setReadState(ReadStatus value);
    void setWith(const QString &value);
    void setSrc(const QString &value);
    void setTimestamp(const QString &value);
    void setType(ChatMessageType value);
    void setDir(MessageDir value);
    void setChatType(ChatType value);
    void setSecurity(bool value);
    void setSecureOutcome(SecureOutcome value);
    // The stored form of the outcome, for the property table.
    int secureOutcomeValue() const { return int(m_secureOutcome); }
    void setSecureOutcomeValue(int value);
    void setBurnType(MessageBurnType value);
    // Stored as its JSON form with the key states.
    void setAttachment(const Attachment &value);
    void setAttention(bool value);
    void setAttentioner(const QString &value);
    void setAtNames(const QStringList &value);
    void setSourceDevice(const QString &value);
    void setWithDevice(const QString &value);
    void setPrev(const QString &value);
    void setNext(const QString &value);
    void setPrevFrom(const QString &value);
    void setNextFrom(const QString &value);
    void setPrevAttention(const QString &value);
    void setNextAttention(const QString &value);
    void setPrevUnread(const QString &value);
    void setNextUnread(const QString &value);
    // Also writes the index entry "message:peer:<with>:<seqNo>" = id when
    // seqNo > 0 and with is known. Held and stored in 64 bits.
    void setSeqNo(quint64 value);
    void setStorage(const QString &value);
    void setReplyInfo(bool value);
    // These two write only when the value changes.
    void setTopIsRead(bool value);
    void setMediaIsRead(bool value);

    void setArticleInfo(const QString &title, const QString &url, const QString &description,
                        const QString &imageUrl);
    void setReplyAttachment(const QString &content, int type, const QString &src,
                            const QString &uid, const QString &encryptHead);

    // The signed-in user is among atNames (case-sensitive).
    bool mentionsSelf() const;
    // Received: readState >= s; sent: s >= readState.
    bool checkReadState(ReadStatus s) const;

    // -1 new, 0 loaded, else when the server's copy last updated it (ms).
    qint64 localUpdateTime() const { return m_localUpdateTime; }
    void setLocalUpdateTime(qint64 ms) { m_localUpdateTime = ms; }

    Q_INVOKABLE QString toString() const;
    // Fills the message from a received stanza through the setters, whose
    // entries (with the sequence index) are then written in one commit.
    // False, storing nothing, for a stanza the parse refused, an empty
    // id, a sender the address does not match, an id already stored for
    // another sender or conversation, or a save that failed.
    bool parse(Xmpp::ChatMessage *msg);
    // The same, with the id's stored entries already read.
    bool parse(Xmpp::ChatMessage *msg, const StoredOwner &stored);
    // The stanza to send, or null: for kinds that are never sent, and for a
    // secure message whose encryption failed, which then moves to Error so
    // that nothing goes out in the clear.
    std::unique_ptr<ChatMessage> dump();

protected:
    QVariant read(const QString &key) override;
    bool write(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;
    StoreDatabase storeDatabase() const override { return StoreDatabase::Message; }
    void addSavedEntries(Local::DbBatch &batch) const override;
    QVariant restoredValue(const char *propertyName, const QVariant &stored) const override;
    QVariant storedForm(const QMetaProperty &property) const override;

private:
    // The fill of parse, through the setters.
    void fillFrom(Xmpp::ChatMessage *msg);
    template <typename T>
    void store(T &field, const T &value, const char *name);
    template <typename T>
    void storeWhenChanged(T &field, const T &value, const char *name);

    QString m_uniqueId;
    QString m_content;
    MessageStatus m_state = Success;
    ReadStatus m_readState = Unread;
    QString m_with;
    QString m_src;
    QString m_timestamp;
    qint64 m_timeMs = 0;
    ChatMessageType m_type = Unknown;
    MessageDir m_dir = Recv;
    ChatType m_chatType = SingleChat;
    bool m_security = false;
    SecureOutcome m_secureOutcome = SecureOutcome::Plain;
    MessageBurnType m_burnType = BurnNever;
    Attachment m_attachment;
    bool m_attention = false;
    QString m_attentioner;
    QStringList m_atNames;
    QString m_sourceDevice;
    QString m_withDevice;
    QString m_prev;
    QString m_next;
    QString m_prevFrom;
    QString m_nextFrom;
    QString m_prevAttention;
    QString m_nextAttention;
    QString m_prevUnread;
    QString m_nextUnread;
    quint64 m_seqNo = 0;
    QString m_storage;
    bool m_replyInfo = false;
    bool m_topIsRead = false;
    bool m_mediaIsRead = false;
    qint64 m_localUpdateTime = -1;
};

}  // namespace Xmpp
