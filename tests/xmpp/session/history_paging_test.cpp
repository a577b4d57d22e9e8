// The stretches of history asked for on receipt, after the changed-session
// sync and when paging back, and the session-id forms.
#include "xmpp/session/historypaging.h"

#include <gtest/gtest.h>

using namespace Xmpp;

namespace {

using Stretch = std::optional<HistoryStretch>;

TEST(HistoryPaging, GapFillAsksOnlyForWhatIsMissing)
{
    const struct {
        quint64 held, received;
        Stretch stretch;
    } cases[] = {
        {7, 8, Stretch()},
        {7, 10, HistoryStretch{7, 3}},
        {40, 38, Stretch()},
        {40, 40, Stretch()},
        {0, 3, HistoryStretch{0, 3}},
        {100, 1100, HistoryStretch{100, 1000}},
        // Far ahead: the newest page below the received one, and the
        // stretch under it stays a gap for the older pages.
        {100, 1101, HistoryStretch{1100, -1000}},
        {2523, 4622, HistoryStretch{4621, -1000}},
        {0, 100000, HistoryStretch{99999, -1000}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gapFillStretch(c.held, c.received), c.stretch) << c.held << " " << c.received;
}

TEST(HistoryPaging, CatchUpTable)
{
    const struct {
        quint64 held, last, first;
        Stretch stretch;
    } cases[] = {
        {400, 450, 1, HistoryStretch{450, -50}},
        {100, 1100, 1, HistoryStretch{1100, -1000}},
        // More missing than one pull: the newest page, the held ones stay.
        {100, 1101, 1, HistoryStretch{1101, -1000}},
        {100, 50000, 1, HistoryStretch{50000, -1000}},
        {0, 30, 1, HistoryStretch{30, -1}},
        {0, 30, 31, HistoryStretch{30, 0}},
        {0, 0, 1, Stretch()},
        {450, 450, 1, Stretch()},
        {460, 450, 1, Stretch()},
        // Above 32 bits the numbers stay exact.
        {5000000000ull, 5000000010ull, 1, HistoryStretch{5000000010ull, -10}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(catchUpStretch(c.held, c.last, c.first), c.stretch) << c.held << " " << c.last << " " << c.first;
    EXPECT_EQ(newSessionStretch(30, 1), Stretch(HistoryStretch{30, -1}));
    EXPECT_EQ(newSessionStretch(30, 31), Stretch(HistoryStretch{30, 0}));
}

// A pull towards newer messages whose answer ended early asks for the rest.
TEST(HistoryPaging, ACutPullAsksOnFromItsLastMessage)
{
    const struct {
        HistoryStretch asked;
        quint64 newest;
        Stretch rest;
    } cases[] = {
        {{100, 601}, 345, HistoryStretch{346, 355}},
        {{100, 601}, 699, HistoryStretch{700, 1}},
        {{100, 601}, 700, Stretch()},
        // Past the stretch (the server sent newer ones), or nothing.
        {{100, 601}, 900, Stretch()},
        {{100, 601}, 0, Stretch()},
        {{100, 601}, 60, Stretch()},
        // Only the held first message came (it alone passed the budget).
        {{100, 601}, 100, HistoryStretch{101, 600}},
        {{0, 3}, 0, Stretch()},
        {{0, 3}, 1, HistoryStretch{2, 1}},
        // Towards older messages the rest stays a gap for the history pages.
        {{4621, -1000}, 4621, Stretch()},
        {{5000000000ull, 20}, 5000000009ull, HistoryStretch{5000000010ull, 10}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(continuedStretch(c.asked, c.newest), c.rest) << c.asked.seqNo << " " << c.asked.length << " " << c.newest;
}

TEST(HistoryPaging, OlderPageTable)
{
    const struct {
        bool connected;
        quint64 oldest, first, heldBelow;
        bool pending;
        Stretch stretch;
    } cases[] = {
        {true, 25, 10, 0, false, HistoryStretch{24, -15}},
        {true, 15, 1, 0, false, HistoryStretch{14, -14}},
        {true, 500, 1, 0, false, HistoryStretch{499, -20}},
        {true, 10, 10, 0, false, Stretch()},
        {true, 1, 0, 0, false, Stretch()},
        {false, 500, 1, 0, false, Stretch()},
        {true, 500, 1, 0, true, Stretch()},
        // Above a gap: down to the newest held message below it.
        {true, 3622, 1, 2523, false, HistoryStretch{3621, -20}},
        {true, 2530, 1, 2523, false, HistoryStretch{2529, -6}},
        {true, 2524, 1, 2523, false, Stretch()},
        {true, 2523, 1, 2523, false, Stretch()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(olderPageStretch(c.connected, c.oldest, c.first, c.heldBelow, c.pending), c.stretch)
            << c.oldest << " " << c.first << " " << c.heldBelow;
    EXPECT_EQ(olderPageStretch(true, 3622, 1, 2523, false, 1000), Stretch(HistoryStretch{3621, -1000}));
    EXPECT_EQ(olderPageStretch(true, 3622, 1, 2900, false, 1000), Stretch(HistoryStretch{3621, -721}));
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
