// The room records of the server mapped onto a group: a full description
// (MucRoomInfo) and a change (MucRoomUpdateInfo). Every value goes through
// the setters, so a stored group writes what it takes.
#include "xmpp/model/group.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/recordfields.h"

#include <QHash>
#include <QVector>

namespace Xmpp {

namespace {

// Each id is both key and value; the keys are what hiddenForAccount looks the account up by, and a
// repeated id ends as one entry.
QVariantMap managerMap(const google::protobuf::RepeatedPtrField<std::string> &ids)
{
    QVariantMap managers;
    for (const std::string &id : ids)
        managers.insert(recordText(id), recordText(id));
    return managers;
}

// The fields both records share, by their generated accessors.
template <typename Record>
void applyScreenshotRule(Group &group, const Record &record)
{
    if (record.has_screenshot_punish())
        group.setScreenshotPunish(record.screenshot_punish() ? Peer::On : Peer::Off);
}

// The member list as change records edit it: an id is appended when not
// listed and removed with all its repeats. The server picks how many ids a
// record adds and removes, so the listed ids are hashed beside the list;
// every entry carries the listing it came with, and an entry counts only
// while its id is still listed by that listing.
class MemberListEdit
{
public:
    // Every entry of the starting list carries listing 0, so repeats already in it are kept until
    // their id is removed.
    explicit MemberListEdit(const QStringList &members) : m_entries(members), m_entryListing(members.size(), 0)
    {
        m_listing.reserve(members.size());
        for (const QString &id : members)
            m_listing.insert(id, 0);
    }

    void add(const QString &id)
    {
        if (m_listing.contains(id))
            return;
        // The fresh listing number keeps older entries of the id dead. From {a, b}, removing a and
        // adding it again leaves entries a(0), b(0), a(1) with a listed as 1, so members() returns
        // b, a.
        m_entries.append(id);
        m_entryListing.append(++m_lastListing);
        m_listing.insert(id, m_lastListing);
    }

    // The entries stay where they are, which spares a search of the list; members() drops them
    // later.
    void remove(const QString &id) { m_listing.remove(id); }

