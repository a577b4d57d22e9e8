/*
 * Checks what App::readImage and App::readImageFile hand back for ordinary pictures, for damaged
 * data and for headers that announce huge pictures, together with the functions that measure a
 * picture and walk its chunks before decoding. Small pictures come from ImageMagick, each Pictures
 * object writing its own set into a temporary folder; several oversized ones are put together byte
 * by byte, so that a few bytes can claim hundreds of megabytes. A refusal and a failed decode both
 * give a null image, so a log capture started before the read tells them apart.
 */
#include "images/read_image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>

#include <climits>

#include "images/exif_orientation.h"
#include "images/picture_budget.h"
#include "picture_fixtures.h"
#include "support/log_capture.h"
#include "support/png_chunk.h"

using namespace PictureFixtures;

namespace {

// A 40x20 white picture with a red 12x8 block in its top-left corner.
struct Pictures {
    // The folder and its files go when this object does, so a test has to keep its Pictures in
    // scope for as long as it uses the paths.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // command is recorded here and the test runs on.
    Pictures() {
        EXPECT_TRUE(convert({"-size", "40x20", "xc:white", "-fill", "red", "-draw", "rectangle 0,0 11,7",
                             "-quality", "95", path("corner.jpg")}));
        // The png: prefix decides the content, so this is a PNG under a JPEG's name. Columns 0 to
        // 4 are half-transparent blue and columns 5 to 9 wholly transparent; the alpha test
        // samples one pixel of each kind.
        EXPECT_TRUE(convert({"-size", "10x6", "xc:none", "-fill", "rgba(0,0,255,0.5)", "-draw", "rectangle 0,0 4,5",
                             "png:" + path("alpha.jpg")}));
        EXPECT_TRUE(convert({"-size", "8x8", "xc:red", path("one.gif")}));
        EXPECT_TRUE(convert({"-size", "8x8", "xc:red", "xc:lime", "xc:blue", "-loop", "0", path("three.gif")}));
        EXPECT_TRUE(convert({"-size", "12x9", "xc:red", path("picture.webp")}));
        EXPECT_TRUE(writeFile(path("notes.txt"), "just some words, no picture\n"));
    }
};

// The bounds are loose because JPEG compression shifts colours a little, above all near edges.
bool isRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Which corner holds the red block, as "tl", "tr", "br", "bl" (or "?").
QString redCorner(const QImage& image) {
    // Samples one pixel just inside each corner: for 40 x 20 these are columns 3 and 36 and rows 3
    // and 16, so the 12 x 8 block covers one of them at most, turned or not. Red at several
    // corners joins the names, as in "tltr", which matches no expected corner.
    const int r = image.width() - 4, b = image.height() - 4;
    QString corners;
    if (isRed(image.pixel(3, 3))) corners += QStringLiteral("tl");
    if (isRed(image.pixel(r, 3))) corners += QStringLiteral("tr");
    if (isRed(image.pixel(r, b))) corners += QStringLiteral("br");
    if (isRed(image.pixel(3, b))) corners += QStringLiteral("bl");
    return corners.isEmpty() ? QStringLiteral("?") : corners;
}

}  // namespace

