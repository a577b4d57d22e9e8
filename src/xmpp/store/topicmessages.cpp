/*
 * Finds a topic's messages by following each message's link to the previous one, from newer to
 * older. One path collects a page of matching ids, the other writes the whole topic to a text
 * file, oldest first. Both remember the ids they have visited, so a looped chain ends the walk.
 * The task classes wrap these two methods: process keeps the outcome in a member and finish passes
 * it to the callback, so process has to run first.
 */
#include "xmpp/store/topicmessages.h"

#include "core/logs.h"
#include "lang/langtext.h"
#include "xmpp/model/message.h"
#include "xmpp/model/topic.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QDateTime>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

namespace Xmpp {

namespace {

// Only text messages can belong to a topic. The type is tested first, so for other types the
// content is not looked at and may be left empty.
bool inTopic(Message::ChatMessageType type, const QString &content, const QString &topic)
{
    return type == Message::Text && topicSubject(content) == topic;
}

// The sender must match the whole source address exactly. Messages of unknown type and tips are
// left out, even when their source matches.
bool fromSender(Message::ChatMessageType type, const QString &src, const QString &sender)
{
    return src == sender && type != Message::Unknown && type != Message::Tips;
}

bool inTopic(const Message *message, const QString &topic)
{
    return inTopic(message->type(), message->content(), topic);
}

}  // namespace

// The page starts with startId itself when it matches. With a sender set, the topic plays no part
// in the test. count limits the matches, not the steps, so a rare topic may be followed to the end
// of the chain.
QVector<QString> XmppMessageStorage::loadTopicMessages(const QString &topic, const QString &startId, int count,
                                                       const QString &sender)
{
    QVector<QString> ids;
    if (startId.isEmpty()) {
        LOG_WARNING(QStringLiteral("loadTopicMessages, empty uuid"));
        return ids;
    }
    // Reads one named field of a stored message without building the message.
    const auto stored = [](const QString &id, const char *name) {
        return Message::valueByIDAndValueName(id, QLatin1String(name), false);
    };
    QString id = startId;
    QSet<QString> seen;
    // A count of 0 or less ends the loop before its first step and gives an empty page.
    while (!id.isEmpty() && ids.size() < count && !seen.contains(id)) {
        seen.insert(id);
        // A rare topic walks thousands of messages: those not loaded yet are
        // tested on the few entries the test needs instead of being restored.
        Message::ChatMessageType type = Message::Unknown;
        QString text, prev;
        bool cached = false;
        {
            // The lock covers the cache look-up and the copying of the fields, but not the slower
            // reads of stored fields below.
            QMutexLocker lock(&m_storeLock);
            if (const MessagePtr message = m_cache.value(id)) {
                cached = true;
                type = message->type();
                // text holds whatever the final test compares: the content for a topic, the source
                // address for a sender.
                text = sender.isEmpty() ? message->content() : message->src();
                prev = message->prev();
            }
        }
        if (!cached) {
            // Without a stored type there is no record to take a previous id from, so the page
            // ends with what was found so far.
            const QVariant storedType = stored(id, "type");
            if (!storedType.isValid())
                break;
            type = Message::ChatMessageType(storedType.toInt());
            if (!sender.isEmpty())
                text = stored(id, "src").toString();
            else if (type == Message::Text)
                text = stored(id, "content").toString();
            prev = stored(id, "prev").toString();
        }
        if (sender.isEmpty() ? inTopic(type, text, topic) : fromSender(type, text, sender))
            ids.append(id);
        // The walk moves on whether or not the message matched. An empty previous id marks the
        // start of the history and ends the loop.
        id = prev;
    }
    return ids;
}

// Works in two passes: the first collects the matching ids, the second writes them. The result is
// the given path, or an empty text on failure.
QString XmppMessageStorage::exportTopic(const QString &peerId, const QString &topic, const QString &path)
{
    LOG_INFO(QStringLiteral("start export %1's topic(%2) history to %3").arg(peerId, topic, path));
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    Peer *peer = peers->peer(peerId);
    if (!peer) {
        LOG_WARNING(QStringLiteral("export failed, peer not exist"));
        return QString();
    }
    if (topic.isEmpty()) {
        LOG_WARNING(QStringLiteral("export failed, topic is empty"));
        return QString();
    }
    // A file the user chose to replace stays as it was until the export is
    // written whole: a full disk or a power cut leaves the earlier one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        LOG_WARNING(QStringLiteral("export failed, file cant write"));
        return QString();
    }
    QStringList ids;
    {
        // Held for the whole walk, because the message pointers belong to the store and are used
        // from one step to the next.
        QMutexLocker lock(&m_storeLock);
        Message *cursor = messageLocked(peer->lastMessage());
        QSet<QString> seen;
        while (cursor && !seen.contains(cursor->uniqueId())) {
            seen.insert(cursor->uniqueId());
            // Prepending turns the walk round: visiting C, B, A leaves A, B, C, the reading order
            // of the file.
            if (inTopic(cursor, topic))
                ids.prepend(cursor->uniqueId());
            cursor = messageLocked(cursor->prev());
        }
    }
    // Emoji and scripts outside the system's code page stay whole.
    QTextStream out(&file);
    // Encoding and byte order mark must be set before the first write, since the mark goes at the
    // start of the output.
    out.setCodec("UTF-8");
    out.setGenerateByteOrderMark(true);
    const QString timeLabel = langText(lng_group_export_history_time);
    for (const QString &id : qAsConst(ids)) {
        QString sender, content, time;
        {
            // Locked for one message at a time, and the texts are copied out, so the store is free
            // while the file is written.
            QMutexLocker lock(&m_storeLock);
            Message *message = messageLocked(id);
            // A message or sender that can't be found any more is left out, and the export goes
            // on.
            if (!message)
                continue;
            User *user = peers->user(message->src());
            if (!user)
                continue;
            sender = user->nickname();
            content = message->content();
            // The timestamp is decimal text in milliseconds; 1500 gives a time ending in "01:500".
            time = QDateTime::fromMSecsSinceEpoch(message->timestamp().toLongLong(nullptr, 10))
                       .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
        }
        out << sender << ": " << content << "\r\n" << timeLabel << ": " << time << "\r\n" << "\r\n";
    }
    // Pushes buffered text into the file first, so that the status check and the commit below
    // cover all of it.
    out.flush();
    // A full disk leaves the export cut short: that is no export to hand on.
    if (out.status() != QTextStream::Ok || !file.commit()) {
        LOG_WARNING(QStringLiteral("export failed, file not written: %1").arg(file.errorString()));
        return QString();
    }
    return path;
}

