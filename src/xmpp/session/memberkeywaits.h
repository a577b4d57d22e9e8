#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace Xmpp {

// The secure group messages whose writing member's identity key is not held
// yet: each stanza's text waits, by member, until the member's bundle is
// answered, and is then read again. A member whose keys the organisation
// did not give stays without them for the session: its later messages are
// filed unreadable at once, without asking again.
class MemberKeyWaits
{
public:
    // What a member may keep waiting: past it a flood of one member's
    // messages is filed unreadable instead of held in memory.
    static constexpr int kMostPerMember = 5000;

    enum class Outcome {
        FirstForMember,  // kept; the member's keys are to be asked for
        Kept,            // kept; the keys are asked for already
        NotKept,         // file it unreadable
    };
    Outcome keep(const QString &member, const QString &group, quint64 seqNo, const QByteArray &stanzaText);
    // Takes what waits for the member, in arrival order; without keys the
    // member is remembered as such. Their numbers still count as waiting
    // until each copy comes back through the receive path (settle).
    QList<QByteArray> release(const QString &member, bool keysHeld);
    // A released copy with the number reached the receive path again.
    void settle(const QString &group, quint64 seqNo);
    bool isWithoutKeys(const QString &member) const { return m_withoutKeys.contains(member); }
    // The highest server number among the group's waiting messages, also the
    // released ones not back yet (0 for none): they are not missing from the
    // chat, only not read yet.
    quint64 newestWaiting(const QString &group) const;
    void clear();

private:
    struct Waiting {
        QString group;
        quint64 seqNo = 0;
        QByteArray text;
    };
    QHash<QString, QList<Waiting>> m_byMember;
    using Numbers = QHash<QString, QMap<quint64, int>>;
    static void count(Numbers &numbers, const QString &group, quint64 seqNo, int by);
    static quint64 newest(const Numbers &numbers, const QString &group);

    // group -> number -> how many waiting copies carry it; the same for the
    // released copies on their way back to the receive path
    Numbers m_numbers, m_rereading;
    QSet<QString> m_withoutKeys;
};

}  // namespace Xmpp
