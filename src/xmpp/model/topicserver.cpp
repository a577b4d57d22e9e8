/*
 * Caches the owner's topics by id and keeps their display order, saving the id list after each
 * change addTopic makes to it. Topic records are loaded when first asked for, whereas the id list
 * is read as a whole when the owner is set. Without an owner nothing is added.
 */
#include "xmpp/model/topicserver.h"

#include "storage/localdatabase.h"

#include <QMutexLocker>

TopicServer *TopicServer::instance()
{
    static TopicServer *server = new TopicServer;
    return server;
}

void TopicServer::setOwner(const QString &user)
{
    // The mutex is not recursive, and owner(), clear() and loadIdList() each take it, so it must
    // not be held across these calls.
    if (owner() != user)
        clear();
    {
        QMutexLocker lock(&m_lock);
        m_owner = user;
    }
    loadIdList();
}

QString TopicServer::owner() const
{
    QMutexLocker lock(&m_lock);
    return m_owner;
}

void TopicServer::clear()
{
    QMutexLocker lock(&m_lock);
    m_owner = QString();
    m_topics.clear();
    m_idList.clear();
}

QString TopicServer::listKey() const { return QStringLiteral("topic:list:owner:%1").arg(m_owner); }

void TopicServer::loadIdList()
{
    QMutexLocker lock(&m_lock);
    if (m_owner.isEmpty())
        return;
    m_idList = Local::messageDbGet(listKey(), false).toStringList();
}

void TopicServer::saveIdList() { Local::messageDbPut(listKey(), m_idList); }

QString TopicServer::addTopic(const QString &subject, bool toFront)
{
    QMutexLocker lock(&m_lock);
    if (m_owner.isEmpty() || subject.isEmpty())
        return QString();
    const QString id = Topic::idOf(subject);
    if (!m_topics.contains(id)) {
        QSharedPointer<Topic> topic(new Topic(id));
        // A stored topic keeps its properties; a subject is written just when nothing could be
        // loaded.
        if (!topic->loadAllProperties())
            topic->setSubject(subject);
        m_topics.insert(id, topic);
    }
    if (toFront) {
        // With the list a, b, c, moving c gives c, a, b. Moving a again changes nothing and saves
        // the database write.
        if (m_idList.isEmpty() || m_idList.first() != id) {
            m_idList.removeAll(id);
            m_idList.prepend(id);
            saveIdList();
        }
    } else if (!m_idList.contains(id)) {
        m_idList.append(id);
        saveIdList();
    }
    return id;
}

QString TopicServer::addTopicFromText(const QString &text, bool toFront)
{
    const QString subject = topicSubject(text);
    return subject.isEmpty() ? QString() : addTopic(subject, toFront);
}

QStringList TopicServer::idList() const
{
    QMutexLocker lock(&m_lock);
    return m_idList;
}

QSharedPointer<Topic> TopicServer::topic(const QString &id)
{
    if (id.isEmpty())
        return {};
    QMutexLocker lock(&m_lock);
    const auto found = m_topics.constFind(id);
    if (found != m_topics.constEnd())
        return found.value();
    QSharedPointer<Topic> topic(new Topic(id));
    // A miss is not cached, so a topic stored later can still be found.
    if (!topic->loadAllProperties())
        return {};
    m_topics.insert(id, topic);
    return topic;
}
