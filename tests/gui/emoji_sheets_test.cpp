// The emoji sheets drawn at build time: each loads, has the table's layout
// at its cell size, and draws every entry's cell.
#include "gui/gui_media.h"
#include "gui/text/emoji.h"
#include "resources/art_resources.h"
#include "style/style_screen.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Pixels at least half opaque in a cell of the sheet.
int coveredPixels(const QImage &sheet, int column, int row, int size) {
    int covered = 0;
    for (int y = row * size; y < (row + 1) * size; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(sheet.constScanLine(y));
        for (int x = column * size; x < (column + 1) * size; ++x) {
            covered += qAlpha(line[x]) >= 128;
        }
    }
    return covered;
}

class EmojiSheetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initEmojiSheetResources();
        setInterfaceScale(1);
        retinaFlag = false;
        buildEmojiTable();
    }
};

TEST_F(EmojiSheetTest, EverySheetHasTheLayoutAndDrawsEveryCell) {
    for (int index = 0; index < EmojiScaleCount; ++index) {
        const int size = emojiSizes[index];
        SCOPED_TRACE(emojiSheetNames[index]);
        const QImage sheet = QImage(QString::fromLatin1(emojiSheetNames[index])).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(sheet.isNull()) << "the sheet or the WebP reader is missing";
        EXPECT_EQ(sheet.size(), QSize(EmojiSheetColumns * size, EmojiSheetRows * size));
        EXPECT_GE(sheet.width(), 720);
        EXPECT_GE(sheet.height(), 738);
        EXPECT_LE(sheet.width(), 1800);
        EXPECT_LE(sheet.height(), 1845);
        int drawn = 0;
        for (int i = 0; i < EmojiCount; ++i) {
            const EmojiEntry &e = emojiTable()[i];
            // The smallest pictures (the small squares) cover about 5 %.
            if (coveredPixels(sheet, e.x, e.y, size) * 100 >= 3 * size * size) {
                ++drawn;
            } else {
                ADD_FAILURE() << "entry " << i << " at " << e.x << ", " << e.y << " is blank";
            }
        }
        EXPECT_EQ(drawn, EmojiCount);
        for (int column = EmojiCount % EmojiSheetColumns; column < EmojiSheetColumns; ++column) {
            EXPECT_EQ(coveredPixels(sheet, column, EmojiSheetRows - 1, size), 0) << "cell past the last " << column;
        }
    }
}

TEST_F(EmojiSheetTest, TheSlotsTakeTheSheetsOfTheScaleAndAPreviewIsWritten) {
    // The application's media set-up fills these at start; here the test does.
    guiMedia().emoji = QPixmap(emojiSheetName);
    guiMedia().emojiLarge = QPixmap(QString::fromLatin1(emojiSheetNames[emojiScaleIndex + 1]));
    EXPECT_EQ(guiMedia().emoji.width(), EmojiSheetColumns * emojiSize);
    EXPECT_EQ(guiMedia().emojiLarge.width(), EmojiSheetColumns * emojiSizes[emojiScaleIndex + 1]);

    // The 100 % sheet on white, for a person to look at.
    QImage preview(guiMedia().emoji.size(), QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
        QPainter p(&preview);
        p.drawPixmap(0, 0, guiMedia().emoji);
    }
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR", QDir::tempPath());
    EXPECT_TRUE(preview.save(folder + QStringLiteral("/emoji-sheet-100.png")));
    guiMedia().emoji = QPixmap();
    guiMedia().emojiLarge = QPixmap();
}

} // namespace
