// The applications' tray reminder on a timer run fast, and the sender names
// of group messages widened once the department tree is in, on the real
// stores.
#include "history_fixture.h"

#include "history/history_item.h"
#include "window/department_refresh.h"
#include "window/request_reminder.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QTest>

namespace {

// The minute, made short.
constexpr int kTickMs = 60;

TEST(RequestReminderTest, ShownAtOnceThenTheNewestTextEachTickUntilStopped) {
    QStringList shown;
    RequestReminder reminder(nullptr, [&](const QString& text) { shown << text; });
    const QString friendText = QStringLiteral("New request of frined");
    const QString groupText = QStringLiteral("New request of group");

    // Two applications within the minute: two balloons, the minute not
    // started again by the second. The minute is a real one here, so that no
    // tick can come between the two however slow the machine is.
    reminder.timer()->setInterval(60000);
    reminder.remind(friendText);
    QTest::qWait(20);
    const int left = reminder.timer()->remainingTime();
    reminder.remind(friendText);
    EXPECT_EQ(shown, QStringList({friendText, friendText}));
    EXPECT_LE(reminder.timer()->remainingTime(), left);

    // From here on the minute is short, and a busy machine may let more than
    // one tick pass before the test looks.
    reminder.timer()->setInterval(kTickMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() >= 3; }, 20000));
    EXPECT_EQ(shown.last(), friendText);

    // A group application replaces the text of the repeats.
    const int before = shown.size();
    reminder.remind(groupText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() >= before + 2; }, 20000));
    EXPECT_EQ(shown.mid(before, 2), QStringList({groupText, groupText}));

    reminder.stop();
    const int count = shown.size();
    QTest::qWait(kTickMs * 3);
    EXPECT_EQ(shown.size(), count);
    EXPECT_FALSE(reminder.running());
}

class DepartmentRefreshTest : public HistoryTest {};

TEST_F(DepartmentRefreshTest, ReceivedGroupMessagesWidenForTheLabelledName) {
    History* group = Histories::findOrInsert(QStringLiteral("u2_1"), 0);
    History* single = Histories::findOrInsert(QStringLiteral("u2"), 0);
    const struct {
        const char* id;
        History* history;
        Xmpp::Message::MessageDir dir;
        const char* sender;
        bool widens;
    } cases[] = {
        {"in-group", group, Xmpp::Message::Recv, "u3", true},
        {"out-group", group, Xmpp::Message::Send, "u1001", false},
        {"in-single", single, Xmpp::Message::Recv, "u2", false},
    };
    QVector<int> before;
    for (const auto& c : cases) {
        Xmpp::Message* message = stored(QString::fromLatin1(c.id), c.history->peerName(), at(1, 9), c.dir,
                                        QString::fromLatin1(c.sender));
        message->setContent(QStringLiteral("ok"));
        HistoryItem* item = c.history->createItem(nullptr, message);
        ASSERT_TRUE(item) << c.id;
        before << item->maxWidth;
    }
    for (const char* id : {"u1001", "u2", "u3"}) {
        Xmpp::XmppPeerStorage::instance()->user(QString::fromLatin1(id))->setDepartmentGroup(
            QStringLiteral("Platform engineering and operations"));
    }
    widenSenderNames();
    for (int i = 0; i < 3; ++i) {
        const auto& c = cases[i];
        const int after = historyItem(c.history->peerName(), QString::fromLatin1(c.id))->maxWidth;
        EXPECT_EQ(after > before[i], c.widens) << c.id << " " << before[i] << " " << after;
    }
}

}  // namespace
