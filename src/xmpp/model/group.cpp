/*
 * Holds the setters of a group's properties, the check of its private key bundle and the merge of
 * one group into another. A setter changes the member and then hands the value to persistProperty
 * under the property's name. Some do more: setMembers may have the picture composed anew,
 * setMemberNicks rebuilds the pinyin used for lookup, and setKeyBundle asks the key store first.
 * updateFrom goes through these same setters inside one batch and refreshes the picture after it.
 */
#include "xmpp/model/group.h"

#include "core/logs.h"
#include "core/pinyin.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/recordfields.h"
#include "crypto/sm2.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/sessioncontext.h"

#include <QSet>

namespace Xmpp {

namespace {

// The wire bundle as the key store takes it; false when it does not read
// whole, so that broken bytes never replace the group's keys.
bool readPrivateBundle(const QByteArray &bytes, PrivateKeyBundle *bundle)
{
    E2EKeysPrivateBundle record;
    // Only a complete parse counts, and it is checked before the bundle is touched, so a false
    // return leaves the caller's bundle as it was.
    if (Protobuf::parseFromBytes(bytes, &record) != Protobuf::ParseStatus::Complete)
        return false;
    bundle->identity = {recordBytes(record.identitykey().privatekey()), recordBytes(record.identitykey().publickey())};
    // The signed key may travel in its published form (point and signature).
    bundle->signedPreKey = {recordBytes(record.signedkey().privatekey()),
                            recordBytes(record.signedkey().publickey()).left(kSm2PublicKeySize)};
    // The record's one-time keys are stored under their position in the list, so the order in
    // which they arrive sets their ids, starting at 0.
    for (int i = 0; i < record.onetimeprekeys_size(); ++i)
        bundle->oneTimeKeys.insert(i, {recordBytes(record.onetimeprekeys(i).privatekey()),
                                       recordBytes(record.onetimeprekeys(i).publickey())});
    return true;
}

// True when the ids of the new list are not those of the old one; order
// does not count, but an old list holding an id twice always counts as
// changed. Hashed: the server picks how many members a group has.
bool memberSetChanged(const QStringList &oldMembers, const QStringList &newMembers)
{
    const QSet<QString> now(newMembers.cbegin(), newMembers.cend());
    QSet<QString> before;
    before.reserve(oldMembers.size());
    for (const QString &id : oldMembers) {
        // The second test catches an id seen earlier in the old list, which makes "a","a" against
        // "a" count as changed.
        if (!now.contains(id) || before.contains(id))
            return true;
        before.insert(id);
    }
    // Every old id is among the new ones: the sets differ only when the new
    // list holds more distinct ids.
    return before.size() != now.size();
}

}  // namespace

// The pattern takes the id first and the property name second: the owner of group 42 is stored
// under "group:42:owner".
Group::Group(const QString &id) : Peer(id, QStringLiteral("group:%1:%2")) {}

void Group::setCreateTime(const QString &time)
{
    m_createTime = time;
    persistProperty("createTime", time);
}

void Group::setCreator(const QString &creator)
{
    m_creator = creator;
    persistProperty("creator", creator);
}

void Group::setOwner(const QString &owner)
{
    m_owner = owner;
    persistProperty("owner", owner);
}

void Group::setSecurity(bool on)
{
    m_security = on;
    persistProperty("security", on);
}

void Group::setAvatar(const QString &key)
{
    m_avatar = key;
    persistProperty("avatar", key);
}

void Group::setNews(const QString &news)
{
    setSearchableText("news", m_news, m_newsPinyin, news, false);
}

void Group::setMembers(const QStringList &members)
{
    // Compared before m_members is overwritten, as the old list is gone afterwards. With an
    // uploaded picture the comparison is skipped, since the members are not drawn then.
    const bool changed = m_avatar.isEmpty() && memberSetChanged(m_members, members);
    m_members = members;
    // A group that is not persisted takes the list but neither stores it nor composes a picture.
    if (!persist)
        return;
    persistProperty("members", members);
    if (changed)
        resetPictureAndRefresh(m_avatar);
}

void Group::setFocusList(const QStringList &ids)
{
    m_focusList = ids;
    persistProperty("focusList", ids);
}

void Group::setMemberNicks(const QVariantMap &nicks)
{
    m_memberNicks = nicks;
    persistProperty("memberNicks", nicks);
    // Rebuilt from nothing, so a member missing from the new map keeps no stale entry.
    m_memberNickPinyin.clear();
    for (auto it = nicks.cbegin(); it != nicks.cend(); ++it) {
        const QString text = it.value().toString();
        const QString pinyin = textToPinyin(text);
        // A nickname without pinyin stands for itself, in lower case, so "Bob" is then found as
        // "bob".
        m_memberNickPinyin.insert(it.key(), (pinyin.isEmpty() ? text : pinyin).toLower());
    }
}

void Group::setVoiceState(bool on)
{
    m_voiceState = on;
    persistProperty("voiceState", on);
}

void Group::setForbiddenState(bool on)
{
    m_forbiddenState = on;
    persistProperty("forbiddenState", on);
}

void Group::setVelkIdSearchable(bool on)
{
    m_velkIdSearchable = on;
    persistProperty("velkIdSearchable", on);
}

void Group::setLastAttention(const QString &id)
{
    m_lastAttention = id;
    persistProperty("lastAttention", id);
}

void Group::setLastAT(const QString &id)
{
    m_lastAT = id;
    persistProperty("lastAT", id);
}

void Group::setMemberLastMessages(const QVariantMap &messages)
{
    m_memberLastMessages = messages;
    persistProperty("memberLastMessages", messages);
}

void Group::setScreenshotPunish(Switch value)
{
    m_screenshotPunish = value;
    // Stored as a plain number, so changing the values of Switch would change what stored groups
    // mean.
    persistProperty("screenshotPunish", int(value));
}

void Group::setGroupPublicSwitchState(bool on)
{
    m_groupPublicSwitchState = on;
    persistProperty("groupPublicSwitchState", on);
}

void Group::setMemberSendTopMessage(bool on)
{
    m_memberSendTopMessage = on;
    persistProperty("memberSendTopMessage", on);
}

void Group::setAutoRequestAgree(bool on)
{
    m_autoRequestAgree = on;
    persistProperty("autoRequestAgree", on);
}

void Group::setGroupManagers(const QVariantMap &managers)
{
    m_groupManagers = managers;
    persistProperty("groupManagers", managers);
}

void Group::setLastReply(const QString &id)
{
    m_lastReply = id;
    persistProperty("lastReply", id);
}

void Group::setRemoteDestroy(bool on)
{
    m_remoteDestroy = on;
    persistProperty("remoteDestroy", on);
}

void Group::setMemberHide(bool on)
{
    m_memberHide = on;
    persistProperty("memberHide", on);
}

void Group::setKeyBundle(const QByteArray &bundle)
{
    // Unchanged bytes are stored again without bothering the key store, so its keys are not
    // replaced by the same ones.
    if (bundle == m_keyBundle)
        return persistProperty("keyBundle", bundle);
    PrivateKeyBundle keys;
    // An empty bundle skips the key store and only empties the bytes held by the group.
    if (!bundle.isEmpty()) {
        if (!readPrivateBundle(bundle, &keys)) {
            LOG_WARNING(QStringLiteral("key bundle of group %1 does not read; the earlier keys stay").arg(name()));
            return;
        }
        // The key store decides before m_keyBundle changes. Were the bytes set first, a refusal
        // would leave the group holding a bundle whose keys are not in use.
        if (!Session::keyStore().setPrivateKeyBundle(name(), keys)) {
            LOG_WARNING(QStringLiteral("key bundle of group %1 refused; the earlier keys stay").arg(name()));
            return;
        }
    }
    m_keyBundle = bundle;
    persistProperty("keyBundle", bundle);
}

// Takes over the other group's properties. Most texts and ids are taken only when filled, so an
// empty owner leaves the present one. Switches, news, members and the maps are taken as they are,
// so a default or empty value in the other group overwrites the one here. The focus list, the last
// reply and the key bundle are not taken over. A new property needs its own line here.
void Group::updateFrom(const Group &other)
{
    // The picture key is read before setAvatar can replace it, as refreshAvatar needs the earlier
    // one at the end.
    const QString oldKey = m_avatar;
    // Comes before the setters because setMembers reads it to decide whether to store and compose.
    persist = other.persist;
    openBatch();
    if (!other.velkId().isEmpty())
        setVelkId(other.velkId());
    if (!other.nickname().isEmpty())
        setNickname(other.nickname());
    if (!other.m_createTime.isEmpty())
        setCreateTime(other.m_createTime);
    if (!other.m_creator.isEmpty())
        setCreator(other.m_creator);
    if (!other.m_owner.isEmpty())
        setOwner(other.m_owner);
    setSecurity(other.m_security);
    // Has to come before setMembers, which composes a picture only while m_avatar is empty: a key
    // arriving now already prevents that.
    if (!other.m_avatar.isEmpty())
        setAvatar(other.m_avatar);
    setNews(other.m_news);
    setMembers(other.m_members);
    setMemberNicks(other.m_memberNicks);
    setPushState(other.pushState());
    setVoiceState(other.m_voiceState);
    setForbiddenState(other.m_forbiddenState);
    setVelkIdSearchable(other.m_velkIdSearchable);
    setScreenshotPunish(other.m_screenshotPunish);
    setRemoteDestroy(other.m_remoteDestroy);
    if (!other.lastMessage().isEmpty())
        setLastMessage(other.lastMessage());
    if (!other.firstUnreadMessage().isEmpty())
        setFirstUnreadMessage(other.firstUnreadMessage());
    if (!other.m_lastAttention.isEmpty())
        setLastAttention(other.m_lastAttention);
    if (!other.m_lastAT.isEmpty())
        setLastAT(other.m_lastAT);
    setMemberLastMessages(other.m_memberLastMessages);
    setGroupPublicSwitchState(other.m_groupPublicSwitchState);
    setMemberSendTopMessage(other.m_memberSendTopMessage);
    setGroupManagers(other.m_groupManagers);
    setAutoRequestAgree(other.m_autoRequestAgree);
    // Noted before setMemberHide overwrites the old value.
    const bool hideChanged = other.m_memberHide != m_memberHide;
    setMemberHide(other.m_memberHide);
    // Numbers count from 1 here; 0 or less leaves the present one.
    if (other.firstSeqNo() >= 1)
        setFirstSeqNo(other.firstSeqNo());
    // The batch is closed before the picture is refreshed, so the refresh runs outside it.
    commitBatch();
    if (hideChanged)
        resetPictureAndRefresh(QString());
    else
        refreshAvatar(oldKey);
}

}  // namespace Xmpp
