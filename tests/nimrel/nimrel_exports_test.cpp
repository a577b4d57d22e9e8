#include <gtest/gtest.h>

#include "nimrel.h"

// The library's exports as a program linked against it sees them.
TEST(NimrelExports, TheFunctionTheVariableAndTheClass) {
    EXPECT_EQ(fnnimrel(), 42);
    EXPECT_EQ(nnimrel, 0);
    Cnimrel first;
    const Cnimrel second;
    EXPECT_EQ(&(first = second), &first);
}
