#pragma once

#include "xmpp/model/peerpictures.h"
#include "xmpp/model/persistentobject.h"

#include <QMutex>
#include <QSharedPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <limits>

namespace Xmpp {

class Bot;
class Group;
class User;

// The link that names a peer in rich text; a click asks for its profile.
class PeerLink
{
public:
    explicit PeerLink(const QString &peerId) : m_peerId(peerId) {}
    QString typeName() const { return QStringLiteral("PeerLink"); }
    QString peerId() const { return m_peerId; }
    void onClick() const;

private:
    QString m_peerId;
};

// Base of every chat partner: user, group, channel, bot. Its entries live in
// the information database, one per property of the subclass.
//
// Threads: peers are restored on the chat list's worker thread and read from
// the pulled-history thread. A peer always belongs to the GUI thread (it
// moves there when made elsewhere); off that thread its setters do value
// work only, and every picture step is queued to the GUI thread, where the
// picture fields are read and written. Each object is still used by one
// thread at a time: the peer store publishes a peer once it is restored.
class Peer : public PersistentObject
{
    Q_OBJECT

public:
    enum Switch { On = 0, Off = 1, NoSet = 2 };
    Q_ENUM(Switch)

    ~Peer() override;

    virtual bool isUser() const { return false; }
    virtual bool isGroup() const { return false; }
    virtual bool isChannel() const { return false; }
    virtual bool isBot() const { return false; }

    // The id (user id, group id, channel id or bot name); set at construction.
    const QString &name() const { return m_name; }
    // Every kind's first own property is its name.
    QString objectId() const override { return m_name; }
    // Stores the text without persisting it.
    void setName(const QString &name) { m_name = name; }
    // The name the peer is listed and searched under.
    virtual QString fullName() const = 0;
    QString searchName() const { return m_searchName; }
    // The search form: the lower-case pinyin of the text, or the lower-case
    // text itself when that is empty; announced as a name change.
    void setSearchName(const QString &text);

    QString nickname() const { return m_nickname; }
    // Persists; on a change also the pinyin form and the search name.
    void setNickname(const QString &nickname);
    QString nicknamePinyin() const { return m_nicknamePinyin; }

    QString velkId() const { return m_velkId; }
    virtual void setVelkId(const QString &velkId);
    bool pushState() const { return m_pushState; }
    void setPushState(bool on);
    virtual Switch screenshotPunish() const = 0;
    QString lastMessage() const { return m_lastMessage; }
    virtual void setLastMessage(const QString &id);
    QString firstUnreadMessage() const { return m_firstUnreadMessage; }
    virtual void setFirstUnreadMessage(const QString &id);
    int firstSeqNo() const { return m_firstSeqNo; }
    virtual void setFirstSeqNo(int seqNo);
    // The object-store key of the peer's picture.
    virtual QString avatar() const = 0;

    bool isSelf() const;
    bool isCustomerService() const;
    User *asUser();
    Group *asGroup();
    Bot *asBot();

    // Rebuilds the picture when the key differs from oldKey or the picture
    // is still blank; runs on the GUI thread (queued from elsewhere).
    void refreshAvatar(const QString &oldKey);
    // The picture to paint; GUI thread only. The first call loads it.
    PeerImagePtr currentAvatar();
    PeerImagePtr avatarImage() const { return m_avatarImage; }
    bool avatarComplete() const { return m_avatarComplete; }
    QStringList avatarParts() const { return m_avatarParts; }

    QSharedPointer<PeerLink> link() const { return m_link; }

    // Held while an older page of the history is asked for. begin fails
    // while one is pending; every change of the flag is made under the mutex.
    bool beginHistoryRequest();
    void endHistoryRequest();
    bool historyPending() const;
    QMutex &mutex() const { return m_mutex; }

    // Not stored.
    int unreadCount() const { return m_unreadCount.load(); }
    void setUnreadCount(int count) { m_unreadCount.store(count); }
    // The server sets the count, up to the largest int: counting on from
    // there stops at it instead of wrapping to a negative count.
    void addUnread(int count)
    {
        constexpr int largest = std::numeric_limits<int>::max();
        int now = m_unreadCount.load();
        while (!m_unreadCount.compare_exchange_weak(now, count > 0 && now > largest - count ? largest : now + count)) {
        }
    }
    quint64 sessionCapacity() const { return m_sessionCapacity.load(); }
    quint64 sessionCapacityLimit() const { return m_sessionCapacityLimit.load(); }
    quint64 accountCapacity() const { return m_accountCapacity.load(); }
    quint64 accountCapacityLimit() const { return m_accountCapacityLimit.load(); }
    void setSessionCapacity(quint64 used) { m_sessionCapacity.store(used); }
    void setSessionCapacityLimit(quint64 limit) { m_sessionCapacityLimit.store(limit); }
    void setAccountCapacity(quint64 used) { m_accountCapacity.store(used); }
    void setAccountCapacityLimit(quint64 limit) { m_accountCapacityLimit.store(limit); }

protected:
    Peer(const QString &id, const QString &keyPrefix);

    QVariant read(const QString &key) override;
    bool write(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;
    StoreDatabase storeDatabase() const override { return StoreDatabase::Info; }

    // The picture step of refreshAvatar, on the GUI thread.
    virtual void updatePicture(const QString &oldKey) = 0;
    // The picture of users, channels and bots: the cloud picture of the key,
    // or the kind's built-in one when the key is empty; a changed key is
    // announced, a first fill of a blank picture is not.
    void updateSinglePicture(const QString &oldKey, const QString &key, const char *builtIn);
    void setAvatarImage(const PeerImagePtr &image) { m_avatarImage = image; }
    void setAvatarComplete(bool complete) { m_avatarComplete = complete; }
    void setAvatarParts(const QStringList &parts) { m_avatarParts = parts; }
    // Back to a blank, incomplete picture with no parts; GUI thread only.
    void resetPicture();
    // Runs the work now on the GUI thread, queued from any other.
    void onGuiThread(std::function<void()> work);

    // Stores a text property and persists it; when the value changed, the
    // pinyin form follows (an empty form keeps the old one) and, when asked,
    // the search name. True when the value changed.
    bool setSearchableText(const char *property, QString &field, QString &pinyinField,
                           const QString &value, bool rebuildSearchName);
    // The same with the value's lower-case pinyin already at hand (callers
    // that give one text to many peers work it out once).
    bool setSearchableText(const char *property, QString &field, QString &pinyinField, const QString &value,
                           const QString &lowerPinyin, bool rebuildSearchName);

private:
    // setSearchName with the text's lower-case pinyin already at hand.
    void takeSearchName(const QString &text, const QString &lowerPinyin);

    mutable QMutex m_mutex;
    QString m_name;
    PeerImagePtr m_avatarImage;
    QSharedPointer<PeerLink> m_link;
    std::atomic<int> m_unreadCount{0};
    bool m_historyPending = false;
    std::atomic<quint64> m_sessionCapacity{0};
    std::atomic<quint64> m_sessionCapacityLimit{0};
    std::atomic<quint64> m_accountCapacity{0};
    std::atomic<quint64> m_accountCapacityLimit{0};
    bool m_avatarComplete = true;
    QStringList m_avatarParts;

    QString m_searchName;
    QString m_nickname;
    QString m_nicknamePinyin;
    QString m_velkId;
    bool m_pushState = true;
    QString m_lastMessage;
    QString m_firstUnreadMessage;
    int m_firstSeqNo = 0;
};

}  // namespace Xmpp