TEST(ReadImage, EachExifOrientationTurnsTheJpegUpright) {
    Pictures pictures;
    const QByteArray plain = readFile(pictures.path("corner.jpg"));
    ASSERT_FALSE(plain.isEmpty());
    const struct {
        int orientation;
        const char* tagName;  // as identify names it
        const char* corner;
        bool turned;  // taller than wide afterwards
    } cases[] = {
        {1, "TopLeft", "tl", false},     {2, "TopRight", "tr", false},  {3, "BottomRight", "br", false},
        {4, "BottomLeft", "bl", false},  {5, "LeftTop", "tl", true},    {6, "RightTop", "tr", true},
        {7, "RightBottom", "br", true},  {8, "LeftBottom", "bl", true},
    };
    for (const auto& c : cases) {
        for (bool bigEndian : {true, false}) {
            const QString path = pictures.dir.filePath(QStringLiteral("o%1%2.jpg").arg(c.orientation).arg(bigEndian));
            ASSERT_TRUE(writeFile(path, withOrientation(plain, c.orientation, bigEndian)));
            // A separate program confirms the tag first, so that a failure further down points at
            // the reading and not at the way the EXIF block was written.
            ASSERT_EQ(identify(path, QStringLiteral("%[orientation]")), QString::fromLatin1(c.tagName))
                << "the fixture carries its tag";
            QByteArray format;
            const QImage image = App::readImageFile(path, &format);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(format, QByteArray("jpeg"));
            EXPECT_EQ(image.width() < image.height(), c.turned) << c.orientation;
            // Orientations 5 to 8 swap the sides, 40 x 20 becoming 20 x 40, while 1 to 4 keep
            // them. Size alone cannot tell 6 from 8, hence the corner check: 6 brings the block to
            // the top right, 8 to the bottom left.
            EXPECT_EQ(image.size(), c.turned ? QSize(20, 40) : QSize(40, 20)) << c.orientation;
            EXPECT_EQ(redCorner(image), QString::fromLatin1(c.corner)) << c.orientation << " " << bigEndian;
        }
    }
}

// A grey JPEG decodes to one byte a pixel where a colour one takes four, so turning it has to cope
// with another pixel size.
TEST(ReadImage, GreyAndLargePicturesTurnToo) {
    Pictures pictures;
    ASSERT_TRUE(convert({"-size", "40x20", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 11,7",
                         "-colorspace", "Gray", pictures.path("grey.jpg")}));
    const QByteArray grey = readFile(pictures.path("grey.jpg"));
    // A camera-sized picture, turned by several threads.
    QImage large(2400, 1800, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the white has to be laid down before the block
    // is drawn.
    large.fill(Qt::white);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            large.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    QByteArray largeJpeg;
    QBuffer buffer(&largeJpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(large.save(&buffer, "JPEG", 90));
    const struct {
        int orientation;
        const char* corner;
    } cases[] = {{5, "tl"}, {6, "tr"}, {7, "br"}, {8, "bl"}};
    for (const auto& c : cases) {
        const QImage turnedGrey = App::readImage(withOrientation(grey, c.orientation, false));
        ASSERT_EQ(turnedGrey.size(), QSize(20, 40)) << c.orientation;
        // A grey picture has no red to look for, so its dark pixels are repainted red and the rest
        // white, which lets redCorner serve here too.
        const QImage asRed = turnedGrey.convertToFormat(QImage::Format_RGB32);
        QImage marked(asRed.size(), QImage::Format_RGB32);
        for (int y = 0; y < asRed.height(); ++y) {
            for (int x = 0; x < asRed.width(); ++x) {
                marked.setPixel(x, y, qGray(asRed.pixel(x, y)) < 60 ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
            }
        }
        EXPECT_EQ(redCorner(marked), QString::fromLatin1(c.corner)) << "grey " << c.orientation;

        const QImage turnedLarge = App::readImage(withOrientation(largeJpeg, c.orientation, true));
        ASSERT_EQ(turnedLarge.size(), QSize(1800, 2400)) << c.orientation;
        EXPECT_EQ(redCorner(turnedLarge), QString::fromLatin1(c.corner)) << "large " << c.orientation;
        // The far corner of the block lands where the turn puts it.
        const bool right = c.corner[1] == 'r', bottom = c.corner[0] == 'b';
        // The 60 x 40 block stands 40 wide and 60 high after a quarter turn, so a point 30 in and
        // 50 down lies inside it and one 50 in lies outside. For orientation 6 it fills columns
        // 1760 to 1799: column 1769 is red, column 1749 is not. A block that kept its old shape
        // would miss row 50.
        const int x = right ? 1800 - 1 - 30 : 30, y = bottom ? 2400 - 1 - 50 : 50;
        EXPECT_TRUE(isRed(turnedLarge.pixel(x, y))) << "large " << c.orientation;
        EXPECT_FALSE(isRed(turnedLarge.pixel(right ? 1800 - 1 - 50 : 50, y))) << "large " << c.orientation;
    }
}

// 0 and 9 are the values just outside the valid range of 1 to 8.
TEST(ReadImage, MissingDamagedOrOutOfRangeOrientationLeavesTheJpegAsDecoded) {
    Pictures pictures;
    const QByteArray plain = readFile(pictures.path("corner.jpg"));
    // Orientation 6 would give 20 x 40 if it were honoured, so the damaged case cannot pass merely
    // because its tag asks for no turn. The damage moves the directory pointer from 8 to 0x0F08,
    // which is 3848, in a TIFF part of 26 bytes.
    const QByteArray cut = withOrientation(plain, 6, true);
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"no EXIF block", plain},
        {"orientation 0", withOrientation(plain, 0, true)},
        {"orientation 9", withOrientation(plain, 9, false)},
        // The EXIF block's IFD pointer aims past its end.
        {"damaged block", QByteArray(cut).replace(QByteArray("MM\0*\0\0\0\x08", 8), QByteArray("MM\0*\0\0\x0f\x08", 8))},
    };
    for (const auto& c : cases) {
        const QImage image = App::readImage(c.data);
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.size(), QSize(40, 20)) << c.name;
        EXPECT_EQ(redCorner(image), QStringLiteral("tl")) << c.name;
    }
}

