#pragma once

#include "storage/task.h"
#include "xmpp/store/messageloading.h"

#include <functional>

namespace Xmpp {

// A page of one topic's messages, newest first, as a history page; with a
// sender, of that sender's messages instead.
class TopicMessageLoadTask : public Task
{
public:
    TopicMessageLoadTask(const QString &peerId, const QString &topic, const QString &startId, int count,
                         PageReceiver receiver, const QString &sender = QString());
    void process() override;
    void finish() override;

private:
    QString m_peerId;
    QString m_topic;
    QString m_sender;
    QString m_startId;
    int m_count;
    PageReceiver m_receiver;
    QVector<QString> m_result;
};

// Writes a topic's history to a text file; the callback gets the path, or
// an empty text when the export failed.
class TopicMessageExportTask : public Task
{
public:
    TopicMessageExportTask(const QString &peerId, const QString &topic, const QString &path,
                           std::function<void(const QString &)> done);
    void process() override;
    void finish() override;

private:
    QString m_peerId;
    QString m_topic;
    QString m_path;
    std::function<void(const QString &)> m_done;
};

}  // namespace Xmpp
