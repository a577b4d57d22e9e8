#pragma once

#include "gui/text/rich_text.h"

#include <gtest/gtest.h>

// Whether two texts are laid out alike: the same characters in the same
// blocks and words of the same advances, so the same lines at any width;
// and the same size, and height at `width`.
testing::AssertionResult sameLayout(const RichText &a, const RichText &b, int width);