TEST(ReadImage, RealFormatWhateverTheNameAndAlphaFlattenedOnWhiteWhenAsked) {
    Pictures pictures;
    QByteArray format;
    const QImage kept = App::readImageFile(pictures.path("alpha.jpg"), &format);
    EXPECT_EQ(format, QByteArray("png"));
    ASSERT_TRUE(kept.hasAlphaChannel());
    EXPECT_EQ(qAlpha(kept.pixel(8, 2)), 0);

    // The format argument is a hint on the way in as well as the answer on the way out, so the
    // first read's answer is cleared before the second.
    format.clear();
    const QImage flat = App::readImageFile(pictures.path("alpha.jpg"), &format, true);
    EXPECT_EQ(format, QByteArray("png"));
    EXPECT_EQ(flat.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(flat.pixel(8, 2), qRgba(255, 255, 255, 255)) << "transparent becomes white";
    const QRgb half = flat.pixel(2, 2);  // half-transparent blue over white
    EXPECT_EQ(qAlpha(half), 255);
    // Half of white's 255 shows through the blue, about 128 in the red channel, while blue is 255
    // in both layers. The leeway of 3 covers rounding.
    EXPECT_NEAR(qRed(half), 128, 3);
    EXPECT_EQ(qBlue(half), 255);

    // JPEGs carry no alpha and are not flattened.
    format.clear();
    EXPECT_EQ(App::readImageFile(pictures.path("corner.jpg"), &format, true).format(),
              App::readImageFile(pictures.path("corner.jpg")).format());
}

TEST(ReadImage, AnimationIsReportedForMoreThanOneFrame) {
    Pictures pictures;
    const struct {
        const char* file;
        const char* format;
        bool animated;
        QSize size;
    } cases[] = {{"one.gif", "gif", false, {8, 8}},
                 {"three.gif", "gif", true, {8, 8}},
                 {"picture.webp", "webp", false, {12, 9}}};
    for (const auto& c : cases) {
        QByteArray format, content;
        // Starts as the opposite of the expected answer, so that a read which leaves it unwritten
        // fails the test.
        bool animated = !c.animated;
        const QImage image = App::readImageFile(pictures.path(c.file), &format, false, &animated, &content);
        ASSERT_FALSE(image.isNull()) << c.file;
        EXPECT_EQ(format, QByteArray(c.format)) << c.file;
        EXPECT_EQ(animated, c.animated) << c.file;
        EXPECT_EQ(image.size(), c.size) << c.file;
        // The caller gets the file's own bytes back along with the picture, not a re-encoded form
        // of it.
        EXPECT_EQ(content, readFile(pictures.path(c.file))) << c.file;
    }
}

TEST(ReadImage, NoPictureGivesANullImageAndTouchesNothing) {
    Pictures pictures;
    LogCapture log;
    const QByteArray text = readFile(pictures.path("notes.txt"));
    // Three different failures: no bytes at all, bytes that are no picture, and a JPEG that starts
    // properly but stops after 40 bytes.
    for (const QByteArray& data : {QByteArray(), text, readFile(pictures.path("corner.jpg")).left(40)}) {
        QByteArray format = "hint";
        bool animated = true;
        EXPECT_TRUE(App::readImage(data, &format, true, &animated).isNull());
        EXPECT_EQ(format, QByteArray("hint"));
    }
    EXPECT_FALSE(log.contains(QStringLiteral("image read real format")));

    QByteArray format = "hint", content = "untouched";
    bool animated = true;
    EXPECT_TRUE(App::readImageFile(pictures.path("missing.png"), &format, false, &animated, &content).isNull());
    // The outputs differ on failure: animated becomes false even when the file cannot be opened,
    // while format and content keep what the caller put in.
    EXPECT_FALSE(animated);
    EXPECT_EQ(format, QByteArray("hint"));
    EXPECT_EQ(content, QByteArray("untouched"));
    EXPECT_TRUE(App::readImageFile(pictures.path("notes.txt"), nullptr, false, nullptr, &content).isNull());
    EXPECT_EQ(content, QByteArray("untouched"));

    // A successful read has to log the line whose absence was checked above; without this, that
    // check would go on passing if the wording changed.
    App::readImageFile(pictures.path("one.gif"));
    EXPECT_TRUE(log.contains(QStringLiteral("image read real format gif, data %1, image fmt ")
                                 .arg(readFile(pictures.path("one.gif")).size())));
    EXPECT_TRUE(log.contains(QStringLiteral(", w 8, h 8")));
}

TEST(ReadImage, AGifWhoseScreenIsOverTheBudgetIsRefusedBeforeDecoding) {
    // 34 bytes: a 9,992 x 19,869 screen (about 790 MB of pixels) around an
    // empty first frame, which is all its reader reports.
    const QByteArray huge = QByteArray::fromHex("47494638396108279d4df00000ff0000002e5b2c007a8f05217df900040100012000");
    // The sides are little-endian words at bytes 6 to 9: 08 27 is 0x2708, or 9992, and 9d 4d is
    // 0x4d9d, or 19869.
    EXPECT_EQ(gifScreenSize(huge), QSize(9992, 19869));
    // The 1 x 1 stands for the size the reader reports from the first frame; the larger screen has
    // to win over it, or the picture would pass the budget.
    EXPECT_FALSE(pictureSizeAllowed(decodedPictureSize(huge, QSize(1, 1))));
    LogCapture log;
    EXPECT_TRUE(App::readImage(huge).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("image refused: 9992 x 19869 is over the picture budget")));
    // Hinted as a GIF, the reader decodes it whatever its signature says, so
    // its screen counts even without one.
    const QByteArray unsignedHuge = QByteArray("QQQQQQ") + huge.mid(6);
    // The same bytes give no size unhinted and the full screen when hinted, so the hint has to
    // reach the measuring as well as the decoder.
    EXPECT_FALSE(gifScreenSize(unsignedHuge).isValid());
    EXPECT_EQ(gifScreenSize(unsignedHuge, "gif"), QSize(9992, 19869));
    QByteArray hint("gif");
    const LogCapture hinted;
    EXPECT_TRUE(App::readImage(unsignedHuge, &hint).isNull());
    EXPECT_TRUE(hinted.contains(QStringLiteral("image refused: 9992 x 19869 is over the picture budget")));
    // A screen of nothing says nothing; another format has none.
    EXPECT_FALSE(gifScreenSize(QByteArray::fromHex("4749463839610000000000")).isValid());
    EXPECT_FALSE(gifScreenSize(QByteArray("\x89PNG\r\n\x1a\n0000")).isValid());
}

