// What waits for a member's keys, and the numbers the gap rule takes for
// held meanwhile.
#include "xmpp/session/memberkeywaits.h"

#include <gtest/gtest.h>

using Xmpp::MemberKeyWaits;

TEST(MemberKeyWaits, ReleasedNumbersCountAsWaitingUntilEachCopyIsBack)
{
    MemberKeyWaits waits;
    const QString group = QStringLiteral("u1001_1");
    EXPECT_EQ(waits.keep(QStringLiteral("u3001"), group, 5, "five"), MemberKeyWaits::Outcome::FirstForMember);
    EXPECT_EQ(waits.keep(QStringLiteral("u3001"), group, 9, "nine"), MemberKeyWaits::Outcome::Kept);
    EXPECT_EQ(waits.keep(QStringLiteral("u3002"), group, 7, "seven"), MemberKeyWaits::Outcome::FirstForMember);
    EXPECT_EQ(waits.newestWaiting(group), 9u);

    // Read again on the worker, the member's copies are on their way: a
    // message numbered 8 that comes first finds nothing missing below 9.
    EXPECT_EQ(waits.release(QStringLiteral("u3001"), true), (QList<QByteArray>{"five", "nine"}));
    EXPECT_EQ(waits.newestWaiting(group), 9u);
    waits.settle(group, 9);
    EXPECT_EQ(waits.newestWaiting(group), 7u);
    waits.settle(group, 5);
    // A copy back twice, or one of another group, changes nothing.
    waits.settle(group, 5);
    waits.settle(QStringLiteral("u1001_2"), 7);
    EXPECT_EQ(waits.newestWaiting(group), 7u);

    // Without keys the member's copies go back to be filed unreadable, and
    // its next message waits no more.
    EXPECT_EQ(waits.release(QStringLiteral("u3002"), false), QList<QByteArray>{"seven"});
    waits.settle(group, 7);
    EXPECT_EQ(waits.newestWaiting(group), 0u);
    EXPECT_EQ(waits.keep(QStringLiteral("u3002"), group, 11, "eleven"), MemberKeyWaits::Outcome::NotKept);
    EXPECT_EQ(waits.newestWaiting(group), 0u);
}
