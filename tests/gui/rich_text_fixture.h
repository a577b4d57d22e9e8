#pragma once

#include "gui/text/rich_text.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

// Styles at 100 % and the fonts the text tests measure with.
class RichTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // DejaVu Sans at 13 px, the size the tilde check looks for.
public:
    static StyleFont textFont(int size = 13);

protected:
    // "kind'text'" per block (T text, N newline, E emoji, S skip), with
    // "+flags" in hex and "#link index" when set, space-separated.
    static QString describe(const RichText &text);
    // The text painted black on white, `width` wide and as high as it needs.
    static QImage painted(const RichText &text, int width, Qt::Alignment align = Qt::AlignLeft,
                          int selectedFrom = 0, int selectedTo = 0);
    // The leftmost and rightmost columns holding a non-white pixel in rows
    // [top, bottom), or {-1, -1}.
    static std::pair<int, int> inkColumns(const QImage &image, int top, int bottom);
};
