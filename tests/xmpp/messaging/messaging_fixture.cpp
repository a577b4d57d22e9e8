#include "xmpp/messaging/messaging_fixture.h"

#include "kxmpp/kxmppstanza.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>

using namespace Xmpp;

QStringList RecordingSession::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

bool RecordingSession::acknowledged(const QString &stanzaId) const
{
    return calls().contains(QStringLiteral("sendServerReceiptAck ") + stanzaId);
}

void RecordingSession::clear()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}

void RecordingSession::record(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(line);
}

namespace {
QString list(const QStringList &items) { return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']'); }
QString flag(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }
}  // namespace

void RecordingSession::requestMissingMessages(const QString &peer, qint64 lastSeq, qint64 count)
{
    record(QStringLiteral("requestMissingMessages %1 %2 %3").arg(peer).arg(lastSeq).arg(count));
}
bool RecordingSession::sendServerReceiptAck(const QString &stanzaId)
{
    record(QStringLiteral("sendServerReceiptAck ") + stanzaId);
    return true;
}
void RecordingSession::sendRemoteDestroyReceipt(const QString &peer, const QStringList &ids, const QString &stanzaId)
{
    record(QStringLiteral("sendRemoteDestroyReceipt %1 %2 %3").arg(peer, list(ids), stanzaId));
}
void RecordingSession::sendPeerRemoteDestroyReceipt(const QString &peer, const QString &who, const QString &stanzaId)
{
    record(QStringLiteral("sendPeerRemoteDestroyReceipt %1 %2 %3")
               .arg(peer, who.isNull() ? QStringLiteral("(null)") : who, stanzaId));
}
void RecordingSession::sendRecvReceipt(const QString &messageId, const QString &peer)
{
    record(QStringLiteral("sendRecvReceipt %1 %2").arg(messageId, peer));
}
void RecordingSession::updateMsgStatusFromServer(int status, Message *message)
{
    record(QStringLiteral("updateMsgStatusFromServer %1 %2").arg(status).arg(message->uniqueId()));
}
void RecordingSession::recvReceiptReceived(const QString &peer, const QString &id)
{
    record(QStringLiteral("recvReceiptReceived %1 %2").arg(peer, id));
}
void RecordingSession::readReceiptReceived(const QString &peer, const QString &id)
{
    record(QStringLiteral("readReceiptReceived %1 %2").arg(peer, id));
}
void RecordingSession::burnReceiptReceived(const QString &peer, const QStringList &ids)
{
    record(QStringLiteral("burnReceiptReceived %1 %2").arg(peer, list(ids)));
}
void RecordingSession::groupSomeoneReadReceiptReceived(const QString &peer, const QString &id)
{
    record(QStringLiteral("groupSomeoneReadReceiptReceived %1 %2").arg(peer, id));
}
void RecordingSession::groupAllReadReceiptReceived(const QString &peer, const QString &id)
{
    record(QStringLiteral("groupAllReadReceiptReceived %1 %2").arg(peer, id));
}
void RecordingSession::groupSomeoneBurntReceiptReceived(const QString &peer, const QString &id)
{
    record(QStringLiteral("groupSomeoneBurntReceiptReceived %1 %2").arg(peer, id));
}
void RecordingSession::groupAllBurntReceiptReceived(const QString &peer, const QString &id)
{
    record(QStringLiteral("groupAllBurntReceiptReceived %1 %2").arg(peer, id));
}
void RecordingSession::remoteDestroyReceived(const QString &peer, const QStringList &ids)
{
    record(QStringLiteral("remoteDestroyReceived %1 %2").arg(peer, list(ids)));
}
void RecordingSession::peerRemoteDestroyReceived(const QString &peer, const QString &who, qint64 destroyTime)
{
    record(QStringLiteral("peerRemoteDestroyReceived %1 %2 %3").arg(peer, who).arg(destroyTime));
}
void RecordingSession::incomingVoipCall(const QString &peer, const QString &callId, const QString &subject,
                                        const QString &caller, const QStringList &callees, bool video,
                                        bool conference)
{
    record(QStringLiteral("incomingVoipCall %1 %2 %3 %4 %5 %6 %7")
               .arg(peer, callId, subject, caller, list(callees), flag(video), flag(conference)));
}
void RecordingSession::incomingVoipKick(const QString &peer, const QString &callId, const QString &caller,
                                        const QStringList &callees)
{
    record(QStringLiteral("incomingVoipKick %1 %2 %3 %4").arg(peer, callId, caller, list(callees)));
}
void RecordingSession::incomingVoipAudioCtrl(const QString &peer, const QString &callId, const QString &caller,
                                             const QStringList &callees, bool outputOn)
{
    record(QStringLiteral("incomingVoipAudioCtrl %1 %2 %3 %4 %5").arg(peer, callId, caller, list(callees), flag(outputOn)));
}
void RecordingSession::incomingVoipVideoCtrl(const QString &peer, const QString &callId, const QString &caller,
                                             const QStringList &callees, bool outputOn)
{
    record(QStringLiteral("incomingVoipVideoCtrl %1 %2 %3 %4 %5").arg(peer, callId, caller, list(callees), flag(outputOn)));
}
void RecordingSession::translateAttention(const QString &user, const QString &body)
{
    record(QStringLiteral("translateAttention %1 %2").arg(user, body));
}
void RecordingSession::newMessageReceived(Message *message)
{
    record(QStringLiteral("newMessageReceived %1").arg(message->uniqueId()));
}
void RecordingSession::logsCollectionCmdReceived(const QString &collectId, const QString &startTime,
                                                 const QString &endTime)
{
    record(QStringLiteral("logsCollectionCmdReceived [%1] [%2] [%3]").arg(collectId, startTime, endTime));
}
void RecordingSession::historyMsgPulled(Peer *peer) { record(QStringLiteral("historyMsgPulled ") + peer->name()); }
void RecordingSession::receiveAttentionMsg(const QString &with) { record(QStringLiteral("receiveAttentionMsg ") + with); }
void RecordingSession::receiveAtMsg(const QString &with) { record(QStringLiteral("receiveAtMsg ") + with); }
void RecordingSession::receiveReplayMsg(const QString &with) { record(QStringLiteral("receiveReplayMsg ") + with); }

