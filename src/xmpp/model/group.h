#pragma once

#include "xmpp/model/peer.h"

#include <QVariantMap>

class MucRoomInfo;
class MucRoomSetPropertiesRequest;
class MucRoomUpdateInfo;

namespace Xmpp {

// One group chat: names, owner, members with their nicknames in the group,
// managers, the room's switches, its key bundle and its picture. Stored
// under "group:<id>:<name>".
class Group : public Peer
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname)
    Q_PROPERTY(QString velkId READ velkId WRITE setVelkId)
    Q_PROPERTY(QString createTime READ createTime WRITE setCreateTime)
    Q_PROPERTY(QString creator READ creator WRITE setCreator)
    Q_PROPERTY(QString owner READ owner WRITE setOwner)
    Q_PROPERTY(bool security READ security WRITE setSecurity)
    Q_PROPERTY(QString avatar READ avatar WRITE setAvatar)
    Q_PROPERTY(QString news READ news WRITE setNews)
    Q_PROPERTY(QStringList members READ members WRITE setMembers)
    Q_PROPERTY(QStringList focusList READ focusList WRITE setFocusList)
    Q_PROPERTY(QVariantMap memberNicks READ memberNicks WRITE setMemberNicks)
    Q_PROPERTY(bool pushState READ pushState WRITE setPushState)
    Q_PROPERTY(bool voiceState READ voiceState WRITE setVoiceState)
    Q_PROPERTY(bool forbiddenState READ forbiddenState WRITE setForbiddenState)
    Q_PROPERTY(bool velkIdSearchable READ velkIdSearchable WRITE setVelkIdSearchable)
    Q_PROPERTY(QString lastMessage READ lastMessage WRITE setLastMessage)
    Q_PROPERTY(QString firstUnreadMessage READ firstUnreadMessage WRITE setFirstUnreadMessage)
    Q_PROPERTY(QString lastAttention READ lastAttention WRITE setLastAttention)
    Q_PROPERTY(QString lastAT READ lastAT WRITE setLastAT)
    Q_PROPERTY(QVariantMap memberLastMessages READ memberLastMessages WRITE setMemberLastMessages)
    Q_PROPERTY(Xmpp::Peer::Switch screenshotPunish READ screenshotPunish WRITE setScreenshotPunish)
    Q_PROPERTY(bool groupPublicSwitchState READ groupPublicSwitchState WRITE setGroupPublicSwitchState)
    Q_PROPERTY(bool memberSendTopMessage READ memberSendTopMessage WRITE setMemberSendTopMessage)
    Q_PROPERTY(bool autoRequestAgree READ autoRequestAgree WRITE setAutoRequestAgree)
    Q_PROPERTY(QVariantMap groupManagers READ groupManagers WRITE setGroupManagers)
    Q_PROPERTY(int firstSeqNo READ firstSeqNo WRITE setFirstSeqNo)
    Q_PROPERTY(QString lastReply READ lastReply WRITE setLastReply)
    Q_PROPERTY(bool remoteDestroy READ remoteDestroy WRITE setRemoteDestroy)
    Q_PROPERTY(QByteArray keyBundle READ keyBundle WRITE setKeyBundle)
    Q_PROPERTY(bool memberHide READ memberHide WRITE setMemberHide)

