#include "painting/scaled.h"

#include "style/style_screen.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Scaled, FollowsTheInterfaceScaleWithHalvesGoingDown) {
    struct Case {
        int configured, screen, size, expected;
    };
    const Case cases[] = {
        {1, 1, 7, 7},      {0, 1, -5, -5},   {3, 1, 1, 1},   {2, 1, 10, 12}, {4, 1, 7, 14},
        {3, 1, 3, 4},      {2, 1, 2, 2},     {2, 1, -2, -3}, {3, 1, -3, -5}, {4, 1, -3, -6},
        {0, 2, 10, 12},    {0, 3, 6, 9},     {0, 4, 5, 10},  {2, 4, 4, 5},   {3, 1, 0, 0},
    };
    const int savedConfigured = configuredScale, savedScreen = screenScale;
    for (const Case &c : cases) {
        configuredScale = c.configured;
        screenScale = c.screen;
        EXPECT_EQ(App::scaled(c.size), c.expected)
            << c.size << " at configured " << c.configured << ", screen " << c.screen;
    }
    configuredScale = savedConfigured;
    screenScale = savedScreen;
}

// A picture's side comes from whatever a sender stated, up to the largest
// int: its scaled size stops at the ends of the range instead of wrapping
// round to a negative or tiny size (or overflowing at 200 %).
TEST(Scaled, SizesBeyondTheRangeStopAtItsEnds) {
    constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();
    struct Case {
        int scale, size, expected;
    };
    const Case cases[] = {
        {2, kMost, kMost},           {3, kMost, kMost},           {4, kMost, kMost},
        {2, kLeast, kLeast},         {3, kLeast, kLeast},         {4, kLeast, kLeast},
        {4, kMost / 2 + 1, kMost},   {4, kMost / 2, kMost - 1},   {3, 1431655765, 2147483647},
        {2, 1717986918, 2147483647}, {2, 1000000000, 1250000000}, {1, kMost, kMost},
    };
    const int savedConfigured = configuredScale;
    for (const Case &c : cases) {
        configuredScale = c.scale;
        EXPECT_EQ(App::scaled(c.size), c.expected) << c.size << " at scale " << c.scale;
    }
    configuredScale = savedConfigured;
}
