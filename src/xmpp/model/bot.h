#pragma once

#include "xmpp/model/peer.h"

class BotInfo;

namespace Xmpp {

// A bot account with the menu it offers in the chat view. Stored under
// "bot:<id>:<name>".
class Bot : public Peer
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname)
    Q_PROPERTY(QString velkId READ velkId WRITE setVelkId)
    Q_PROPERTY(QString titleImgKey READ titleImgKey WRITE setTitleImgKey)
    Q_PROPERTY(QString description READ description WRITE setDescription)
    Q_PROPERTY(QString manager READ manager WRITE setManager)
    Q_PROPERTY(QString menuITemsJsonData READ menuITemsJsonData WRITE setMenuITemsJsonData)
    Q_PROPERTY(bool pushState READ pushState WRITE setPushState)
    Q_PROPERTY(QString lastMessage READ lastMessage WRITE setLastMessage)
    Q_PROPERTY(QString firstUnreadMessage READ firstUnreadMessage WRITE setFirstUnreadMessage)
    Q_PROPERTY(int firstSeqNo READ firstSeqNo WRITE setFirstSeqNo)
    Q_PROPERTY(qulonglong versioncode READ versioncode WRITE setVersioncode)
    Q_PROPERTY(qulonglong createTime READ createTime WRITE setCreateTime)
    Q_PROPERTY(qulonglong updateTime READ updateTime WRITE setUpdateTime)
    Q_PROPERTY(bool isPublic READ isPublic WRITE setIsPublic)

public:
    explicit Bot(const QString &id);

    bool isBot() const override { return true; }
    QString fullName() const override { return nickname(); }
    Switch screenshotPunish() const override { return m_screenshotRule; }
    QString avatar() const override { return m_titleImgKey; }

    QString titleImgKey() const { return m_titleImgKey; }
    // Persists, then refreshes the picture against the old key.
    void setTitleImgKey(const QString &key);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    QString manager() const { return m_manager; }
    void setManager(const QString &manager);
    // The menu as a compact JSON array of {"content", "name", "type"}.
    QString menuITemsJsonData() const { return m_menuItemsJson; }
    void setMenuITemsJsonData(const QString &json);
    qulonglong versioncode() const { return m_versioncode; }
    void setVersioncode(qulonglong version);
    qulonglong createTime() const { return m_createTime; }
    void setCreateTime(qulonglong time);
    qulonglong updateTime() const { return m_updateTime; }
    void setUpdateTime(qulonglong time);
    bool isPublic() const { return m_isPublic; }
    void setIsPublic(bool on);

    // The callers make the bot with the record's inner id and clear its
    // persist flag first.
    bool parseBotInfo(const BotInfo &record);
    // False, changing nothing, for another bot or an older version.
    bool updateFrom(const Bot &other);

protected:
    void updatePicture(const QString &oldKey) override;

private:
    Switch m_screenshotRule = Off;
    QString m_titleImgKey;
    QString m_description;
    QString m_manager;
    QString m_menuItemsJson;
    qulonglong m_versioncode = 0;
    qulonglong m_createTime = 0;
    qulonglong m_updateTime = 0;
    bool m_isPublic = true;
};

}  // namespace Xmpp