TEST(ReadImage, APngChunkLongerThanTheDataIsRefusedBeforeDecoding) {
    Pictures pictures;
    ASSERT_TRUE(convert({"-size", "6x4", "xc:red", "-set", "comment", "made for the chunk walk",
                         "png:" + pictures.path("commented.png")}));
    const QByteArray whole = readFile(pictures.path("commented.png"));
    const int text = whole.indexOf("tEXt");
    // indexOf gives -1 for text that is not there, and the overwriting starts four bytes before
    // the match, so the test stops here if the chunk was not written.
    ASSERT_GT(text, 4);
    QByteArray huge = whole;
    // A PNG chunk is a four-byte big-endian length, a four-byte type, the data and a four-byte
    // checksum, so the length to overwrite stands right before the type name.
    huge.replace(text - 4, 4, QByteArray("\x71\x00\x00\x00", 4));  // 1.9 GB announced
    const int end = whole.indexOf("IEND");
    ASSERT_GT(end, 4);

    // The position in end is that of the closing chunk's type name, so end - 4 is an exact
    // boundary between chunks, and a cut there fits although no closing chunk follows. Cutting at
    // end - 12 also takes the previous chunk's checksum and the last four bytes before it.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool fits;
    } cases[] = {
        {"whole", whole, true},
        {"text chunk announcing gigabytes", huge, false},
        {"cut inside its last data chunk", whole.left(end - 12), false},
        {"cut after a whole chunk", whole.left(end - 4), true},
        {"a JPEG cut short is for its decoder to judge", readFile(pictures.path("corner.jpg")).left(200), true},
        {"signature only", whole.left(8), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureChunksFit(c.bytes), c.fits) << c.name;
    }

    LogCapture log;
    // The unaltered picture reads, so the refusal below comes from the changed length alone.
    EXPECT_EQ(App::readImage(whole).size(), QSize(6, 4));
    EXPECT_TRUE(App::readImage(huge).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("image refused: a chunk runs past the end of the data")));
}