TestStores::TestStores() = default;

TestStores::~TestStores()
{
    qDeleteAll(m_messages);
    qDeleteAll(m_peers);
}

Message *TestStores::addMessage(const QString &id, const QString &with, quint64 seqNo)
{
    auto *message = new Message(id);
    message->setWith(with);
    message->setTimestamp(QStringLiteral("1"));
    message->setSeqNo(seqNo);
    QMutexLocker lock(&m_mutex);
    delete m_messages.take(id);
    m_messages.insert(id, message);
    return message;
}

Peer *TestStores::addUser(const QString &id)
{
    auto *user = new User(id);
    QMutexLocker lock(&m_mutex);
    m_peers.insert(id, user);
    return user;
}

Group *TestStores::addGroup(const QString &id)
{
    auto *group = new Group(id);
    QMutexLocker lock(&m_mutex);
    m_peers.insert(id, group);
    return group;
}

QStringList TestStores::recorded() const
{
    QMutexLocker lock(&m_mutex);
    return m_recorded;
}

void TestStores::record(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    m_recorded.append(line);
}

Message *TestStores::message(const QString &uniqueId)
{
    QMutexLocker lock(&m_mutex);
    return m_messages.value(uniqueId);
}

Message *TestStores::nearestSequenced(const QString &uniqueId, bool backward)
{
    QMutexLocker lock(&m_mutex);
    Message *cursor = m_messages.value(uniqueId);
    for (int steps = 0; cursor && cursor->seqNo() == 0 && steps <= m_messages.size(); ++steps)
        cursor = m_messages.value(backward ? cursor->prev() : cursor->next());
    return cursor && cursor->seqNo() > 0 ? cursor : nullptr;
}

void TestStores::recordServerStatus(const QString &id, int status)
{
    record(QStringLiteral("status %1 %2").arg(id).arg(status));
}

void TestStores::insertIntoCache(Message *message)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_messages.contains(message->uniqueId()))
            m_messages.insert(message->uniqueId(), message);
    }
    record(QStringLiteral("cache ") + message->uniqueId());
}

void TestStores::insertIntoPeerList(Message *message) { record(QStringLiteral("file %1 %2").arg(message->uniqueId(), message->with())); }
void TestStores::markAttention(const QString &id) { record(QStringLiteral("attention ") + id); }
bool TestStores::isRecentlyRequested(const QString &id) { return recentlyDeleted.contains(id); }

Message *TestStores::createTipsMessage(const QString &id, const QString &peer, int tipsKind, const QString &sender,
                                       const QString &timestamp, const QString &seqNo)
{
    record(QStringLiteral("tips %1 %2 %3 %4 %5 %6").arg(id, peer).arg(tipsKind).arg(sender, timestamp, seqNo));
    return addMessage(id, peer, seqNo.toULongLong());
}

Peer *TestStores::peer(const QString &name) { return peerByName(name); }

Peer *TestStores::peerByName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    return m_peers.value(name);
}

Group *TestStores::group(const QString &id) { return dynamic_cast<Group *>(peerByName(id)); }

QStringList TestStores::groupIds()
{
    QMutexLocker lock(&m_mutex);
    QStringList ids;
    for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it) {
        if (it.value()->isGroup())
            ids.append(it.key());
    }
    return ids;
}

void MessagingTest::SetUp()
{
    ModelTest::SetUp();
    Xmpp::setMessageStore(&stores);
    Xmpp::setPeerStore(&stores);
    manager = std::make_unique<XmppMessageManager>();
    manager->setTickInterval(3600 * 1000);
    manager->setSession(&session);
    manager->setStanzaWriter([this](const KXmppStanza &stanza) {
        written.append(stanza.id());
        return writable;
    });
}

void MessagingTest::TearDown()
{
    manager.reset();
    Xmpp::setMessageStore(nullptr);
    Xmpp::setPeerStore(nullptr);
    ModelTest::TearDown();
}

void MessagingTest::tick(int n)
{
    for (int i = 0; i < n; ++i)
        manager->timeoutHandler();
}

bool MessagingTest::waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString property(const QString &name, const QString &value)
{
    return QStringLiteral("<property><name>%1</name><value>%2</value></property>").arg(name, value.toHtmlEscaped());
}

QString stanzaXml(const QString &attributes, const QString &body, const QList<QPair<QString, QString>> &properties)
{
    QString props;
    for (const auto &p : properties)
        props += property(p.first, p.second);
    return QStringLiteral("<message xmlns=\"jabber:client\" %1><body>%2</body>"
                          "<properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">%3</properties></message>")
        .arg(attributes, body.toHtmlEscaped(), props);
}
