#pragma once

#include "storage/task.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/resulthandlers.h"

#include <QObject>
#include <QStringList>
#include <QVector>

namespace Xmpp {

// Whether the message shows as media in the history: false for unknown and
// tips messages and for texts without attachment text.
bool isShowableMessage(const Message *message);

// Announces the pages of a group's attention messages.
class AttentionMessageLoader : public QObject
{
    Q_OBJECT

signals:
    void loaded(void *requestID, const QStringList &uniqueIds);

private:
    friend class AttentionMessageLoadTask;
    void announce(void *requestID, const QStringList &uniqueIds) { emit loaded(requestID, uniqueIds); }
};

using PageReceiver = XmppReceiverPtr<const QString &, const QVector<QString> &>;
using SearchReceiver = XmppReceiverPtr<bool, int, const QVector<MessagePtr> &>;

// A page of a chat's history, newest first, from the start message shifted
// by the offset.
class MessageLoadTask : public Task
{
public:
    MessageLoadTask(const QString &peerId, const QString &startId, int offset, int count, PageReceiver receiver);
    void process() override;
    void finish() override;

private:
    QString m_peerId;
    QString m_startId;
    int m_offset;
    int m_count;
    PageReceiver m_receiver;
    QVector<QString> m_result;
};

class AttentionMessageLoadTask : public Task
{
public:
    AttentionMessageLoadTask(const QString &groupId, const QString &startId, int count, AttentionMessageLoader *loader);
    void process() override;
    void finish() override;

private:
    QString m_groupId;
    QString m_startId;
    int m_count;
    AttentionMessageLoader *m_loader;
    QStringList m_result;
};

// One page of 50 matches of a chat or of every loaded message; the first
// page also counts every match.
class MessageSearchTask : public Task
{
public:
    MessageSearchTask(const QString &keyword, const QString &peerId, const QString &cursor, SearchReceiver receiver);
    void process() override;
    void finish() override;

private:
    QString m_keyword;
    QString m_peerId;
    QString m_cursor;
    int m_pageSize = 50;
    int m_total = 0;
    SearchReceiver m_receiver;
    QVector<MessagePtr> m_results;
};

}  // namespace Xmpp
