#include "xmpp/session/memberkeywaits.h"

namespace Xmpp {

MemberKeyWaits::Outcome MemberKeyWaits::keep(const QString &member, const QString &group, quint64 seqNo,
                                             const QByteArray &stanzaText)
{
    if (member.isEmpty() || stanzaText.isEmpty() || m_withoutKeys.contains(member))
        return Outcome::NotKept;
    auto found = m_byMember.find(member);
    const bool first = found == m_byMember.end();
    if (!first && found->size() >= kMostPerMember)
        return Outcome::NotKept;
    if (first)
        found = m_byMember.insert(member, {});
    found->append({group, seqNo, stanzaText});
    if (seqNo > 0)
        ++m_numbers[group][seqNo];
    return first ? Outcome::FirstForMember : Outcome::Kept;
}

QList<QByteArray> MemberKeyWaits::release(const QString &member, bool keysHeld)
{
    if (!keysHeld)
        m_withoutKeys.insert(member);
    QList<QByteArray> texts;
    for (const Waiting &waiting : m_byMember.take(member)) {
        texts.append(waiting.text);
        if (waiting.seqNo == 0)
            continue;
        auto numbers = m_numbers.find(waiting.group);
        if (numbers == m_numbers.end())
            continue;
        auto count = numbers->find(waiting.seqNo);
        if (count != numbers->end() && --*count <= 0)
            numbers->erase(count);
        if (numbers->isEmpty())
            m_numbers.erase(numbers);
    }
    return texts;
}

quint64 MemberKeyWaits::newestWaiting(const QString &group) const
{
    const auto numbers = m_numbers.constFind(group);
    return numbers == m_numbers.constEnd() || numbers->isEmpty() ? 0 : numbers->lastKey();
}

void MemberKeyWaits::clear()
{
    m_byMember.clear();
    m_numbers.clear();
    m_withoutKeys.clear();
}

}  // namespace Xmpp
