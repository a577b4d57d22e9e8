#pragma once

#include "message_fixture.h"

#include "history/history.h"

#include <QDateTime>

// The message store fixture (u1001 signed in, the contact u2, the group
// u2_1) with the styles at 100 % and the histories emptied around each
// test.
class HistoryTest : public MessageStoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A stored message of the chat at that time, received unread unless
    // told; added to the store's chains.
    static Xmpp::Message* stored(const QString& id, const QString& with, const QDateTime& when,
                                 Xmpp::Message::MessageDir dir = Xmpp::Message::Recv,
                                 const QString& src = QStringLiteral("u2"));
    // The items of a history as "kind:id" (separators as "day:<date>"),
    // one entry per block joined by "|".
    static QString layout(const History* history);
    static QDateTime at(int day, int hour, int minute = 0);
};