    QStringList members() const
    {
        QStringList kept;
        for (int i = 0; i < m_entries.size(); ++i) {
            const auto listed = m_listing.constFind(m_entries.at(i));
            if (listed != m_listing.constEnd() && listed.value() == m_entryListing.at(i))
                kept.append(m_entries.at(i));
        }
        return kept;
    }

private:
    QStringList m_entries;
    QVector<int> m_entryListing;
    QHash<QString, int> m_listing;
    int m_lastListing = 0;
};

}  // namespace

bool Group::parseMucRoomInfo(const MucRoomInfo &info)
{
    // Taken before setAvatar can change the key, since refreshAvatar is given the old one.
    const QString oldKey = m_avatar;
    openBatch();
    // The name comes first because the creator and creation time below are cut from it.
    if (info.has_mucroommname())
        setName(recordText(info.mucroommname()));
    if (info.has_owner())
        setOwner(recordText(info.owner()));
    // The id is "<creator>_<creation time>"; an id of another number of
    // parts names only its creator.
    const QString id = name();
    // "ann_15" gives creator ann and time 15; "ann" gives creator ann and "a_b_15" creator a, both
    // with an empty time.
    const int cut = id.indexOf(QLatin1Char('_'));
    const bool twoParts = cut >= 0 && id.indexOf(QLatin1Char('_'), cut + 1) < 0;
    setCreator(cut < 0 ? id : id.left(cut));
    setCreateTime(twoParts ? id.mid(cut + 1) : QString());

    if (info.has_velkid())
        setVelkId(recordText(info.velkid()));
    if (info.has_velkidsearch())
        setVelkIdSearchable(info.velkidsearch());
    if (info.has_subject())
        setNickname(recordText(info.subject()));
    applyScreenshotRule(*this, info);
    if (info.has_only_audio())
        setVoiceState(info.only_audio());
    if (info.has_only_owner_voice())
        setForbiddenState(info.only_owner_voice());
    if (info.has_security())
        setSecurity(info.security());
    if (info.has_news())
        setNews(recordText(info.news()));
    if (info.has_avatarurl())
        setAvatar(recordText(info.avatarurl()));
    if (info.has_ispublic())
        setGroupPublicSwitchState(info.ispublic());
    if (info.has_membersendtopmessage())
        setMemberSendTopMessage(info.membersendtopmessage());
    if (info.has_autorequestagree())
        setAutoRequestAgree(info.autorequestagree());
    if (info.has_remotedestroyallowed())
        setRemoteDestroy(info.remotedestroyallowed());
    const bool hideBefore = m_memberHide;
    if (info.has_memberhide())
        setMemberHide(info.memberhide());

    // A record without members leaves the present list alone. One whose entries all lack a user
    // name yields the owner, which was set further up from this same record if it was sent.
    if (info.memberinfolist_size() > 0) {
        QStringList ids;
        QVariantMap nicks;
        for (const MucMemberInfo &member : info.memberinfolist()) {
            if (!member.has_username())
                continue;
            const QString id = recordText(member.username());
            ids.append(id);
            nicks.insert(id, member.has_nickname() ? recordText(member.nickname()) : QString(""));
        }
        if (ids.isEmpty())
            ids.append(m_owner);
        setMembers(ids);
        setMemberNicks(nicks);
    }

    // A repeated field cannot tell empty from absent, so a flag of its own says the managers were
    // cleared; with neither, they stay as they are.
    if (info.has_emptymucroommanagers() && info.emptymucroommanagers())
        setGroupManagers(QVariantMap());
    else if (info.mucroommanagers_size() > 0)
        setGroupManagers(managerMap(info.mucroommanagers()));

    // This follows the members, managers and hide flag because updatePicture reads all of them. An
    // empty old key also makes an uploaded picture count as changed.
    if (m_memberHide != hideBefore)
        resetPictureAndRefresh(QString());
    else
        refreshAvatar(oldKey);

    if (info.has_privatekeybundle())
        setKeyBundle(Protobuf::serializeToBytes(info.privatekeybundle()));
    // Pairs with openBatch at the top; an early return between the two would leave the batch open.
    commitBatch();
    return true;
}

// Serves two record types that share these accessor names; what only one of them has, or treats
// differently, comes in through applyOwn.
template <typename Record, typename Own>
void Group::applyRoomProperties(const Record &record, Own applyOwn)
{
    openBatch();
    if (record.has_subject())
        setNickname(recordText(record.subject()));
    if (record.has_news())
        setNews(recordText(record.news()));
    if (record.has_security())
        setSecurity(record.security());
    const QString oldKey = m_avatar;
    if (record.has_avatarurl())
        setAvatar(recordText(record.avatarurl()));
    if (record.has_only_owner_voice())
        setForbiddenState(record.only_owner_voice());
    if (record.has_only_audio())
        setVoiceState(record.only_audio());
    if (record.has_velkid())
        setVelkId(recordText(record.velkid()));
    if (record.has_velkidsearch())
        setVelkIdSearchable(record.velkidsearch());
    applyScreenshotRule(*this, record);
    // Runs inside the batch and after the shared search flag, so that what it sets stands, and
    // before the picture work, which needs the final owner and members.
    applyOwn();

    if (record.has_ispublic())
        setGroupPublicSwitchState(record.ispublic());
    if (record.has_membersendtopmessage())
        setMemberSendTopMessage(record.membersendtopmessage());

    // Clearing counts as a change only if there were managers; a sent list counts even when it
    // names the same ones.
    bool managersChanged = false;
    if (record.has_emptymucroommanagers() && record.emptymucroommanagers()) {
        if (!m_groupManagers.isEmpty()) {
            setGroupManagers(QVariantMap());
            managersChanged = true;
        }
    } else if (record.mucroommanagers_size() > 0) {
        setGroupManagers(managerMap(record.mucroommanagers()));
        managersChanged = true;
    }

    if (record.has_autorequestagree())
        setAutoRequestAgree(record.autorequestagree());
    const bool hideBefore = m_memberHide;
    if (record.has_memberhide())
        setMemberHide(record.memberhide());
    if (record.has_remotedestroyallowed())
        setRemoteDestroy(record.remotedestroyallowed());
    commitBatch();

    const bool hideChanged = m_memberHide != hideBefore;
    if (hideChanged)
        onGuiThread([this] { resetPicture(); });
    // Whether the account sees member pictures may have changed: compose anew.
    if (m_memberHide || managersChanged)
        resetPictureAndRefresh(QString());
    refreshAvatar(hideChanged ? QString() : oldKey);
}

bool Group::applyMucRoomUpdate(const MucRoomUpdateInfo &update)
{
    applyRoomProperties(update, [&] {
        if (update.has_owner())
            setOwner(recordText(update.owner()));
        // In each change the additions and updates come before the deletions, so an id in both
        // ends up removed, while a later change can list it again at the end.
        MemberListEdit edit(m_members);
        QVariantMap nicks = m_memberNicks;
        // An update for an id that is not listed adds it too, and a member sent without a nickname
        // loses the one it had.
        const auto take = [&](const MucMemberInfo &member) {
            if (!member.has_username())
                return;
            const QString id = recordText(member.username());
            edit.add(id);
            nicks.insert(id, member.has_nickname() ? recordText(member.nickname()) : QString(""));
        };
        for (const MucMemberUpdateInfo &change : update.memberinfolist()) {
            for (const MucMemberInfo &member : change.addmucmembers())
                take(member);
            for (const MucMemberInfo &member : change.updatemucmembers())
                take(member);
            for (const std::string &id : change.deletemucmembers()) {
                edit.remove(recordText(id));
                nicks.remove(recordText(id));
            }
        }
        QStringList ids = edit.members();
        if (ids.isEmpty())
            ids.append(m_owner);
        // The lists are written only when the record has member changes, so an update of other
        // fields leaves them as they were.
        if (update.memberinfolist_size() > 0) {
            setMembers(ids);
            setMemberNicks(nicks);
        }
    });
    return true;
}

void Group::applyMucRoomSetProperties(const MucRoomSetPropertiesRequest &properties)
{
    // A public id given to the group is one to be found by, unless the same
    // change sets the search itself.
    applyRoomProperties(properties, [&] {
        // An empty public id turns nothing on, and a search that is already on stays on.
        if (properties.has_velkid() && !properties.has_velkidsearch() && !recordText(properties.velkid()).isEmpty())
            setVelkIdSearchable(true);
    });
}

}  // namespace Xmpp
