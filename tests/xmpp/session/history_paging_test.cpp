// The stretches of history asked for on receipt, after the changed-session
// sync and when paging back, and the session-id forms.
#include "xmpp/session/historypaging.h"

#include <gtest/gtest.h>

using namespace Xmpp;

namespace {

using Stretch = std::optional<HistoryStretch>;

TEST(HistoryPaging, GapFillAsksOnlyForWhatIsMissing)
{
    struct Case {
        quint64 held, received;
        bool discard;
        Stretch stretch;
    } cases[] = {
        {7, 8, false, Stretch()},
        {7, 10, false, HistoryStretch{7, 3}},
        {40, 38, false, Stretch()},
        {40, 40, false, Stretch()},
        {0, 3, false, HistoryStretch{0, 3}},
        {100, 1100, false, HistoryStretch{100, 1000}},
        // A peer's number far ahead never asks for more than a catch-up.
        {100, 1101, true, Stretch()},
        {0, 100000, true, Stretch()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " " << c.received);
        const CatchUp gap = gapFillStretch(c.held, c.received);
        EXPECT_EQ(gap.discardHeld, c.discard);
        EXPECT_EQ(gap.stretch, c.stretch);
    }
}

TEST(HistoryPaging, CatchUpTable)
{
    struct Case {
        quint64 held, last, first;
        bool discard;
        Stretch stretch;
    } cases[] = {
        {400, 450, 1, false, HistoryStretch{450, -50}},
        {100, 1100, 1, false, HistoryStretch{1100, -1000}},
        {100, 1101, 1, true, HistoryStretch{1101, -1}},
        {100, 1101, 1102, true, HistoryStretch{1101, 0}},
        {0, 30, 1, false, HistoryStretch{30, -1}},
        {0, 30, 31, false, HistoryStretch{30, 0}},
        {0, 0, 1, false, Stretch()},
        {450, 450, 1, false, Stretch()},
        {460, 450, 1, false, Stretch()},
        // Above 32 bits the numbers stay exact.
        {5000000000ull, 5000000010ull, 1, false, HistoryStretch{5000000010ull, -10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " " << c.last << " " << c.first);
        const CatchUp catchUp = catchUpStretch(c.held, c.last, c.first);
        EXPECT_EQ(catchUp.discardHeld, c.discard);
        EXPECT_EQ(catchUp.stretch, c.stretch);
    }
    EXPECT_EQ(newSessionStretch(30, 1), Stretch(HistoryStretch{30, -1}));
    EXPECT_EQ(newSessionStretch(30, 31), Stretch(HistoryStretch{30, 0}));
}

TEST(HistoryPaging, OlderPageTable)
{
    EXPECT_EQ(olderPageStretch(true, 25, 10, false), Stretch(HistoryStretch{24, -15}));
    EXPECT_EQ(olderPageStretch(true, 15, 1, false), Stretch(HistoryStretch{14, -14}));
    EXPECT_EQ(olderPageStretch(true, 500, 1, false), Stretch(HistoryStretch{499, -20}));
    EXPECT_EQ(olderPageStretch(true, 10, 10, false), Stretch());
    EXPECT_EQ(olderPageStretch(true, 1, 0, false), Stretch());
    EXPECT_EQ(olderPageStretch(false, 500, 1, false), Stretch());
    EXPECT_EQ(olderPageStretch(true, 500, 1, true), Stretch());
}

TEST(HistoryPaging, SessionIdsNameTheirPeer)
{
    EXPECT_EQ(sessionIdOf(QStringLiteral("u1"), QStringLiteral("bot_news")), QStringLiteral("u1_bot_news"));
    const struct {
        const char *id;
        const char *peer;
    } cases[] = {{"u1_u2", "u2"}, {"u1_bot_news", "bot_news"}, {"u1_u5_17", "u5_17"}, {"u1", ""}, {"u1_a_b_c", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(peerOfSessionId(QString::fromLatin1(c.id)), QString::fromLatin1(c.peer)) << c.id;
}

}  // namespace
