#pragma once

#include "xmpp/model/peer.h"

class ChannelInfo;

namespace Xmpp {

// A subscription channel: a feed of articles of an organisation. Stored
// under "channel:<id>:<name>".
class Channel : public Peer
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname)
    Q_PROPERTY(QString velkId READ velkId WRITE setVelkId)
    Q_PROPERTY(bool pushState READ pushState WRITE setPushState)
    Q_PROPERTY(QString description READ description WRITE setDescription)
    Q_PROPERTY(QString titleImgKey READ titleImgKey WRITE setTitleImgKey)
    Q_PROPERTY(QString lastMessage READ lastMessage WRITE setLastMessage)
    Q_PROPERTY(QString firstUnreadMessage READ firstUnreadMessage WRITE setFirstUnreadMessage)
    Q_PROPERTY(QString organization READ organization WRITE setOrganization)
    Q_PROPERTY(QString organizationDescription READ organizationDescription WRITE setOrganizationDescription)
    Q_PROPERTY(QString manager READ manager WRITE setManager)
    Q_PROPERTY(quint64 createTime READ createTime WRITE setCreateTime)
    Q_PROPERTY(quint64 updateTime READ updateTime WRITE setUpdateTime)
    Q_PROPERTY(QString jsonData READ jsonData WRITE setJsonData)
    Q_PROPERTY(int firstSeqNo READ firstSeqNo WRITE setFirstSeqNo)

public:
    explicit Channel(const QString &id);

    bool isChannel() const override { return true; }
    QString fullName() const override { return nickname(); }
    // Channels have no screenshot rule of their own; never stored.
    Switch screenshotPunish() const override { return m_screenshotSwitch; }
    QString avatar() const override { return m_titleImgKey; }

    QString description() const { return m_description; }
    void setDescription(const QString &description);
    QString titleImgKey() const { return m_titleImgKey; }
    // Persists, then refreshes the picture against the old key.
    void setTitleImgKey(const QString &key);
    QString organization() const { return m_organization; }
    void setOrganization(const QString &organization);
    QString organizationPinyin() const { return m_organizationPinyin; }
    QString organizationDescription() const { return m_organizationDescription; }
    void setOrganizationDescription(const QString &description);
    QString manager() const { return m_manager; }
    void setManager(const QString &manager);
    quint64 createTime() const { return m_createTime; }
    void setCreateTime(quint64 time);
    quint64 updateTime() const { return m_updateTime; }
    void setUpdateTime(quint64 time);
    QString jsonData() const { return m_jsonData; }
    void setJsonData(const QString &json);

    void parseChannelInfo(const ChannelInfo &record);
    void updateFrom(const Channel &other);

protected:
    void updatePicture(const QString &oldKey) override;

private:
    Switch m_screenshotSwitch = Off;
    QString m_description;
    QString m_titleImgKey;
    QString m_organization;
    QString m_organizationPinyin;
    QString m_organizationDescription;
    QString m_manager;
    quint64 m_createTime = 0;
    quint64 m_updateTime = 0;
    QString m_jsonData;
};

}  // namespace Xmpp