namespace {

// An ICO whose one entry says 16 x 16 and holds the PNG, as icons of 256
// pixels do.
QByteArray iconHolding(const QByteArray& png) {
    QByteArray icon = QByteArray::fromHex("000001000100" "10100000" "01002000");
    QByteArray place(8, '\0');
    qToLittleEndian<quint32>(quint32(png.size()), place.data());
    // The PNG starts at byte 22, right after the six-byte header and the single sixteen-byte
    // entry.
    qToLittleEndian<quint32>(22, place.data() + 4);
    return icon + place + png;
}

// An Apple icon whose one element is the PNG.
QByteArray appleIconHolding(const QByteArray& png) {
    QByteArray icon("icns\0\0\0\0ic10\0\0\0\0", 16);
    // Both lengths are big-endian and count their own eight-byte heads: a PNG of 100 bytes gives
    // 116 for the file and 108 for the element.
    qToBigEndian<quint32>(quint32(16 + png.size()), icon.data() + 4);
    qToBigEndian<quint32>(quint32(8 + png.size()), icon.data() + 12);
    return icon + png;
}

}  // namespace

TEST(ReadImage, APngInsideAnIconIsMeasuredAndWalkedBeforeDecoding) {
    Pictures pictures;
    // 27 million grey pixels in 27 KB: over the budget once decoded, while
    // the icon's own directory says 16 x 16 (an Apple icon says nothing).
    ASSERT_TRUE(convert({"-size", "5200x5200", "xc:black", "-depth", "8", "-type", "Grayscale",
                         "png:" + pictures.path("large.png")}));
    const QByteArray large = readFile(pictures.path("large.png"));
    ASSERT_TRUE(convert({"-size", "6x4", "xc:red", "-set", "comment", "made for the chunk walk",
                         "png:" + pictures.path("commented.png")}));
    const QByteArray small = readFile(pictures.path("commented.png"));
    QByteArray lying = small;
    const int text = small.indexOf("tEXt");
    ASSERT_GT(text, 4);
    lying.replace(text - 4, 4, QByteArray("\x71\x00\x00\x00", 4));  // 1.9 GB announced

    for (const QByteArray& icon : {iconHolding(large), appleIconHolding(large)}) {
        // The second argument plays the reader's answer, taken from the icon's directory; the
        // sides in the PNG's own header have to replace it.
        EXPECT_EQ(decodedPictureSize(icon, QSize(16, 16)), QSize(5200, 5200));
        LogCapture log;
        EXPECT_TRUE(App::readImage(icon).isNull());
        EXPECT_TRUE(log.contains(QStringLiteral("image refused: 5200 x 5200 is over the picture budget")));
    }
    for (const QByteArray& icon : {iconHolding(lying), appleIconHolding(lying)}) {
        EXPECT_FALSE(pictureChunksFit(icon));
        LogCapture log;
        EXPECT_TRUE(App::readImage(icon).isNull());
        EXPECT_TRUE(log.contains(QStringLiteral("image refused: a chunk runs past the end of the data")));
    }
    // A header announcing the largest sides there are is measured as such.
    const QByteArray widest = small.left(16) + QByteArray::fromHex("7fffffff7fffffff") + small.mid(24);
    // A PNG's width and height stand at bytes 16 to 23, after the signature and the first chunk's
    // length and type. The chunk's checksum no longer matches the new sides, so measuring must not
    // depend on it.
    EXPECT_EQ(decodedPictureSize(iconHolding(widest), QSize(16, 16)), QSize(INT_MAX, INT_MAX));
    // Two such sides multiply to about 4.6 x 10^18, far beyond an int, and at four bytes a pixel
    // the total exceeds a signed 64-bit number too. A wrapped result could look small enough to
    // allow.
    EXPECT_FALSE(pictureSizeAllowed(QSize(INT_MAX, INT_MAX)));
    EXPECT_TRUE(App::readImage(iconHolding(widest)).isNull());
    // An entry placed past the end holds nothing to walk or measure.
    QByteArray stray = iconHolding(small).left(22);
    // Bytes 18 to 21 hold the entry's offset. Adding even 16 to this one overflows a signed 32-bit
    // number, so a bounds check that adds before comparing could be fooled.
    qToLittleEndian<quint32>(0x7FFFFFF0, stray.data() + 18);
    EXPECT_TRUE(pictureChunksFit(stray));
    EXPECT_EQ(decodedPictureSize(stray, QSize(16, 16)), QSize(16, 16));
    // Icons of a proper size still read.
    for (const QByteArray& icon : {iconHolding(small), appleIconHolding(small)}) {
        // The same wrappers around a proper PNG pass, which shows that the refusals above are due
        // to the PNG inside and not to the hand-built icon.
        EXPECT_TRUE(pictureChunksFit(icon));
        EXPECT_EQ(App::readImage(icon).size(), QSize(6, 4));
    }
}

