#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace Xmpp {
class Message;
}

// What the pinned messages ask of the session: a page of a group's
// unconfirmed top messages. The answer comes back through
// onGroupTopMsgsReceived or onGroupTopMsgsFailed with the request id.
class GroupTopRequests
{
public:
    virtual ~GroupTopRequests() = default;
    // The request id; empty when nothing was sent.
    virtual QString getGroupTopMessages(const QString &group, quint64 startSeqNo, int pageSize) = 0;
};

// The messages pinned at the top of each group's chat until the user
// confirms them: attention messages, mentions of the user and replies to the
// user's messages, oldest first. The newest of each group is remembered in
// the account database; the older ones are fetched from the server page by
// page. Every change is announced with groupTopRequested. GUI thread; the
// lists may be read from any thread.
class GroupTopManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 4;
    static constexpr qint64 kRequestIntervalMs = 10000;

    static GroupTopManager *instance();
    explicit GroupTopManager(QObject *parent = nullptr);

    // Not owned; until set, nothing is asked of the server.
    void setRequests(GroupTopRequests *requests) { m_requests = requests; }
    // Milliseconds since 1970 (UTC); the system clock unless set (tests).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // The id of the group's newest top message, or empty. When only that one
    // is known, the older ones are asked for on the next turn of the loop.
    QString newestTopMessage(const QString &group);
    QStringList topMessages(const QString &group) const;
    void removeTopMessage(const QString &group, const QString &messageId);
    // Forgets the requests and lists and reads the stored newest ids again.
    void reload();

    // A top candidate: a received group message that calls the user's
    // attention, mentions the user or replies to one of the user's messages.
    static bool isTopCandidate(const Xmpp::Message &message);

signals:
    void groupTopRequested(const QString &groupname);

public slots:
    void preloadTopMsg(const QString &groupname, const QString &startMsgID);
    void onGroupTopMsgsFailed(const QString &id);
    void onGroupTopMsgsReceived(const QString &id, const QByteArray &content);
    void onNewMessageReceived(Xmpp::Message *message);
    void onGroupTopConfirmed(const QString &groupname);
    void onMsgAttentionChanged(const QString &groupname, const QString &uuid);

private:
    struct RequestState
    {
        bool requested = false;
        QString requestId;
        qint64 lastRequestTime = 0;
        bool complete = false;
        QString group;
    };

    // With the mutex held. False when the message is not stored.
    bool insertInTimeOrder(const QString &group, const QString &messageId);
    void storeNewest(const QString &group, const QString &before);

    GroupTopRequests *m_requests = nullptr;
    std::function<qint64()> m_clock;
    mutable QMutex m_mutex;
    QMap<QString, QSharedPointer<RequestState>> m_requestStates;
    QMap<QString, QString> m_pendingRequests;
    QMap<QString, QStringList> m_topMessages;
};
