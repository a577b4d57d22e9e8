/*
 * Finds peers for a typed keyword and works out how group members are named and ordered. A search
 * walks the contacts, then the joined groups, then the subscribed channels, and gathers the
 * matching fields of one peer in one result. Peers come from the store's own look-ups, which may
 * restore them from the database, so an id without a peer is skipped or gives an empty text. Names
 * for a member follow one precedence: the alias, then the nick within the group, then the user's
 * nickname.
 */
#include "xmpp/store/peersearch.h"

#include "lang/langtext.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peerseams.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

namespace Xmpp {

namespace {

// Sort numbers are floats, so one counts as set when it lies above this small bound instead of
// being compared with zero.
const float kNumbered = 0.00001f;

// Adds the match when the text, or else its pinyin form, holds the keyword.
void matchSearchField(PeerSearchResult &result, const QString &keyword, int labelKey, const QString &text,
                      const QString &pinyin = QString())
{
    // An empty keyword would be found at position 0 of any text, so it has to be turned away
    // before the look-up.
    if (keyword.isEmpty() || text.isEmpty())
        return;
    // The first occurrence counts, and the comparison is case-sensitive, as is the one in the
    // pinyin.
    const int at = text.indexOf(keyword);
    // The pinyin is consulted when the text itself misses, so a field adds at most one match.
    const bool inPinyin = at < 0 && !pinyin.isEmpty() && pinyin.contains(keyword);
    // The label is looked up only for a match: a search walks every field
    // of every contact.
    const QString label = at >= 0 || inPinyin ? langText(labelKey) : QString();
    // Empty when nothing matched, and also when the label has no text: a match without a label is
    // not added.
    if (label.isEmpty())
        return;
    // The end is exclusive: the keyword "bor" in "Deborah" gives start 2 and end 5.
    if (at >= 0) {
        result.matches.append(QSharedPointer<PeerSearchMatch>(
            new PeerSearchMatch{label, text, at, at + int(keyword.size())}));
    } else {
        // A position in the pinyin does not correspond to one in the text, so there is no range to
        // mark.
        result.matches.append(QSharedPointer<PeerSearchMatch>(new PeerSearchMatch{label, text, 0, 0}));
    }
}

// Drops peers without a match, so callers can count on at least one match per result.
void keep(QList<PeerSearchResultPtr> &results, const PeerSearchResultPtr &result)
{
    if (!result->matches.isEmpty())
        results.append(result);
}

PeerSearchResultPtr resultFor(const QString &name)
{
    auto result = PeerSearchResultPtr::create();
    result->name = name;
    return result;
}

// Empty when the user has no nick of their own in this group; the callers then fall back to the
// user's nickname.
QString memberNick(Group *group, const QString &userId) { return group->memberNicks().value(userId).toString(); }

}  // namespace

// Does not ask whether the user is a member: a known user outside the group gets the alias or
// nickname. Empty when either peer is unknown.
QString XmppPeerStorage::memberName(const QString &groupId, const QString &userId)
{
    Group *room = group(groupId);
    User *member = user(userId);
    if (!room || !member)
        return QString();
    if (!member->alias().isEmpty())
        return member->alias();
    const QString nick = memberNick(room, userId);
    return nick.isEmpty() ? member->nickname() : nick;
}

// The same choice of name as memberName, with the user's organization label put in front of it.
QString XmppPeerStorage::memberDisplayName(const QString &groupId, const QString &userId)
{
    Group *room = group(groupId);
    User *member = user(userId);
    if (!room || !member)
        return QString();
    const QString label = member->organizationLabel();
    if (!member->alias().isEmpty())
        return label + member->alias();
    const QString nick = memberNick(room, userId);
    return label + (nick.isEmpty() ? member->nickname() : nick);
}

// Unlike the two methods above, this one requires membership. An alias outranks the group nick
// here too, so the nick's pinyin is used when there is no alias.
QString XmppPeerStorage::memberSortText(const QString &groupId, const QString &userId)
{
    Group *room = group(groupId);
    User *member = user(userId);
    if (!room || !member || !room->hasMember(userId))
        return QString();
    if (!member->alias().isEmpty())
        return member->searchName();
    const QString pinyin = room->memberNickPinyin(userId);
    return pinyin.isEmpty() ? member->searchName() : pinyin;
}

QList<PeerSearchResultPtr> XmppPeerStorage::search(const QString &keyword)
{
    QList<PeerSearchResultPtr> results;
    if (keyword.isEmpty())
        return results;
    // The loop runs over a copy of the list, so the contacts may change meanwhile, and user()
    // takes the users' mutex for each look-up.
    for (const QString &id : contactIds()) {
        User *contact = user(id);
        if (!contact)
            continue;
        // A contact may carry a department number without its name. The name is looked up once and
        // kept in the contact, so the department match below has a text and later searches skip
        // this step.
        if (contact->departmentPinyin().isEmpty() && contact->departmentID() != 0 && contact->department().isEmpty()) {
            const QString department = PeerServices::departmentName(qint64(contact->departmentID()));
            if (!department.isEmpty())
                contact->setDepartment(department);
        }
        PeerSearchResultPtr result = resultFor(contact->name());
        matchSearchField(*result, keyword, lng_profile_nickname, contact->nickname(), contact->nicknamePinyin());
        matchSearchField(*result, keyword, lng_profile_alias, contact->alias(), contact->aliasPinyin());
        matchSearchField(*result, keyword, lng_profile_signature_section, contact->remark(), contact->remarkPinyin());
        matchSearchField(*result, keyword, lng_settings_region, contact->location(), contact->locationPinyin());
        matchSearchField(*result, keyword, lng_profile_velkid, contact->velkId());
        // The contact's name doubles as the phone number. It is matched under the condition that
        // the contact shows the phone, so typing a number does not reveal whose hidden one it is.
        if (contact->showPhone() == Peer::On)
            matchSearchField(*result, keyword, lng_profile_phoneNumber, contact->name());
        matchSearchField(*result, keyword, lng_profile_department, contact->department(), contact->departmentPinyin());
        matchSearchField(*result, keyword, lng_profile_department_group, contact->departmentGroup(),
                         contact->departmentGroupPinyin());
        keep(results, result);
    }
    for (const QString &id : groupIds()) {
        Group *room = group(id);
        if (!room)
            continue;
        PeerSearchResultPtr result = resultFor(room->name());
        matchSearchField(*result, keyword, lng_profile_groupname, room->nickname(), room->nicknamePinyin());
        matchSearchField(*result, keyword, lng_profile_news_section, room->news(), room->newsPinyin());
        matchSearchField(*result, keyword, lng_profile_velkid, room->velkId());
        // A group is also found through its owner's nickname or alias. These matches carry the
        // labels of user fields but belong to the group's result.
        if (User *owner = user(room->owner())) {
            matchSearchField(*result, keyword, lng_profile_nickname, owner->nickname(), owner->nicknamePinyin());
            matchSearchField(*result, keyword, lng_profile_alias, owner->alias(), owner->aliasPinyin());
        }
        keep(results, result);
    }
    for (const QString &id : channelIds()) {
        Channel *subscribed = channel(id);
        if (!subscribed)
            continue;
        PeerSearchResultPtr result = resultFor(subscribed->name());
        matchSearchField(*result, keyword, lng_channel_nickname, subscribed->nickname(), subscribed->nicknamePinyin());
        matchSearchField(*result, keyword, lng_channel_id_text, subscribed->velkId());
        matchSearchField(*result, keyword, lng_channel_organization_channel, subscribed->organization(),
                         subscribed->organizationPinyin());
        keep(results, result);
    }
    return results;
}

// An insertion sort: users with a sort number come first, lowest number first, then the others by
// search name regardless of case. Ids without a user are dropped and repeated ids stay. With the
// numbers a=2, b=0, c=1 the order is c, a, b.
QStringList XmppPeerStorage::sortUserIds(const QStringList &ids)
{
    struct Entry {
        QString id;
        User *user;
    };
    QVector<Entry> ordered;
    for (const QString &id : ids) {
        User *candidate = user(id);
        if (!candidate)
            continue;
        const float number = candidate->sortNumber();
        const bool numbered = number > kNumbered;
        const QString sortText = candidate->searchName();
        // Stays at the end unless an entry that belongs after the candidate is met.
        int at = ordered.size();
        for (int i = 0; i < ordered.size(); ++i) {
            const float other = ordered[i].user->sortNumber();
            const bool otherNumbered = other > kNumbered;
            // A numbered candidate goes before the first unnumbered entry or higher number; an
            // unnumbered one passes all numbered entries. Both comparisons are strict, so equal
            // users keep the order in which they were given.
            if (numbered ? (!otherNumbered || other > number)
                         : (!otherNumbered &&
                            ordered[i].user->searchName().compare(sortText, Qt::CaseInsensitive) > 0)) {
                at = i;
                break;
            }
        }
        ordered.insert(at, Entry{id, candidate});
    }
    QStringList sorted;
    for (const Entry &entry : qAsConst(ordered))
        sorted.append(entry.id);
    return sorted;
}

}  // namespace Xmpp