namespace {

// PNG and MNG headers both store the width and then the height as big-endian 32-bit numbers, so
// one helper serves both.
QByteArray sides(quint32 width, quint32 height) {
    QByteArray both(8, '\0');
    qToBigEndian<quint32>(width, both.data());
    qToBigEndian<quint32>(height, both.data() + 4);
    return both;
}

// An MNG of one frame holding one greyscale picture of black rows.
QByteArray mngOf(const QSize& frame, const QSize& picture) {
    QByteArray rows;
    for (int y = 0; y < picture.height(); ++y) {
        // Each row is a filter byte of zero and then one byte a pixel: 16 x 16 gives 16 rows of 17
        // bytes, 272 in all. Zeros pack very tightly, so even 36 MB of rows makes a small file.
        rows += QByteArray(1 + picture.width(), '\0');
    }
    const QByteArray packed = qCompress(rows).mid(4);  // a zlib stream after its length
    // The MHDR data is seven 32-bit numbers, 28 bytes: the frame's two sides and five more.
    const QByteArray header = sides(quint32(frame.width()), quint32(frame.height())) +
                              QByteArray::fromHex("000003e8" "00000000" "00000000" "00000000" "00000001");
    return QByteArray("\x8aMNG\r\n\x1a\n", 8) + pngChunk("MHDR", header) +
           pngChunk("IHDR", sides(quint32(picture.width()), quint32(picture.height())) +
                                QByteArray::fromHex("0800000000")) +
           pngChunk("IDAT", packed) + pngChunk("IEND", QByteArray()) + pngChunk("MEND", QByteArray());
}

}  // namespace

