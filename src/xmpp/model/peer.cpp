/*
 * Carries what the kinds of chat partner have in common: stored properties, the search name, the
 * picture and the flag of a running history request. Setters change the field and then persist it;
 * a new search name or picture is also announced through PeerNotifier. Picture work goes through
 * onGuiThread() to the subclass's updatePicture(), which can use updateSinglePicture() for the
 * actual load. The history flag has its own mutex and takes no part in this.
 */
#include "xmpp/model/peer.h"

#include "core/pinyin.h"
#include "storage/localdatabase.h"
#include "xmpp/model/peernotifier.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

namespace Xmpp {

void PeerLink::onClick() const { PeerNotifier::instance()->requestProfile(m_peerId); }

Peer::Peer(const QString &id, const QString &keyPrefix)
    : PersistentObject(keyPrefix),
      m_name(id),
      m_avatarImage(PeerPictures::blank()),
      m_link(QSharedPointer<PeerLink>::create(id))
{
    // Queued picture work must run on the GUI thread, and a peer made by a
    // worker thread would otherwise belong to that thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        if (thread() != app->thread())
            moveToThread(app->thread());
}

Peer::~Peer() = default;

QVariant Peer::read(const QString &key) { return Local::infoDbGet(key, false); }
bool Peer::write(const QString &key, const QVariant &value) { return Local::infoDbPut(key, value); }
bool Peer::remove(const QString &key) { return Local::infoDbRemove(key); }

void Peer::setSearchName(const QString &text) { takeSearchName(text, textToPinyin(text).toLower()); }

// The field changes before the announcement, because on the GUI thread listeners can run inside
// the notify call and read searchName(). It is announced even if the search form comes out the
// same.
void Peer::takeSearchName(const QString &text, const QString &lowerPinyin)
{
    const QString old = m_searchName;
    m_searchName = lowerPinyin.isEmpty() ? text.toLower() : lowerPinyin;
    PeerNotifier::instance()->notifyNameChanged(this, QString(), old);
}

bool Peer::setSearchableText(const char *property, QString &field, QString &pinyinField,
                             const QString &value, bool rebuildSearchName)
{
    // An equal value is still persisted, but the pinyin conversion is saved.
    if (field == value) {
        persistProperty(property, value);
        return false;
    }
    return setSearchableText(property, field, pinyinField, value, textToPinyin(value).toLower(),
                             rebuildSearchName);
}

bool Peer::setSearchableText(const char *property, QString &field, QString &pinyinField, const QString &value,
                             const QString &pinyin, bool rebuildSearchName)
{
    // The old text is copied first, since field is overwritten before the comparison.
    const QString old = field;
    field = value;
    persistProperty(property, value);
    if (old == value)
        return false;
    if (!pinyin.isEmpty())
        pinyinField = pinyin;
    if (!rebuildSearchName)
        return true;
    // Groups and channels are listed under this very text: its pinyin is
    // at hand.
    const QString full = fullName();
    // fullName() is asked after the field was set, so it can already show the new value. If the
    // value is "Bo" but fullName() gives "Ann", the pinyin passed in belongs to the wrong text and
    // the search name is worked out from "Ann".
    if (full == value)
        takeSearchName(full, pinyin);
    else
        setSearchName(full);
    return true;
}

void Peer::setNickname(const QString &nickname)
{
    setSearchableText("nickname", m_nickname, m_nicknamePinyin, nickname, true);
}

// This setter and the four after it persist on every call, without comparing values, and announce
// nothing.
void Peer::setVelkId(const QString &velkId)
{
    m_velkId = velkId;
    persistProperty("velkId", velkId);
}

void Peer::setPushState(bool on)
{
    m_pushState = on;
    persistProperty("pushState", on);
}

void Peer::setLastMessage(const QString &id)
{
    m_lastMessage = id;
    persistProperty("lastMessage", id);
}

void Peer::setFirstUnreadMessage(const QString &id)
{
    m_firstUnreadMessage = id;
    persistProperty("firstUnreadMessage", id);
}

void Peer::setFirstSeqNo(int seqNo)
{
    m_firstSeqNo = seqNo;
    persistProperty("firstSeqNo", seqNo);
}

bool Peer::isSelf() const { return m_name == Session::currentUsername(); }

bool Peer::isCustomerService() const { return m_name == Session::customerServiceName(); }

// The kind is checked on the object itself: a peer of another kind that
// carries the customer-service name is no user.
User *Peer::asUser() { return isUser() || isCustomerService() ? qobject_cast<User *>(this) : nullptr; }

Group *Peer::asGroup() { return isGroup() ? qobject_cast<Group *>(this) : nullptr; }

Bot *Peer::asBot() { return isBot() ? qobject_cast<Bot *>(this) : nullptr; }

// The constructor put the peer on the GUI thread, so thread() names that one. Queued work runs
// after this call has returned and must capture by value; Qt discards it if the peer is destroyed
// first.
void Peer::onGuiThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void Peer::refreshAvatar(const QString &oldKey)
{
    onGuiThread([this, oldKey] { updatePicture(oldKey); });
}

PeerImagePtr Peer::currentAvatar()
{
    // Passing the current key as the old one makes updateSinglePicture() see no change, so a
    // picture filled while painting is not announced. An incomplete picture is tried again on each
    // call.
    if (PeerPictures::isBlank(m_avatarImage) || !m_avatarComplete)
        updatePicture(avatar());
    return m_avatarImage;
}

void Peer::updateSinglePicture(const QString &oldKey, const QString &key, const char *builtIn)
{
    const auto make = [&] {
        return key.isEmpty() ? PeerPictures::resource(QString::fromLatin1(builtIn))
                             : PeerPictures::cloud(m_name, key);
    };
    // From key "a" to "b" the picture is replaced and then announced, so listeners find the new
    // one. With "a" both times only a blank picture is filled, silently.
    if (oldKey != key) {
        m_avatarImage = make();
        PeerNotifier::instance()->notifyPhotoChanged(this);
    }
    if (PeerPictures::isBlank(m_avatarImage))
        m_avatarImage = make();
}

// With the complete flag off, currentAvatar() runs updatePicture() on every call until
// setAvatarComplete(true); updateSinglePicture() does not set it.
void Peer::resetPicture()
{
    m_avatarImage = PeerPictures::blank();
    m_avatarComplete = false;
    m_avatarParts.clear();
}

bool Peer::beginHistoryRequest()
{
    // Test and set share one lock, so of two threads asking together only one gets true. That
    // caller must call endHistoryRequest(), or later requests are refused. The mutex is not
    // recursive: code holding mutex() must not call these three methods.
    QMutexLocker lock(&m_mutex);
    if (m_historyPending)
        return false;
    m_historyPending = true;
    return true;
}

void Peer::endHistoryRequest()
{
    QMutexLocker lock(&m_mutex);
    m_historyPending = false;
}

bool Peer::historyPending() const
{
    QMutexLocker lock(&m_mutex);
    return m_historyPending;
}

}  // namespace Xmpp
