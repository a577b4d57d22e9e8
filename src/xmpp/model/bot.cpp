/*
 * Keeps a bot's record and saves its fields as they change. Each setter here stores its value and
 * passes it to persistProperty. The two bulk paths, parseBotInfo for a server record and
 * updateFrom for another Bot, run through these setters between openBatch and commitBatch. They
 * treat gaps differently: parseBotInfo skips most fields the record lacks, while updateFrom copies
 * most values even when empty.
 */
#include "xmpp/model/bot.h"

#include "protobuf/velkchat.pb.h"
#include "xmpp/model/recordfields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Xmpp {

namespace {

// No menu gives a null text rather than "[]".
QString menuJson(const BotInfo &record)
{
    if (record.menu_size() == 0)
        return QString();
    QJsonArray items;
    for (const BotMenuItem &item : record.menu()) {
        // QJsonObject writes its members in key order: content, name, type.
        QJsonObject entry;
        entry.insert(QStringLiteral("content"), recordText(item.content()));
        entry.insert(QStringLiteral("name"), recordText(item.name()));
        // Text items become 1 and every other type 0, so the stored menu does not tell the other
        // types apart.
        entry.insert(QStringLiteral("type"), item.type() == BotMenuTypeText ? 1 : 0);
        items.append(entry);
    }
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}

}  // namespace

Bot::Bot(const QString &id) : Peer(id, QStringLiteral("bot:%1:%2")) {}

void Bot::setTitleImgKey(const QString &key)
{
    // Copied before the member is overwritten, because refreshAvatar needs the previous key.
    const QString old = m_titleImgKey;
    m_titleImgKey = key;
    persistProperty("titleImgKey", key);
    refreshAvatar(old);
}

void Bot::setDescription(const QString &description)
{
    m_description = description;
    persistProperty("description", description);
}

void Bot::setManager(const QString &manager)
{
    m_manager = manager;
    persistProperty("manager", manager);
}

void Bot::setMenuITemsJsonData(const QString &json)
{
    m_menuItemsJson = json;
    persistProperty("menuITemsJsonData", json);
}

void Bot::setVersioncode(qulonglong version)
{
    m_versioncode = version;
    persistProperty("versioncode", version);
}

void Bot::setCreateTime(qulonglong time)
{
    m_createTime = time;
    persistProperty("createTime", time);
}

void Bot::setUpdateTime(qulonglong time)
{
    m_updateTime = time;
    persistProperty("updateTime", time);
}

void Bot::setIsPublic(bool on)
{
    m_isPublic = on;
    persistProperty("isPublic", on);
}

void Bot::updatePicture(const QString &oldKey)
{
    updateSinglePicture(oldKey, m_titleImgKey, PeerPictures::kBotAvatar);
}

bool Bot::parseBotInfo(const BotInfo &record)
{
    openBatch();
    // The record's name becomes the nickname, not name(), by which updateFrom tells bots apart.
    setNickname(recordText(record.name()));
    if (record.has_bot_id())
        setVelkId(recordText(record.bot_id()));
    if (record.has_title_img_key())
        setTitleImgKey(recordText(record.title_img_key()));
    if (record.has_description())
        setDescription(recordText(record.description()));
    if (record.has_manager())
        setManager(recordText(record.manager()));
    // Set without a presence check, so a record with no menu items clears the menu held before.
    setMenuITemsJsonData(menuJson(record));
    if (record.has_versioncode())
        setVersioncode(record.versioncode());
    if (record.has_create_time())
        setCreateTime(record.create_time());
    if (record.has_update_time())
        setUpdateTime(record.update_time());
    if (record.has_is_public())
        setIsPublic(record.is_public());
    commitBatch();
    return true;
}

bool Bot::updateFrom(const Bot &other)
{
    // An equal version is still merged: holding 5, a record with 5 is taken and one with 4
    // refused. The check comes before openBatch, so a refusal leaves no batch open.
    if (other.name() != name() || m_versioncode > other.m_versioncode)
        return false;
    openBatch();
    setNickname(other.nickname());
    if (!other.velkId().isEmpty())
        setVelkId(other.velkId());
    // From here to the push state the other record wins outright, so an empty description there
    // empties this one.
    setTitleImgKey(other.m_titleImgKey);
    setDescription(other.m_description);
    setManager(other.m_manager);
    setMenuITemsJsonData(other.m_menuItemsJson);
    setPushState(other.pushState());
    // Records made from the server's answers know nothing of the chat: an
    // empty end would cut the held messages off the chain.
    if (!other.lastMessage().isEmpty())
        setLastMessage(other.lastMessage());
    // Kept when the other has none, for the same reason as the last message; likewise a first
    // sequence number of 0 does not replace the held one.
    if (!other.firstUnreadMessage().isEmpty())
        setFirstUnreadMessage(other.firstUnreadMessage());
    if (other.firstSeqNo() > 0)
        setFirstSeqNo(other.firstSeqNo());
    m_screenshotRule = other.m_screenshotRule;
    setVersioncode(other.m_versioncode);
    setCreateTime(other.m_createTime);
    setUpdateTime(other.m_updateTime);
    setIsPublic(other.m_isPublic);
    commitBatch();
    return true;
}

}  // namespace Xmpp
