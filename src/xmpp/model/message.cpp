/*
 * Keeps one chat message in memory and in the message database: a setter puts the value in its
 * field and then persists it under a key made from the message id and the property name. Loading
 * goes the other way, with some stored values converted before they reach the properties. A
 * sequence number gets a second entry that leads from peer and number back to the id. The static
 * look-ups read single entries by id without building a Message.
 */
#include "xmpp/model/message.h"

#include "storage/localdatabase.h"
#include "xmpp/model/sessioncontext.h"

#include <QMetaEnum>

#include <type_traits>

namespace Xmpp {

namespace {
const QString kKeyPrefix = QStringLiteral("message:%1:%2");
const QString kPeerIndexKey = QStringLiteral("message:peer:%1:%2");


template <typename E>
QString keyName(E value)
{
    // valueToKey returns null for a number the enum does not name, and the text then shows nothing
    // for it.
    const char *name = QMetaEnum::fromType<E>().valueToKey(value);
    return name ? QString::fromLatin1(name) : QString();
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
}  // namespace

Message::Message(const QString &uniqueId) : PersistentObject(kKeyPrefix), m_uniqueId(uniqueId) {}

QVariant Message::read(const QString &key) { return Local::messageDbGet(key, false); }

bool Message::write(const QString &key, const QVariant &value) { return Local::messageDbPut(key, value); }

bool Message::remove(const QString &key) { return Local::messageDbRemove(key); }

// Puts the index entry into the batch of a whole save, under the same number and peer condition as
// setSeqNo, which writes it by itself when a single value is persisted.
void Message::addSavedEntries(Local::DbBatch &batch) const
{
    if (m_seqNo > 0 && !m_with.isEmpty())
        batch.put(sequenceIndexKey(m_with, QString::number(m_seqNo)), m_uniqueId);
}

// Undoes storedForm for the attachment. The detour through quint32 restores numbers from 2^31 on:
// 3000000000 was kept as -1294967296, and a direct cast to 64 bits would carry the sign along and
// give a far larger number.
QVariant Message::restoredValue(const char *propertyName, const QVariant &stored) const
{
    const QByteArray name(propertyName);
    if (name == "attachment") {
        Attachment attachment;
        attachment.fromJson(stored.toString(), true);
        return QVariant::fromValue(attachment);
    }
    // Older entries hold the sequence number as a signed 32-bit int.
    if (name == "seqNo" && stored.userType() == QMetaType::Int)
        return QVariant::fromValue(quint64(quint32(stored.toInt())));
    return stored;
}

// The true flag has to agree in three places, here, in setAttachment and in restoredValue, because
// they write and read the same entry.
QVariant Message::storedForm(const QMetaProperty &property) const
{
    if (QByteArray(property.name()) == "attachment")
        return m_attachment.toJson(true);
    return PersistentObject::storedForm(property);
}

template <typename T>
void Message::store(T &field, const T &value, const char *name)
{
    // The name becomes the last part of the entry key, so it has to be the property's own name.
    // Enums are stored as plain ints, which ties stored data to the enum's numbers.
    field = value;
    if constexpr (std::is_enum_v<T>)
        persistProperty(name, int(value));
    else
        persistProperty(name, QVariant::fromValue(value));
}

template <typename T>
void Message::storeWhenChanged(T &field, const T &value, const char *name)
{
    // Setting the value the field already has writes no entry, so a first setTopIsRead(false)
    // stores nothing.
    if (field != value)
        store(field, value, name);
}

bool Message::loadFromDatabase()
{
    const bool loaded = loadAllProperties();
    // A failed load keeps the time as it was, which is -1 for a new object.
    if (loaded)
        m_localUpdateTime = 0;
    return loaded;
}

QString Message::sequenceIndexKey(const QString &with, const QString &seqNoText)
{
    return entryKey(kPeerIndexKey, with, seqNoText);
}

bool Message::cached(const QString &uniqueId)
{
    return valueByIDAndValueName(uniqueId, QStringLiteral("timestamp"), false).isValid();
}

Message::StoredOwner Message::storedOwner(const QString &uniqueId)
{
    StoredOwner owner;
    // For an empty id the owner comes back as not stored, with src and with invalid.
    if (uniqueId.isEmpty())
        return owner;
    // A look-up each: for an id not stored, as nearly every received one is,
    // leveldb answers a point look-up from the memtable and the tables'
    // filters, where a seek would first merge an iterator over every table.
    owner.src = valueByIDAndValueName(uniqueId, QStringLiteral("src"), false);
    owner.stored = cached(uniqueId);
    owner.with = valueByIDAndValueName(uniqueId, QStringLiteral("with"), false);
    return owner;
}

QVector<QString> Message::arrivalKeys(const QString &uniqueId)
{
    if (uniqueId.isEmpty())
        return {};
    // Worked out once; the language guards this first initialisation when several threads arrive
    // together.
    static const QString loadedFirst =
        QString::fromUtf8(staticMetaObject.property(storedMarkIndex(staticMetaObject)).name());
    // The pattern ends with the name: the keys share the part before it.
    const QString head = entryKey(kKeyPrefix, uniqueId, QString());
    // For the id m1 the head is "message:m1:". The names after it must stay those that storedOwner
    // and cached read, or the keys would point at other entries.
    return {head + loadedFirst, head + QLatin1String("src"), head + QLatin1String("timestamp"),
            head + QLatin1String("with")};
}

QVariant Message::valueByIDAndValueName(const QString &uniqueId, const QString &valueName, bool cache)
{
    return Local::messageDbGet(entryKey(kKeyPrefix, uniqueId, valueName), cache);
}

void Message::setContent(const QString &value) { store(m_content, value, "content"); }
void Message::setState(MessageStatus value) { store(m_state, value, "state"); }
void Message::setReadState(ReadStatus value) { store(m_readState, value, "readState"); }
void Message::setWith(const QString &value) { store(m_with, value, "with"); }
void Message::setSrc(const QString &value) { store(m_src, value, "src"); }
void Message::setTimestamp(const QString &value)
{
    // m_timeMs has no entry of its own and is derived here from the text. Text such as "12a" gives
    // 0, while the text itself is still stored as it came.
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok, 10);
    m_timeMs = ok ? ms : 0;
    store(m_timestamp, value, "timestamp");
}
void Message::setType(ChatMessageType value) { store(m_type, value, "type"); }
void Message::setDir(MessageDir value) { store(m_dir, value, "dir"); }
void Message::setChatType(ChatType value) { store(m_chatType, value, "chatType"); }
void Message::setSecurity(bool value) { store(m_security, value, "security"); }
void Message::setBurnType(MessageBurnType value) { store(m_burnType, value, "burnType"); }
void Message::setSecureOutcome(SecureOutcome value) { store(m_secureOutcome, value, "secureOutcome"); }

void Message::setSecureOutcomeValue(int value)
{
    // A value of a later version reads as nothing learnt.
    const bool known = value >= int(SecureOutcome::Plain) && value <= int(SecureOutcome::MemberKeyMissing);
    // The test relies on Plain and MemberKeyMissing being the lowest and highest outcomes; one
    // added above them would be read back as Plain until the bound moves.
    setSecureOutcome(known ? SecureOutcome(value) : SecureOutcome::Plain);
}
void Message::setAttention(bool value) { store(m_attention, value, "attention"); }
void Message::setAttentioner(const QString &value) { store(m_attentioner, value, "attentioner"); }
void Message::setAtNames(const QStringList &value) { store(m_atNames, value, "atNames"); }
void Message::setSourceDevice(const QString &value) { store(m_sourceDevice, value, "sourceDevice"); }
void Message::setWithDevice(const QString &value) { store(m_withDevice, value, "withDevice"); }
void Message::setPrev(const QString &value) { store(m_prev, value, "prev"); }
void Message::setNext(const QString &value) { store(m_next, value, "next"); }
void Message::setPrevFrom(const QString &value) { store(m_prevFrom, value, "prevFrom"); }
void Message::setNextFrom(const QString &value) { store(m_nextFrom, value, "nextFrom"); }
void Message::setPrevAttention(const QString &value) { store(m_prevAttention, value, "prevAttention"); }
void Message::setNextAttention(const QString &value) { store(m_nextAttention, value, "nextAttention"); }
void Message::setPrevUnread(const QString &value) { store(m_prevUnread, value, "prevUnread"); }
void Message::setNextUnread(const QString &value) { store(m_nextUnread, value, "nextUnread"); }
void Message::setStorage(const QString &value) { store(m_storage, value, "storage"); }
void Message::setReplyInfo(bool value) { store(m_replyInfo, value, "replyInfo"); }
void Message::setTopIsRead(bool value) { storeWhenChanged(m_topIsRead, value, "topIsRead"); }
void Message::setMediaIsRead(bool value) { storeWhenChanged(m_mediaIsRead, value, "mediaIsRead"); }

void Message::setAttachment(const Attachment &value)
{
    m_attachment = value;
    persistProperty("attachment", value.toJson(true));
}

void Message::setSeqNo(quint64 value)
{
    store(m_seqNo, value, "seqNo");
    // Needs the peer: while with is empty no index entry is written, and setWith does not add it
    // later; only addSavedEntries does, in a whole save.
    if (persist && m_seqNo > 0 && !m_with.isEmpty())
        writeEntry(sequenceIndexKey(m_with, QString::number(m_seqNo)), m_uniqueId);
}

void Message::setArticleInfo(const QString &title, const QString &url, const QString &description,
                             const QString &imageUrl)
{
    // Changing a copy and setting it once keeps the other attachment fields and writes one entry
    // instead of four.
    Attachment updated = m_attachment;
    updated.aTitle = title;
    updated.aUrl = url;
    updated.aDesc = description;
    updated.aImgUrl = imageUrl;
    setAttachment(updated);
}

void Message::setReplyAttachment(const QString &content, int type, const QString &src,
                                 const QString &uid, const QString &encryptHead)
{
    // The reply fields share the attachment with the article fields, so those are carried over in
    // the copy.
    Attachment updated = m_attachment;
    updated.rMsgContent = content;
    updated.rMsgType = type;
    updated.rMsgSrc = src;
    updated.rMsgUid = uid;
    updated.rMsgEncryptHead = encryptHead;
    setAttachment(updated);
}

bool Message::mentionsSelf() const
{
    return !m_atNames.isEmpty() && m_atNames.contains(Session::currentUsername(), Qt::CaseSensitive);
}

bool Message::checkReadState(ReadStatus s) const
{
    // Depends on the order of ReadStatus. A received message that is Unread (1) meets Read (0),
    // but a Read one does not meet Unread; a sent one at peerReceived (3) gives true for peerRead
    // (4) and false for Sent (2).
    return m_dir == Recv ? m_readState >= s : s >= m_readState;
}

QString Message::toString() const
{
    // Content, attachment and secureOutcome are left out, so the message's own text does not
    // appear here.
    return QStringLiteral("Message: uniqueId ") + m_uniqueId + QStringLiteral(", state ") +
           keyName(m_state) + QStringLiteral(", readState ") + keyName(m_readState) +
           QStringLiteral(", with ") + m_with + QStringLiteral(", src ") + m_src +
           QStringLiteral(", timestamp ") + m_timestamp + QStringLiteral(", type ") +
           keyName(m_type) + QStringLiteral(", dir ") + keyName(m_dir) +
           QStringLiteral(", chatType ") + keyName(m_chatType) + QStringLiteral(", security ") +
           boolText(m_security) + QStringLiteral(", burnType ") + keyName(m_burnType) +
           QStringLiteral(", attention ") + boolText(m_attention) +
           QStringLiteral(", attentioner ") + m_attentioner + QStringLiteral(", atNames [") +
           m_atNames.join(QStringLiteral(", ")) + QStringLiteral("], sourceDevice ") +
           m_sourceDevice + QStringLiteral(", withDevice ") + m_withDevice +
           QStringLiteral(", seqno ") + QString::number(m_seqNo) + QStringLiteral(", prev ") +
           m_prev + QStringLiteral(", next ") + m_next + QStringLiteral(", prevFrom") +
           m_prevFrom + QStringLiteral(", nextFrom ") + m_nextFrom +
           QStringLiteral(", _prevAttention ") + m_prevAttention +
           QStringLiteral(", nextAttention ") + m_nextAttention + QStringLiteral(", prevUnread ") +
           m_prevUnread + QStringLiteral(", nextUnread ") + m_nextUnread +
           QStringLiteral(", _storage ") + m_storage + QStringLiteral(", _topIsRead:") +
           boolText(m_topIsRead) + QStringLiteral(", reply:") + boolText(m_replyInfo) +
           QStringLiteral(", _mediaIsRead:") + boolText(m_mediaIsRead);
}

}  // namespace Xmpp
