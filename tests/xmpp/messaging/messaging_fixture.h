/*
 * Lets messaging tests drive a manager, or one pulled page's thread on its own, against in-memory
 * doubles and check the outcome as plain text. Stanzas and pages go in; what becomes of them comes
 * out as lines from the session, the stores and the result handler. A test first adds the peers,
 * groups and messages it needs, then runs its input, waits for the thread or a condition, and
 * compares the lines. Session and stores each keep their own list and mutex, so the order of lines
 * is known within one list but not between the two.
 */
#pragma once

#include "xmpp/messaging/messagingseams.h"
#include "xmpp/messaging/xmppmessagemanager.h"
#include "xmpp/model/model_fixture.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <memory>

namespace Xmpp {
class Group;
class Message;
class Peer;
}  // namespace Xmpp

// The session as the manager sees it: every call and event written down as
// one line ("readReceiptReceived u1002 m1"); any thread.
class RecordingSession : public Xmpp::MessageSession
{
public:
    QStringList calls() const;
    bool acknowledged(const QString &stanzaId) const;
    void clear();

    void requestMissingMessages(const QString &peer, qint64 lastSeq, qint64 count) override;
    bool sendServerReceiptAck(const QString &stanzaId) override;
    void sendRemoteDestroyReceipt(const QString &peer, const QStringList &ids, const QString &stanzaId) override;
    void sendPeerRemoteDestroyReceipt(const QString &peer, const QString &who, const QString &stanzaId) override;
    // Takes the id before the peer, the reverse of recvReceiptReceived; both are strings, so the
    // compiler accepts a swap. The line keeps this order: "sendRecvReceipt h2 u1002".
    void sendRecvReceipt(const QString &messageId, const QString &peer) override;
    // The line holds the status and then the message's id: a record pulled with status 3 for h1
    // gives "updateMsgStatusFromServer 3 h1".
    void updateMsgStatusFromServer(int status, Xmpp::Message *message) override;
    void recvReceiptReceived(const QString &peer, const QString &id) override;
    void readReceiptReceived(const QString &peer, const QString &id) override;
    void burnReceiptReceived(const QString &peer, const QStringList &ids) override;
    void groupSomeoneReadReceiptReceived(const QString &peer, const QString &id) override;
    void groupAllReadReceiptReceived(const QString &peer, const QString &id) override;
    void groupSomeoneBurntReceiptReceived(const QString &peer, const QString &id) override;
    void groupAllBurntReceiptReceived(const QString &peer, const QString &id) override;
    void remoteDestroyReceived(const QString &peer, const QStringList &ids) override;
    void peerRemoteDestroyReceived(const QString &peer, const QString &who, qint64 destroyTime) override;
    void incomingVoipCall(const QString &peer, const QString &callId, const QString &subject, const QString &caller,
                          const QStringList &callees, bool video, bool conference) override;
    void incomingVoipKick(const QString &peer, const QString &callId, const QString &caller,
                          const QStringList &callees) override;
    void incomingVoipAudioCtrl(const QString &peer, const QString &callId, const QString &caller,
                               const QStringList &callees, bool outputOn) override;
    void incomingVoipVideoCtrl(const QString &peer, const QString &callId, const QString &caller,
                               const QStringList &callees, bool outputOn) override;
    void translateAttention(const QString &user, const QString &body) override;
    void newMessageReceived(Xmpp::Message *message) override;
    void logsCollectionCmdReceived(const QString &collectId, const QString &startTime,
                                   const QString &endTime) override;
    // Comes even when none of a kind 2 page's records could be filed, so the chat's list can read
    // on past that page.
    void historyMsgPulled(Xmpp::Peer *peer) override;
    void receiveAttentionMsg(const QString &with) override;
    void receiveAtMsg(const QString &with) override;
    void receiveReplayMsg(const QString &with) override;

private:
    void record(const QString &line);
    // Mutable so that the const readers can lock it too; lines arrive from page threads while the
    // test's thread may be reading.
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// The message and peer stores over the test's objects (owned here).
class TestStores : public Xmpp::MessageStore, public Xmpp::PeerStore
{
public:
    TestStores();
    ~TestStores() override;

    Xmpp::Message *addMessage(const QString &id, const QString &with, quint64 seqNo);
    Xmpp::Peer *addUser(const QString &id);
    Xmpp::Group *addGroup(const QString &id);
    QStringList recorded() const;

    // Null when no message has this id, which is how tests see that a record was not filed.
    Xmpp::Message *message(const QString &uniqueId) override;
    // Along the messages' prev or next links.
    Xmpp::Message *nearestSequenced(const QString &uniqueId, bool backward) override;
    void recordServerStatus(const QString &id, int status) override;
    void insertIntoCache(Xmpp::Message *message) override;
    void insertIntoPeerList(Xmpp::Message *message) override;
    void markAttention(const QString &id) override;
    bool isRecentlyRequested(const QString &id) override;
    // Leaves one "tips" line with the arguments in order; empty timestamp and seqNo still get
    // their separators, so "tips shot u1_2 10 u7  " ends in two spaces.
    Xmpp::Message *createTipsMessage(const QString &id, const QString &peer, int tipsKind, const QString &sender,
                                     const QString &timestamp, const QString &seqNo) override;
    Xmpp::Peer *peer(const QString &name) override;
    Xmpp::Peer *peerByName(const QString &name) override;
    Xmpp::Group *group(const QString &id) override;
    QStringList groupIds() override;

    // Fill this before a page's thread starts, since a direct write does not take m_mutex.
    QStringList recentlyDeleted;

private:
    void record(const QString &line);
    mutable QMutex m_mutex;
    QHash<QString, Xmpp::Message *> m_messages;
    QHash<QString, Xmpp::Peer *> m_peers;
    QStringList m_recorded;
};

class ResultRecorder : public Xmpp::XmppAbstractResultHandler
{
public:
    // Leaves no line, so comparing the whole results list covers control and message results only.
    void iqResult(int, const KXmppIq &) override {}
    void controlResult(int code, const QString &peer, const QString &messageId) override
    {
        // The code fills %1 first; peer and id then go in together, so a "%3" inside the peer's
        // name is not replaced by the id.
        results.append(QStringLiteral("control %1 %2 %3").arg(code).arg(peer, messageId));
    }
    void messageResult(int code, const QString &stanzaId) override
    {
        results.append(QStringLiteral("message %1 %2").arg(code).arg(stanzaId));
    }
    QStringList results;
};

// A manager with a recording stream, the recording session and the test
// stores, on the model's databases; the tick runs only when the test says.
class MessagingTest : public ModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n ticks.
    void tick(int n = 1);
    // Waits (bounded) until the condition holds, running the event loop.
    bool waitFor(const std::function<bool()> &condition, int ms = 20000);

    // Members are destroyed in reverse order, so stores and session would go before a manager
    // still held here; reset it by the end of TearDown if it may still use them.
    std::unique_ptr<Xmpp::XmppMessageManager> manager;
    RecordingSession session;
    TestStores stores;
    QStringList written;  // the ids of the stanzas written, in order
    // GoogleTest builds a new fixture for each test, so a false set in one does not carry over to
    // the next.
    bool writable = true;
};

// XML helpers of the tests.
QString property(const QString &name, const QString &value);
// A message stanza with the properties given as name/value pairs.
QString stanzaXml(const QString &attributes, const QString &body, const QList<QPair<QString, QString>> &properties);
