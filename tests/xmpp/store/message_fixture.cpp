/*
 * Gives the store tests their peers, their messages and a way to read the chains back as lists of
 * ids. The message store is a singleton that outlives a test, so SetUp empties it before it
 * registers the listener and adds the peers, and TearDown takes the listener off before it empties
 * the store again. The chain readers start from the anchors that the peers hold and follow one
 * link of each message.
 */
#include "message_fixture.h"

#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>

#include <memory>

using Xmpp::Message;

namespace {

Xmpp::XmppPeerStorage *peers() { return Xmpp::XmppPeerStorage::instance(); }

// Walks a chain from its anchor, stopping at a repeated id.
QStringList walk(const QString &first, QString (Message::*link)() const)
{
    // A repeated id ends the walk, so a looped chain comes back as a short list instead of hanging
    // the test. A null message, as an empty or unknown id gives, ends it too.
    QStringList ids;
    Message *cursor = Xmpp::XmppMessageStorage::instance()->message(first);
    while (cursor && !ids.contains(cursor->uniqueId()) && ids.size() < 100000) {
        ids << cursor->uniqueId();
        cursor = Xmpp::XmppMessageStorage::instance()->message((cursor->*link)());
    }
    return ids;
}

}  // namespace

void addChatPeers()
{
    for (const char *id : {"u1001", "u2", "u3"}) {
        Xmpp::User record{QString::fromLatin1(id)};
        record.setNickname(QStringLiteral("nick ") + QLatin1String(id));
        peers()->addUser(record, false);
    }
    // Only u2 becomes a contact. u3 is a user and a group member but no contact, which
    // MessagesOfUnknownPeersStayOut needs.
    peers()->addContactId(QStringLiteral("u2"), false);
    Xmpp::Group group(QStringLiteral("u2_1"));
    group.setNickname(QStringLiteral("team"));
    group.setOwner(QStringLiteral("u2"));
    group.setMembers({QStringLiteral("u2"), QStringLiteral("u1001"), QStringLiteral("u3")});
    peers()->addGroup(group, false);
}

void MessageStoreTest::SetUp()
{
    StoreTest::SetUp();
    messages()->clear();
    messages()->clearRequested();
    Xmpp::XmppMessageStorage::setListener(this);
    addChatPeers();
}

void MessageStoreTest::TearDown()
{
    Xmpp::XmppMessageStorage::setListener(nullptr);
    messages()->clear();
    // No event loop runs here, so posted deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StoreTest::TearDown();
}

void MessageStoreTest::restart()
{
    messages()->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StoreTest::restart();
}

// The setters store each value as they go, so the message has entries in the database before
// addMessage files it.
Message *MessageStoreTest::make(const QString &id, const QString &with, const QString &src, qint64 timestamp,
                                quint64 seqNo, Message::MessageDir dir)
{
    auto *message = new Message(id);
    message->setWith(with);
    message->setSrc(src);
    message->setType(Message::Text);
    message->setContent(QStringLiteral("text ") + id);
    message->setChatType(Xmpp::XmppPeerStorage::instance()->peer(with) &&
                                 Xmpp::XmppPeerStorage::instance()->peer(with)->isGroup()
                             ? Message::GroupChat
                             : Message::SingleChat);
    message->setDir(dir);
    message->setReadState(dir == Message::Recv ? Message::Unread : Message::Sent);
    message->setTimestamp(QString::number(timestamp));
    message->setSeqNo(seqNo);
    return message;
}

Message *MessageStoreTest::add(const QString &id, const QString &with, qint64 timestamp, quint64 seqNo,
                               const QString &src)
{
    Message *message = make(id, with, src, timestamp, seqNo);
    messages()->addMessage(with, message);
    return message;
}

QStringList MessageStoreTest::history(const QString &peerId)
{
    // The peer must exist: it is dereferenced unchecked.
    return walk(peers()->peer(peerId)->lastMessage(), &Message::prev);
}

QStringList MessageStoreTest::unread(const QString &peerId)
{
    return walk(peers()->peer(peerId)->firstUnreadMessage(), &Message::nextUnread);
}

QStringList MessageStoreTest::attention(const QString &groupId)
{
    return walk(peers()->group(groupId)->lastAttention(), &Message::prevAttention);
}
