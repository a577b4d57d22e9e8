// The picture boxes offscreen: what they save or hand on is read back (the
// QR code by zbarimg, the crop and the preview by their corner colours).
#include "box_input.h"
#include "boxes/photo_crop_box.h"
#include "boxes/photo_send_preview_box.h"
#include "boxes/qr_code_box.h"
#include "gui/box_button.h"
#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Drives the picture boxes as a user would: a box is built from a text or an image, shown, stepped
// to the end of its appearance, then clicked or dragged, and what comes out is compared with what
// went in. Results arrive as a file written through an answered dialog, as a callback's argument
// or as a signal's. The fixture starts the GUI before a test body runs, since widgets can't be
// made earlier. Two helpers run the programs zbarimg and convert, found through the search path,
// so the tests that use them depend on both being installed.
class PictureBoxes : public ::testing::Test {
protected:
    void SetUp() override { startGuiAt(1); }
};

// What zbarimg reads from the picture file; empty when it reads nothing.
QString zbarRead(const QString &path) {
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    // The wait also fails at once when the program can't be started, so a missing zbarimg gives an
    // empty string, which no text in the test equals.
    if (!zbar.waitForFinished(20000)) {
        zbar.kill();
        return QString();
    }
    QString out = QString::fromUtf8(zbar.readAllStandardOutput());
    // Only one newline goes, the one zbarimg puts after the symbol; trimming would also eat white
    // space that belongs to the encoded text.
    if (out.endsWith(QLatin1Char('\n'))) {
        out.chop(1);
    }
    return out;
}

TEST_F(PictureBoxes, QrCodeSavedAsAPictureReadsBackAsItsText) {
    QTemporaryDir folder;
    // Plain ASCII, characters of two and three UTF-8 bytes, a long text and a single letter, so
    // that both encoding and symbol size vary.
    const QString texts[] = {
        QStringLiteral("https://tarno.test/profile/u1001"),
        QStringLiteral("Grüße aus Zürich — 你好, ✓"),
        QString(500, QLatin1Char('x')),
        QStringLiteral("a"),
    };
    int n = 0;
    for (const QString &text : texts) {
        QRCodeBox box(text, false);
        box.show();
        box.stepAppearance(1.);
        // A new name for each text, code0.png to code3.png: a picture left by an earlier round
        // can't pass the exists check below.
        const QString path = folder.filePath(QStringLiteral("code%1.png").arg(n++));
        QString proposed;
        // The answer is arranged before the click that asks for a file name; the name the box
        // proposed is read only after that click.
        answerFileDialog(path, &proposed);
        clickOn(box.saveButton());
        const QString name = QFileInfo(proposed).fileName();
        EXPECT_TRUE(name.startsWith(QLatin1String("qrcode_")) && name.endsWith(QLatin1String(".png"))) << name.toStdString();
        ASSERT_TRUE(QFileInfo::exists(path)) << text.left(20).toStdString();
        EXPECT_EQ(zbarRead(path), text);
    }
}

TEST_F(PictureBoxes, QrCodeBoxShowsABase64PictureAndNothingForABrokenOne) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    // The buffer writes straight into png, so the bytes are complete once save returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QRCodeBox shown(QString::fromLatin1(png.toBase64()), true);
    EXPECT_EQ(shown.savedPicture().size(), picture.size());
    // PNG loses nothing, so the red must come back exactly, and the size above shows that the
    // picture isn't scaled.
    EXPECT_EQ(shown.savedPicture().pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_FALSE(shown.saveButton()->getState() & Button::StateDisabled);

    // These fail at different stages. Forty Base64 characters give 30 bytes, while a PNG's
    // signature and header chunk take 8 + 25 = 33, so that picture ends inside its header. "AAAA"
    // is valid Base64, but its three zero bytes are no picture.
    const QString broken[] = {QStringLiteral("not base64 at all!"), QString::fromLatin1(png.toBase64().left(40)),
                              QString(), QStringLiteral("AAAA")};
    for (const QString &content : broken) {
        QRCodeBox box(content, true);
        EXPECT_TRUE(box.savedPicture().isNull()) << content.toStdString();
        EXPECT_TRUE(box.saveButton()->getState() & Button::StateDisabled);
    }
    // Text past the largest symbol gives no code either.
    QRCodeBox tooLong(QString(3000, QLatin1Char('z')), false);
    // Lowercase letters need the byte mode, in which the largest QR symbol holds 2953 bytes at
    // most, so 3000 can't fit.
    EXPECT_TRUE(tooLong.savedPicture().isNull());
}

