#include "painting/scaled.h"

#include "style/style_screen.h"

#include <gtest/gtest.h>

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