public:
    explicit Group(const QString &id);

    bool isGroup() const override { return true; }
    QString fullName() const override { return nickname(); }
    Switch screenshotPunish() const override { return m_screenshotPunish; }
    // The uploaded picture's key; empty while the group shows a composed one.
    QString avatar() const override { return m_avatar; }

    QString createTime() const { return m_createTime; }
    void setCreateTime(const QString &time);
    QString creator() const { return m_creator; }
    void setCreator(const QString &creator);
    QString owner() const { return m_owner; }
    void setOwner(const QString &owner);
    bool security() const { return m_security; }
    void setSecurity(bool on);
    void setAvatar(const QString &key);
    QString news() const { return m_news; }
    void setNews(const QString &news);
    QString newsPinyin() const { return m_newsPinyin; }
    QStringList members() const { return m_members; }
    // A changed member set of a stored group without uploaded picture
    // composes its picture anew.
    void setMembers(const QStringList &members);
    bool hasMember(const QString &id) const { return m_members.contains(id); }
    QStringList focusList() const { return m_focusList; }
    void setFocusList(const QStringList &ids);
    QVariantMap memberNicks() const { return m_memberNicks; }
    void setMemberNicks(const QVariantMap &nicks);
    QString memberNickPinyin(const QString &id) const { return m_memberNickPinyin.value(id).toString(); }
    bool voiceState() const { return m_voiceState; }
    void setVoiceState(bool on);
    bool forbiddenState() const { return m_forbiddenState; }
    void setForbiddenState(bool on);
    bool velkIdSearchable() const { return m_velkIdSearchable; }
    void setVelkIdSearchable(bool on);
    QString lastAttention() const { return m_lastAttention; }
    void setLastAttention(const QString &id);
    QString lastAT() const { return m_lastAT; }
    void setLastAT(const QString &id);
    QVariantMap memberLastMessages() const { return m_memberLastMessages; }
    void setMemberLastMessages(const QVariantMap &messages);
    void setScreenshotPunish(Switch value);
    bool groupPublicSwitchState() const { return m_groupPublicSwitchState; }
    void setGroupPublicSwitchState(bool on);
    bool memberSendTopMessage() const { return m_memberSendTopMessage; }
    void setMemberSendTopMessage(bool on);
    bool autoRequestAgree() const { return m_autoRequestAgree; }
    void setAutoRequestAgree(bool on);
    QVariantMap groupManagers() const { return m_groupManagers; }
    void setGroupManagers(const QVariantMap &managers);
    QString lastReply() const { return m_lastReply; }
    void setLastReply(const QString &id);
    bool remoteDestroy() const { return m_remoteDestroy; }
    void setRemoteDestroy(bool on);
    QByteArray keyBundle() const { return m_keyBundle; }
    // The serialised private bundle. A changed one is taken only when it
    // reads and the key store accepts it whole; otherwise the earlier keys
    // and bytes stay.
    void setKeyBundle(const QByteArray &bundle);
    bool memberHide() const { return m_memberHide; }
    void setMemberHide(bool on);
    // The members are hidden from the signed-in account: the switch is on
    // and the account is neither the owner nor a manager.
    bool hiddenForAccount() const;

    void updateFrom(const Group &other);
    bool parseMucRoomInfo(const MucRoomInfo &info);
    bool applyMucRoomUpdate(const MucRoomUpdateInfo &update);
    // The properties a group update notice says changed.
    void applyMucRoomSetProperties(const MucRoomSetPropertiesRequest &properties);

    // Member picture positions, in units of 3 pixels, for 2 to 5 pictures.
    static const int kAvatarLayout[4][5][2];
    // The composed picture, or the blank image when the drawn members are
    // those of the last composition; GUI thread only.
    PeerImagePtr composeAvatar();

protected:
    void updatePicture(const QString &oldKey) override;

private:
    // The properties a change record and a properties request share; what
    // only one of them does (a change record's members, a pushed public id
    // turning the search on) in between.
    template <typename Record, typename Own>
    void applyRoomProperties(const Record &record, Own applyOwn);
    void resetPictureAndRefresh(const QString &oldKey);

    QString m_createTime;
    QString m_creator;
    QString m_owner;
    bool m_security = true;
    QString m_avatar;
    QString m_news;
    QStringList m_members;
    QStringList m_focusList;
    QVariantMap m_memberNicks;
    bool m_voiceState = false;
    bool m_forbiddenState = false;
    bool m_velkIdSearchable = true;
    QString m_lastAttention;
    QString m_lastAT;
    QVariantMap m_memberLastMessages;
    Switch m_screenshotPunish = NoSet;
    bool m_groupPublicSwitchState = true;
    bool m_memberSendTopMessage = true;
    bool m_autoRequestAgree = false;
    QVariantMap m_groupManagers;
    QString m_lastReply;
    bool m_remoteDestroy = true;
    QByteArray m_keyBundle;
    bool m_memberHide = false;

    QString m_newsPinyin;
    QVariantMap m_memberNickPinyin;
};

// A group found by the public query or search: never persisted.
class PublicGroup : public Group
{
public:
    explicit PublicGroup(const QString &id) : Group(id) { persist = false; }
    int memberCount = 0;
};

}  // namespace Xmpp
