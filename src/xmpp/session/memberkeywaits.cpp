/*
 * Holds the text of group messages until the sender's keys arrive, and tracks which sequence
 * numbers are still on their way. keep() stores a message, release() hands back all of a member's
 * messages and moves their numbers from waiting to being reread, and settle() ends that second
 * stage for one copy.
 */
#include "xmpp/session/memberkeywaits.h"

#include <algorithm>

namespace Xmpp {

MemberKeyWaits::Outcome MemberKeyWaits::keep(const QString &member, const QString &group, quint64 seqNo,
                                             const QByteArray &stanzaText)
{
    if (member.isEmpty() || stanzaText.isEmpty() || m_withoutKeys.contains(member))
        return Outcome::NotKept;
    auto found = m_byMember.find(member);
    const bool first = found == m_byMember.end();
    // A message beyond the limit is refused, and the caller must deal with it itself.
    if (!first && found->size() >= kMostPerMember)
        return Outcome::NotKept;
    // Inserted only after the checks: an entry left by a refused message would keep the next one
    // from counting as the first.
    if (first)
        found = m_byMember.insert(member, {});
    found->append({group, seqNo, stanzaText});
    count(m_numbers, group, seqNo, 1);
    return first ? Outcome::FirstForMember : Outcome::Kept;
}

QList<QByteArray> MemberKeyWaits::release(const QString &member, bool keysHeld)
{
    if (!keysHeld)
        m_withoutKeys.insert(member);
    QList<QByteArray> texts;
    // take() removes the entry, so the member's next kept message is again the first and triggers
    // a new query.
    for (const Waiting &waiting : m_byMember.take(member)) {
        texts.append(waiting.text);
        count(m_numbers, waiting.group, waiting.seqNo, -1);
        // Read again on the worker, the copies come back one by one: a gap
        // they fill is no gap to pull meanwhile.
        count(m_rereading, waiting.group, waiting.seqNo, 1);
    }
    return texts;
}

void MemberKeyWaits::settle(const QString &group, quint64 seqNo)
{
    count(m_rereading, group, seqNo, -1);
}

quint64 MemberKeyWaits::newestWaiting(const QString &group) const
{
    return std::max(newest(m_numbers, group), newest(m_rereading, group));
}

// Counts copies per number: with two copies of 5, the first decrement leaves 1 and the second
// removes 5. Emptied groups go too. A seqNo of 0 means no number and is not counted.
void MemberKeyWaits::count(Numbers &numbers, const QString &group, quint64 seqNo, int by)
{
    if (seqNo == 0)
        return;
    if (by > 0) {
        numbers[group][seqNo] += by;
        return;
    }
    auto ofGroup = numbers.find(group);
    if (ofGroup == numbers.end())
        return;
    auto copies = ofGroup->find(seqNo);
    if (copies != ofGroup->end() && (*copies += by) <= 0)
        ofGroup->erase(copies);
    if (ofGroup->isEmpty())
        numbers.erase(ofGroup);
}

quint64 MemberKeyWaits::newest(const Numbers &numbers, const QString &group)
{
    const auto ofGroup = numbers.constFind(group);
    return ofGroup == numbers.constEnd() || ofGroup->isEmpty() ? 0 : ofGroup->lastKey();
}

void MemberKeyWaits::clear()
{
    m_byMember.clear();
    m_numbers.clear();
    m_rereading.clear();
    // Members once answered without keys may be asked about again after this.
    m_withoutKeys.clear();
}

}  // namespace Xmpp
