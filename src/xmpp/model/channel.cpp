#include "xmpp/model/channel.h"

#include "protobuf/velkchat.pb.h"
#include "xmpp/model/recordfields.h"

namespace Xmpp {

Channel::Channel(const QString &id) : Peer(id, QStringLiteral("channel:%1:%2")) {}

void Channel::setDescription(const QString &description)
{
    m_description = description;
    persistProperty("description", description);
}

void Channel::setTitleImgKey(const QString &key)
{
    const QString old = m_titleImgKey;
    m_titleImgKey = key;
    persistProperty("titleImgKey", key);
    refreshAvatar(old);
}

void Channel::setOrganization(const QString &organization)
{
    setSearchableText("organization", m_organization, m_organizationPinyin, organization, false);
}

void Channel::setOrganizationDescription(const QString &description)
{
    m_organizationDescription = description;
    persistProperty("organizationDescription", description);
}

void Channel::setManager(const QString &manager)
{
    m_manager = manager;
    persistProperty("manager", manager);
}

void Channel::setCreateTime(quint64 time)
{
    m_createTime = time;
    persistProperty("createTime", time);
}

void Channel::setUpdateTime(quint64 time)
{
    m_updateTime = time;
    persistProperty("updateTime", time);
}

void Channel::setJsonData(const QString &json)
{
    m_jsonData = json;
    persistProperty("jsonData", json);
}

void Channel::updatePicture(const QString &oldKey)
{
    updateSinglePicture(oldKey, m_titleImgKey, PeerPictures::kChannelAvatar);
}

void Channel::parseChannelInfo(const ChannelInfo &record)
{
    openBatch();
    setNickname(recordText(record.name()));
    if (record.has_channel_id())
        setVelkId(recordText(record.channel_id()));
    setTitleImgKey(recordText(record.title_img_key()));
    if (record.has_description())
        setDescription(recordText(record.description()));
    setOrganization(recordText(record.organization()));
    if (record.has_organization_description())
        setOrganizationDescription(recordText(record.organization_description()));
    setManager(recordText(record.manager()));
    setCreateTime(record.create_time());
    setUpdateTime(record.update_time());
    commitBatch();
}

void Channel::updateFrom(const Channel &other)
{
    openBatch();
    setNickname(other.nickname());
    setDescription(other.m_description);
    setOrganization(other.m_organization);
    setOrganizationDescription(other.m_organizationDescription);
    setManager(other.m_manager);
    setCreateTime(other.m_createTime);
    setUpdateTime(other.m_updateTime);
    setJsonData(other.m_jsonData);
    setTitleImgKey(other.m_titleImgKey);
    setPushState(other.pushState());
    if (!other.velkId().isEmpty())
        setVelkId(other.velkId());
    m_screenshotSwitch = other.m_screenshotSwitch;
    // Records made from the server's answers know nothing of the chat: an
    // empty end would cut the held messages off the chain.
    if (!other.lastMessage().isEmpty())
        setLastMessage(other.lastMessage());
    if (!other.firstUnreadMessage().isEmpty())
        setFirstUnreadMessage(other.firstUnreadMessage());
    if (other.firstSeqNo() >= 1)
        setFirstSeqNo(other.firstSeqNo());
    commitBatch();
}

}  // namespace Xmpp
