#pragma once

#include "xmpp/model/topic.h"

#include <QHash>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// The signed-in account's topics: the records loaded so far and the ids in
// display order, most recently used first, stored under
// "topic:list:owner:<user>". Used from the GUI thread and from the threads
// that file pulled and stored messages; one lock guards the owner, the map
// and the list.
class TopicServer
{
public:
    // Made on first use, never deleted before exit.
    static TopicServer *instance();

    // Switches to the user's topics: another user clears the loaded ones
    // first; the id list is read again in any case.
    void setOwner(const QString &user);
    QString owner() const;
    void clear();
    void loadIdList();

    // The id of the subject's topic, made and stored when new, moved to the
    // front (toFront) or appended when missing. Empty without an owner or
    // subject.
    QString addTopic(const QString &subject, bool toFront);
    // addTopic of the topic the text names; empty when it names none.
    QString addTopicFromText(const QString &text, bool toFront);

    QStringList idList() const;
    // The loaded or stored topic of the id; null when it was never stored.
    QSharedPointer<Topic> topic(const QString &id);

private:
    // With the lock held.
    void saveIdList();
    QString listKey() const;

    QString m_owner;
    mutable QMutex m_lock;
    QStringList m_idList;
    QHash<QString, QSharedPointer<Topic>> m_topics;
};