// A picture with a colour in each corner, made by ImageMagick.
QImage cornerPicture(const QString &folder, int width, int height) {
    const QString path = folder + QStringLiteral("/corners.png");
    const QString w = QString::number(width), h = QString::number(height);
    QProcess convert;
    // Rectangle corners are inclusive, so each patch is 10 by 10. At width 900 the lime one spans
    // x 890 to 899. The bottom-right corner stays white.
    convert.start(QStringLiteral("convert"),
                  {QStringLiteral("-size"), w + "x" + h, QStringLiteral("xc:white"), QStringLiteral("-fill"),
                   QStringLiteral("red"), QStringLiteral("-draw"), QStringLiteral("rectangle 0,0 9,9"),
                   QStringLiteral("-fill"), QStringLiteral("lime"), QStringLiteral("-draw"),
                   QStringLiteral("rectangle %1,0 %2,9").arg(width - 10).arg(width - 1), QStringLiteral("-fill"),
                   QStringLiteral("blue"), QStringLiteral("-draw"),
                   QStringLiteral("rectangle 0,%1 9,%2").arg(height - 10).arg(height - 1), path});
    // A tool that is missing, slow or failing gives a null image, which the callers assert against
    // before they build a box.
    if (!convert.waitForFinished(20000) || convert.exitCode() != 0) {
        return QImage();
    }
    return QImage(path);
}

TEST_F(PictureBoxes, PreviewSendsTheSameImageAndCancelSendsNothing) {
    QTemporaryDir folder;
    const QImage picture = cornerPicture(folder.path(), 900, 500);
    ASSERT_FALSE(picture.isNull());
    for (bool send : {true, false}) {
        QList<QImage> sent;
        PhotoSendPreviewBox box(picture, [&](const QImage &image) { sent << image; });
        QSignalSpy closed(&box, &LayeredWidget::closed);
        box.show();
        box.stepAppearance(1.);
        clickOn(send ? box.sendButton() : box.cancelButton());
        EXPECT_EQ(closed.count(), 1);
        // This must stop the test on a wrong count, because sent[0] is read next. The box closes
        // once either way; only the callback tells sending from cancelling.
        ASSERT_EQ(sent.size(), send ? 1 : 0);
        if (send) {
            EXPECT_EQ(sent[0], picture);
            EXPECT_EQ(sent[0].pixel(0, 0), qRgb(255, 0, 0));
            EXPECT_EQ(sent[0].pixel(899, 0), qRgb(0, 255, 0));
            EXPECT_EQ(sent[0].pixel(0, 499), qRgb(0, 0, 255));
        }
    }
    // Nothing to send: the button does nothing.
    int calls = 0;
    PhotoSendPreviewBox empty(QImage(), [&](const QImage &) { ++calls; });
    empty.show();
    empty.stepAppearance(1.);
    clickOn(empty.sendButton());
    EXPECT_EQ(calls, 0);
}

// A strip far narrower or flatter than the box still shows before it is
// sent: fitted, its short side rounds to nothing.
TEST_F(PictureBoxes, PreviewShowsAStripItSends) {
    const QColor magenta(255, 0, 255);
    for (const QSize size : {QSize(2, 3000), QSize(6000, 2)}) {
        // The width, 2 or 6000, names the failing strip.
        SCOPED_TRACE(size.width());
        QImage strip(size, QImage::Format_RGB32);
        strip.fill(magenta);
        PhotoSendPreviewBox box(strip, {});
        box.show();
        box.stepAppearance(1.);
        const QImage shown = box.grab().toImage();
        int painted = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                // Adds 1 for an exact match only: a pixel blended with its surroundings doesn't
                // count, so at least one must be pure magenta.
                painted += shown.pixelColor(x, y) == magenta;
            }
        }
        EXPECT_GT(painted, 0);
        EXPECT_FALSE(box.sendButton()->getState() & Button::StateDisabled);
    }
}

// A drag with the left button inside the box, from one point to another.
void drag(QWidget *box, QPoint from, QPoint to) {
    Pointer::move(box, from);
    Pointer::press(box, from);
    // The halfway point makes the drag arrive as two moves with the button held rather than one
    // jump. The target may lie far outside the box, as the tests below pass offsets of 1000 and
    // 10000.
    Pointer::move(box, (from + to) / 2, Qt::LeftButton);
    Pointer::move(box, to, Qt::LeftButton);
    Pointer::release(box, to);
}

