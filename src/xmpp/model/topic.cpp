/*
 * Keeps one topic's properties in memory and writes changed ones to the message database, and
 * finds topic words in message texts. The setters go through storeWhenChanged, while read, write
 * and remove tie the base class to that database.
 */
#include "xmpp/model/topic.h"

#include "core/hashing.h"
#include "storage/localdatabase.h"

#include <QRegularExpression>

namespace {

constexpr int kMaxSubjectLength = 100;

}  // namespace

Topic::Topic(const QString &id) : PersistentObject(QStringLiteral("topic:%1:%2")), m_topicID(id) {}

// Equal subjects give equal ids, so a topic is found from its word alone. Case counts: "News" and
// "news" are two topics.
QString Topic::idOf(const QString &subject) { return QString::fromLatin1(hashMd5Hex(subject.toUtf8())); }

void Topic::storeWhenChanged(QString &field, const QString &value, const char *name)
{
    // A new Topic has empty fields, so setting an empty value on it writes nothing.
    if (field == value)
        return;
    field = value;
    persistProperty(name, value);
}

void Topic::setSubject(const QString &value) { storeWhenChanged(m_subject, value, "subject"); }
void Topic::setLastMsgUid(const QString &value) { storeWhenChanged(m_lastMsgUid, value, "lastMsgUid"); }
void Topic::setLastWith(const QString &value) { storeWhenChanged(m_lastWith, value, "lastWith"); }

QString Topic::toString() const
{
    return QStringLiteral("topicID:%1, subject:%2, lastMsgUid:%3, firstWith:%4")
        .arg(m_topicID, m_subject, m_lastMsgUid, m_lastWith);
}

QVariant Topic::read(const QString &key) { return Local::messageDbGet(key, false); }
bool Topic::write(const QString &key, const QVariant &value) { return Local::messageDbPut(key, value); }
bool Topic::remove(const QString &key) { return Local::messageDbRemove(key); }

QString topicSubject(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#\\S{1,%1}\\s").arg(kMaxSubjectLength));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QString();
    // "#news today" matches as "#news " and yields "news"; "#news" with nothing after it does not
    // match.
    return match.captured(0).mid(1).trimmed();
}

bool isTopicText(const QString &text)
{
    // Anchored at both ends: "#news " matches, "#news today" does not.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(^#|\\s+)\\S{1,%1}\\s+").arg(kMaxSubjectLength)));
    return pattern.match(text).hasMatch();
}
