#pragma once

#include "store_fixture.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"

#include <QStringList>

// The contact u2 and the group u2_1 of u1001, u2 and u3, with the names a
// restart finds them by.
void addChatPeers();

// The store test with a contact u2, a group u2_1 of u1001, u2 and u3, and
// the store's listener recording what it was told.
class MessageStoreTest : public StoreTest, public Xmpp::MessageStoreListener
{
protected:
    void SetUp() override;
    void TearDown() override;
    void restart();

    void textMessageAdded(const QString &content) override { topics << content; }
    void messageRemoved(const QString &peerId, const QString &id) override { removed << peerId + QLatin1Char('/') + id; }

    // A stored message of the chat; received unread text unless told.
    static Xmpp::Message *make(const QString &id, const QString &with, const QString &src, qint64 timestamp,
                               quint64 seqNo, Xmpp::Message::MessageDir dir = Xmpp::Message::Recv);
    // make, then addMessage to the chat.
    static Xmpp::Message *add(const QString &id, const QString &with, qint64 timestamp, quint64 seqNo,
                              const QString &src = QStringLiteral("u2"));
    // The chat's ids from the newest back through prev.
    static QStringList history(const QString &peerId);
    // The unread ids from the oldest on through nextUnread.
    static QStringList unread(const QString &peerId);
    static QStringList attention(const QString &groupId);
    static Xmpp::XmppMessageStorage *messages() { return Xmpp::XmppMessageStorage::instance(); }

    QStringList topics;
    QStringList removed;
};