TEST_F(PictureBoxes, CropHandsOnTheChosenSquareOfTheFullPicture) {
    QTemporaryDir folder;
    const QImage picture = cornerPicture(folder.path(), 400, 200);
    ASSERT_FALSE(picture.isNull());
    struct Case {
        const char *what;
        int moveBy;          // the square dragged sideways, in shown pixels
        bool shrink;  // then its bottom-left corner dragged inwards
        QRgb topLeft, bottomLeft, topRight;
    };
    const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), lime = qRgb(0, 255, 0);
    // On the 400 by 200 picture the full square has side 200. At the left it covers x 0 to 199, so
    // its right corner is white; at the right it covers 200 to 399, so only its top right is lime.
    // Shrinking from the bottom left keeps the top-right corner in place, so the lime stays.
    const Case cases[] = {
        {"left edge", -1000, false, red, blue, white},
        {"right edge", 1000, false, white, white, lime},
        {"right edge, made smaller", 1000, true, white, white, lime},
    };
    for (const Case &c : cases) {
        PhotoCropBox box(picture, QStringLiteral("u1001_1"), true);
        QList<QImage> ready;
        QObject::connect(&box, &PhotoCropBox::ready, [&](const QImage &square) { ready << square; });
        QSignalSpy closed(&box, &LayeredWidget::closed);
        box.show();
        box.stepAppearance(1.);
        // The selection is counted from the shown picture's corner, so that corner is added to get
        // a point in the box.
        const QPoint centre = box.pictureRect().topLeft() + box.selection().center();
        drag(&box, centre, centre + QPoint(c.moveBy, 0));
        if (c.shrink) {
            // Read again here, since the first drag moved the selection.
            const QPoint corner = box.pictureRect().topLeft() + box.selection().bottomLeft();
            drag(&box, corner, corner + QPoint(40, -40));
            // Before the drag the square is as tall as the shown picture, so a smaller width
            // proves that the corner was caught.
            EXPECT_LT(box.selection().width(), box.pictureRect().height()) << c.what;
        }
        EXPECT_EQ(box.selection().width(), box.selection().height()) << c.what;
        clickOn(box.saveButton());
        EXPECT_EQ(closed.count(), 1);
        ASSERT_EQ(ready.size(), 1) << c.what;
        const QImage &square = ready[0];
        EXPECT_EQ(square.width(), square.height()) << c.what;
        const int last = square.width() - 1;
        EXPECT_EQ(square.pixel(0, 0), c.topLeft) << c.what;
        EXPECT_EQ(square.pixel(0, last), c.bottomLeft) << c.what;
        EXPECT_EQ(square.pixel(last, 0), c.topRight) << c.what;
        if (!c.shrink) {
            // The side is that of the full picture, 200, not of the scaled one on screen. The
            // shrunk square is left out because its side depends on the shown scale.
            EXPECT_EQ(square.width(), picture.height()) << c.what;
        }
    }
}

}  // namespace

namespace {

// Pictures whose shown size rounds off from their own, up to the 10 to 1
// its callers let through and past it, with the square dragged to either
// end: what is handed on is a square of the picture as tall as its shorter
// side.
TEST_F(PictureBoxes, CropOfALongPictureIsASquareOfItsShorterSide) {
    // Wide and tall shapes both occur. 1000 by 101 is just under 10 to 1 and must give a side of
    // 101; 10000 by 1 is far past it and must still give one pixel, not an empty image.
    const QSize sizes[] = {{1000, 101}, {1000, 103}, {1003, 117}, {101, 1000}, {117, 1003},
                           {3001, 301}, {10000, 1}, {1, 10000}, {1, 1}};
    for (const QSize &size : sizes) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int moveBy : {-10000, 10000}) {
            PhotoCropBox box(picture, QStringLiteral("u1001"), false);
            QList<QImage> ready;
            QObject::connect(&box, &PhotoCropBox::ready, [&](const QImage &square) { ready << square; });
            box.show();
            box.stepAppearance(1.);
            const QPoint centre = box.pictureRect().topLeft() + box.selection().center();
            // Moving along both axes lets one drag serve both shapes: the square can travel only
            // along the longer side, and the offset exceeds any room there, so it stops at an end.
            drag(&box, centre, centre + QPoint(moveBy, moveBy));
            clickOn(box.saveButton());
            ASSERT_EQ(ready.size(), 1);
            const int side = qMin(size.width(), size.height());
            EXPECT_EQ(ready[0].size(), QSize(side, side)) << size.width() << "x" << size.height() << " " << moveBy;
        }
    }
}

}  // namespace