TEST(ReadImage, AnMngIsMeasuredByItsFrameAndItsPicturesBeforeDecoding) {
    // Its reader reports no size at all, while decoding allocates the frame
    // whole and each picture in it.
    struct Case {
        const char* name;
        QSize frame, picture;
    } cases[] = {
        {"a frame of 12,000 x 12,000 around a small picture: 576 MB", {12000, 12000}, {8, 8}},
        {"a small frame around 36 million grey pixels", {16, 16}, {6000, 6000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray mng = mngOf(c.frame, c.picture);
        // expandedTo takes the larger width and the larger height separately, which here gives
        // 12000 x 12000 from the frame in the first case and 6000 x 6000 from the picture in the
        // second.
        const QSize largest = c.frame.expandedTo(c.picture);
        EXPECT_EQ(decodedPictureSize(mng, QSize()), largest);
        LogCapture log;
        EXPECT_TRUE(App::readImage(mng).isNull());
        EXPECT_TRUE(log.contains(QStringLiteral("image refused: %1 x %2 is over the picture budget")
                                     .arg(largest.width())
                                     .arg(largest.height())));
    }
    const QByteArray small = mngOf({16, 16}, {16, 16});
    EXPECT_EQ(decodedPictureSize(small, QSize()), QSize(16, 16));
    // This one decodes, so the hand-built layout is readable and the null images above are due to
    // size.
    EXPECT_EQ(App::readImage(small).size(), QSize(16, 16));
    // A chunk announcing more than follows ends the walk.
    EXPECT_EQ(decodedPictureSize(small.left(8) + QByteArray::fromHex("ffffffff") + small.mid(12), QSize()),
              QSize(16, 16));
}

namespace {

// A 32-bit BMP whose rows run top-down, which its header says by a negative
// height, with `rows` bytes of pixels after the headers.
QByteArray topDownBmp(qint32 width, qint32 height, int rows) {
    QByteArray info(40, '\0');
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(width, info.data() + 4);
    qToLittleEndian<qint32>(height, info.data() + 8);
    qToLittleEndian<quint16>(1, info.data() + 12);
    qToLittleEndian<quint16>(32, info.data() + 14);
    QByteArray file("BM", 2);
    file += QByteArray(12, '\0');
    qToLittleEndian<quint32>(quint32(54 + rows), file.data() + 2);
    // Pixels start at 54, after the 14-byte file header and the 40-byte info header. The fields
    // left at zero include the compression, which means plain uncompressed rows.
    qToLittleEndian<quint32>(54, file.data() + 10);
    return file + info + QByteArray(rows, '\x7f');
}

}  // namespace

TEST(ReadImage, ATopDownBmpIsMeasuredByItsHeightsLength) {
    // Its reader reports the height negated, as the header holds it, yet
    // decodes the picture whole: 118 bytes decoded into 256 MB.
    const QByteArray huge = topDownBmp(8000, -8000, 64);
    // Taken as it stands, 8000 x -8000 gives a negative pixel count, which lies below any upper
    // limit, so the sign has to go before the budget is judged.
    EXPECT_EQ(decodedPictureSize(huge, QSize(8000, -8000)), QSize(8000, 8000));
    LogCapture log;
    EXPECT_TRUE(App::readImage(huge).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("image refused: 8000 x 8000 is over the picture budget")));
    // A reader's "no size" stays none; a small top-down picture still reads.
    EXPECT_FALSE(decodedPictureSize(QByteArray("BM"), QSize()).isValid());
    // Six by four pixels of four bytes make 96 bytes, and rows of 32-bit pixels need no padding,
    // so this picture has all its data.
    EXPECT_EQ(App::readImage(topDownBmp(6, -4, 6 * 4 * 4)).size(), QSize(6, 4));
}
