// The display's idle time: it grows while nobody types and drops after a
// key, under a virtual X screen; without a display it cannot tell.

#include "platform/idle_time.h"
#include "xtest_key.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

bool hasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

TEST(X11IdleTime, WithoutADisplayItCannotTell)
{
    if (hasDisplay())
        GTEST_SKIP() << "runs without a display";
    Platform::X11IdleTime idle;
    EXPECT_EQ(idle.idleMs(), -1);
    EXPECT_EQ(idle.idleMs(), -1);
}

TEST(X11IdleTime, GrowsWhileIdleAndDropsAfterAKey)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs the virtual X screen";
    Platform::X11IdleTime idle;
    const qint64 first = idle.idleMs();
    ASSERT_GE(first, 0);
    QThread::msleep(1500);
    const qint64 later = idle.idleMs();
    EXPECT_GE(later, first + 1000);

    ASSERT_TRUE(pressKeyOnDisplay());
    // The busy machine may take a while to run the server; the count starts
    // again from the key in any case.
    EXPECT_LT(idle.idleMs(), 1000);
}

}  // namespace
