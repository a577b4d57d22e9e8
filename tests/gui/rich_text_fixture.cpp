/*
 * Loads styles and emoji once per suite, clears the shared link state around each test, and turns
 * a text into values a test can compare: a string of its blocks, an image, or the span of inked
 * columns. The image is filled with pure white and the column search counts every other colour as
 * ink, so both must keep the same background.
 */
#include "rich_text_fixture.h"

#include "gui/gui_media.h"
#include "gui/text/emoji.h"
#include "gui/text/text_style.h"
#include "resources/art_resources.h"
#include "style_test_support.h"

#include <QPainter>

void RichTextTest::SetUpTestSuite() {
    startStylesAt(k100);
    // The local static runs the initialiser once per process, even when several suites use this
    // fixture; the comma expression only supplies a value to store.
    static const bool sheets = (initEmojiSheetResources(), true);
    Q_UNUSED(sheets);
    buildEmojiTable();
    guiMedia().emoji = QPixmap(emojiSheetName);
}

void RichTextTest::SetUp() {
    hoveredTextLink().reset();
    pressedTextLink().reset();
}

void RichTextTest::TearDown() {
    // Cleared again here so that a link a test left hovered or pressed does not outlive it.
    hoveredTextLink().reset();
    pressedTextLink().reset();
}

StyleFont RichTextTest::textFont(int size) { return StyleFont(size, QStringLiteral("DejaVu Sans")); }

QString RichTextTest::describe(const RichText &text) {
    QStringList parts;
    const QString &visible = text.text();
    const TextBlocks &blocks = text.blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const ITextBlock &block = *blocks[i];
        // A block ends where the next one starts, so spaces after it count as its own: with blocks
        // at 0, 1 and 4, the middle one shows characters 1 to 3.
        const int end = i + 1 < blocks.size() ? blocks[i + 1]->from() : visible.size();
        QString kind;
        switch (block.type()) {
        case BlockNewline: kind = QStringLiteral("N"); break;
        case BlockText: kind = QStringLiteral("T"); break;
        case BlockEmoji: kind = QStringLiteral("E"); break;
        case BlockSkip: kind = QStringLiteral("S"); break;
        }
        if (block.type() != BlockNewline) {
            kind += QLatin1Char('\'') + visible.mid(block.from(), end - block.from()) + QLatin1Char('\'');
        }
        if (block.flags()) {
            kind += QStringLiteral("+%1").arg(block.flags(), 0, 16);
        }
        if (block.linkIndex()) {
            kind += QStringLiteral("#%1").arg(block.linkIndex());
        }
        parts.append(kind);
    }
    return parts.join(QLatin1Char(' '));
}

QImage RichTextTest::painted(const RichText &text, int width, Qt::Alignment align, int selectedFrom,
                             int selectedTo) {
    // An image of zero height is null and cannot be painted on, so an empty text still gets one
    // row.
    const int height = std::max(text.heightForWidth(width), 1);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    text.paint(p, 0, 0, width, align, 0, -1, quint16(selectedFrom), quint16(selectedTo));
    return image;
}

std::pair<int, int> RichTextTest::inkColumns(const QImage &image, int top, int bottom) {
    int left = -1, right = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The match is exact, so faint antialiased edges count as ink too. Ink in columns 4 to
            // 9 gives {4, 9}, both ends included.
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (left < 0 || x < left) left = x;
                if (x > right) right = x;
            }
        }
    }
    return {left, right};
}