TopicMessageLoadTask::TopicMessageLoadTask(const QString &peerId, const QString &topic, const QString &startId,
                                           int count, PageReceiver receiver, const QString &sender)
    : m_peerId(peerId), m_topic(topic), m_sender(sender), m_startId(startId), m_count(count),
      m_receiver(std::move(receiver))
{
}

void TopicMessageLoadTask::process()
{
    m_result = XmppMessageStorage::instance()->loadTopicMessages(m_topic, m_startId, m_count, m_sender);
}

// An empty receiver means nobody wants the page, and the result is dropped.
void TopicMessageLoadTask::finish()
{
    if (m_receiver)
        (*m_receiver)(m_peerId, m_result);
}

TopicMessageExportTask::TopicMessageExportTask(const QString &peerId, const QString &topic, const QString &path,
                                               std::function<void(const QString &)> done)
    : m_peerId(peerId), m_topic(topic), m_path(path), m_done(std::move(done))
{
}

// m_path changes its meaning here: before the call it is the target, afterwards the outcome that
// finish reports.
void TopicMessageExportTask::process() { m_path = XmppMessageStorage::instance()->exportTopic(m_peerId, m_topic, m_path); }

void TopicMessageExportTask::finish()
{
    if (m_done)
        m_done(m_path);
}

}  // namespace Xmpp
