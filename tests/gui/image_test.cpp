// The image cache: the byte counter, sizes and variants, blur and rounding,
// file identity, forgetting, cloud images and pictures that must be refused.
#include "fake_cloud_loader.h"
#include "gui/gui_media.h"
#include "gui/image.h"
#include "images/picture_budget.h"
#include "gui_test_support.h"
#include "picture_fixtures.h"
#include "style_test_support.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace {

class Images : public ::testing::Test {
protected:
    void SetUp() override {
        startGuiAt(k100);
        blankImage()->pix(); // process-wide, made once
        start_ = imageCacheSize();
    }
    void TearDown() override { cloudImageLoaderFactory() = {}; }
    static QPixmap filled(int w, int h, QColor color) {
        QPixmap p(w, h);
        p.fill(color);
        return p;
    }
    qint64 start_ = 0;
    PictureFixtures fixtures_;
};

TEST_F(Images, CounterBalancesOverGettersForgetAndDestruction) {
    std::unique_ptr<Image> image(imageFromPixmap(filled(40, 20, Qt::red), "PNG"));
    EXPECT_EQ(imageCacheSize() - start_, 40 * 20 * 4);
    const QPixmap &natural = image->pix();
    EXPECT_EQ(natural.size(), QSize(40, 20));
    const QPixmap &half = image->pix(20);
    EXPECT_EQ(half.size(), QSize(20, 10)); // aspect ratio kept
    const qint64 after = imageCacheSize();
    EXPECT_EQ(&image->pix(20), &half); // cached: nothing added
    EXPECT_EQ(imageCacheSize(), after);

    // Alternating fitted sizes rebuild each time and stay balanced.
    image->pixFitted(10, 10, 12, 12);
    image->pixFitted(20, 10, 24, 12);
    image->pixFitted(10, 10, 12, 12);
    EXPECT_EQ(imageCacheSize() - after, 12 * 12 * 4);

    // Forgetting drops everything from the counter; a getter restores it.
    image->forget();
    EXPECT_TRUE(image->forgot());
    EXPECT_EQ(imageCacheSize(), start_);
    EXPECT_EQ(image->pix(40).size(), QSize(40, 20));
    EXPECT_FALSE(image->forgot());
    EXPECT_EQ(imageCacheSize() - start_, 2 * 40 * 20 * 4);
    image.reset();
    EXPECT_EQ(imageCacheSize(), start_);
}

TEST_F(Images, OneEntryPerVariantAndHighDensitySizes) {
    std::unique_ptr<Image> image(imageFromPixmap(filled(64, 64, Qt::blue), "PNG"));
    image->pix(30, 30);
    image->pixRounded(30, 30);
    image->pixCircled(30, 30);
    image->pixBlurred(30);
    EXPECT_EQ(image->cachedCount(), 4);
    // Negative heights share the aspect-ratio key of each width, never one
    // key for all widths.
    EXPECT_EQ(image->pix(10, -1).width(), 10);
    EXPECT_EQ(image->pix(20, -1).width(), 20);
    EXPECT_EQ(&image->pix(20, -5), &image->pix(20, 0));

    const QImage circled = image->pixCircled(30, 30).toImage();
    EXPECT_EQ(circled.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(circled.pixelColor(15, 15), QColor(Qt::blue));
    const QImage rounded = image->pixRounded(30, 30).toImage();
    EXPECT_LT(rounded.pixelColor(0, 0).alpha(), 128);
    EXPECT_EQ(rounded.pixelColor(15, 15), QColor(Qt::blue));
    image.reset();

    startGuiAt(kHighDensity);
    std::unique_ptr<Image> retina(imageFromPixmap(filled(200, 200, Qt::green), "PNG"));
    const QPixmap &p = retina->pix(50, 50);
    EXPECT_EQ(p.size(), QSize(100, 100));
    EXPECT_EQ(p.devicePixelRatio(), 2.);
    retina.reset();
    startGuiAt(k100);
}

TEST_F(Images, BlurRules) {
    QImage narrow(7, 100, QImage::Format_ARGB32_Premultiplied);
    narrow.fill(Qt::red);
    narrow.setPixelColor(3, 50, Qt::blue);
    EXPECT_EQ(imageBlur(narrow), narrow);

    // Opaque: blurred in place, no shrink; a lone pixel spreads.
    QImage opaque(20, 20, QImage::Format_RGB32);
    opaque.fill(Qt::black);
    opaque.setPixelColor(10, 10, Qt::white);
    const QImage blurred = imageBlur(opaque);
    EXPECT_EQ(blurred.size(), opaque.size());
    EXPECT_GT(blurred.pixelColor(12, 10).red(), 0);
    EXPECT_LT(blurred.pixelColor(10, 10).red(), 255);
    EXPECT_EQ(blurred.pixelColor(0, 0), QColor(Qt::black));

    // With alpha: shrunk by three pixels first, so the edges fade out.
    QImage alpha(20, 20, QImage::Format_ARGB32_Premultiplied);
    alpha.fill(Qt::red);
    const QImage soft = imageBlur(alpha);
    EXPECT_LT(soft.pixelColor(0, 10).alpha(), 128);
    EXPECT_EQ(soft.pixelColor(10, 10).alpha(), 255);
}

TEST_F(Images, RoundingClipsToSmallPictures) {
    QImage tiny(2, 2, QImage::Format_ARGB32_Premultiplied);
    tiny.fill(Qt::red);
    imageRound(tiny); // smaller than a corner mask: stays in its pixels
    EXPECT_EQ(tiny.size(), QSize(2, 2));
    EXPECT_LT(tiny.pixelColor(0, 0).alpha(), 255);
}

TEST_F(Images, FilesAreSharedByIdentityAndRenewedWhenRewritten) {
    const QString path = fixtures_.make(QStringLiteral("photo.png"), {QStringLiteral("-size"), QStringLiteral("30x20"),
                                                                      QStringLiteral("xc:red")});
    Image *first = imageFromFile(path);
    EXPECT_EQ(first->width(), 30);
    EXPECT_EQ(first->format(), QByteArray("png"));
    EXPECT_EQ(imageFromFile(path, "JPG"), first);
    fixtures_.make(QStringLiteral("photo.png"), {QStringLiteral("-size"), QStringLiteral("31x20"),
                                                 QStringLiteral("xc:blue")});
    {
        // Rewritten within the same second: the time moves on as it would.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    Image *second = imageFromFile(path);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->width(), 31);
    // Every kind of file the fixtures make decodes, with or without alpha.
    const std::pair<const char *, QStringList> kinds[] = {
        {"plain.jpg", {"-size", "16x12", "xc:red"}},
        {"alpha.png", {"-size", "16x12", "xc:#ff000080"}},
        {"plain.webp", {"-size", "16x12", "xc:red"}},
        {"alpha.webp", {"-size", "16x12", "xc:#ff000080", "-define", "webp:lossless=true"}},
        {"still.gif", {"-size", "16x12", "xc:red"}},
    };
    for (const auto &kind : kinds) {
        const QString file = fixtures_.make(QString::fromLatin1(kind.first), kind.second);
        Image *image = imageFromFile(file);
        EXPECT_EQ(image->width(), 16) << kind.first;
        EXPECT_EQ(image->pixRounded(8, 6).size(), QSize(8, 6)) << kind.first;
    }
    clearLocalImages();
}

TEST_F(Images, ForgetEncodesAPixmapAndRestoreRebuildsIt) {
    std::unique_ptr<Image> image(imageFromPixmap(filled(10, 10, Qt::red), "NOSUCHFORMAT"));
    image->forget();
    EXPECT_TRUE(image->forgot());
    EXPECT_EQ(image->format(), QByteArray("PNG")); // its own format failed
    image->restore();
    EXPECT_EQ(image->pix().toImage().pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(Images, CloudImagesReportTheExpectedSizeUntilLoaded) {
    const QByteArray png = PictureFixtures::read(fixtures_.make(
        QStringLiteral("cloud.png"), {QStringLiteral("-size"), QStringLiteral("24x18"), QStringLiteral("xc:red")}));
    FakeCloudLoader *loader = nullptr;
    cloudImageLoaderFactory() = [&](const QString &, const QString &, qint32, bool, const QString &) {
        return loader = new FakeCloudLoader(png, false);
    };
    std::unique_ptr<Image> image(createCloudImage(QStringLiteral("id"), QStringLiteral("key"), 0, false,
                                                  QString(), 100, 80));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(image->width(), 100);
    EXPECT_EQ(image->loadedWidth(), 0);
    EXPECT_FALSE(image->isLoaded());
    image->pix(50); // asks the loader: not local, so it downloads
    EXPECT_EQ(loader->localCalls, 1);
    EXPECT_EQ(loader->starts, 1);
    loader->finish();
    EXPECT_TRUE(image->isLoaded());
    EXPECT_EQ(image->width(), 24);
    EXPECT_EQ(image->loadedHeight(), 18);
    EXPECT_EQ(image->pix(12).size(), QSize(12, 9));
    const qint64 held = imageCacheSize() - start_;
    EXPECT_EQ(held, 24 * 18 * 4 + 12 * 9 * 4);
    image.reset(); // a destroyed cloud image subtracts its bytes
    EXPECT_EQ(imageCacheSize(), start_);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without a loader (the cloud transfer not there yet) it stays empty.
    cloudImageLoaderFactory() = {};
    std::unique_ptr<Image> orphan(createCloudImage(QString(), QString(), 0, false, QString(), 5, 5));
    EXPECT_TRUE(orphan->isLoaded());
    EXPECT_TRUE(orphan->pix(5).size().isEmpty() || orphan->pix(5).width() <= 1);
}

// Until its download succeeds a cloud picture reports the sides its sender
// stated, any int; one without a height is asked for at its natural width
// times the screen's pixel ratio. On a high-density screen that product
// stays within int, at either end, and the getters give the blank picture.
TEST_F(Images, AFailedCloudPictureStatedAtTheLargestSidesAnswersOnAHighDensityScreen) {
    startGuiAt(kHighDensity);
    cloudImageLoaderFactory() = [](const QString &, const QString &, qint32, bool, const QString &) {
        auto *loader = new FakeCloudLoader(QByteArray("not a picture"), false);
        loader->finish();
        return loader;
    };
    constexpr int kMost = std::numeric_limits<int>::max();
    for (const QSize &stated : {QSize(kMost, 0), QSize(kMost, kMost), QSize(0, kMost), QSize(-kMost - 1, 0)}) {
        SCOPED_TRACE(stated.width());
        std::unique_ptr<Image> image(createCloudImage(QStringLiteral("id"), QStringLiteral("key"), 0, false,
                                                      QString(), stated.width(), stated.height()));
        ASSERT_TRUE(image->isLoaded());
        const QSize blank = blankImage()->pix().size();
        EXPECT_EQ(image->pixFitted(40, 30, 40, 30).size(), blank);
        EXPECT_EQ(image->pixBlurred(0).size(), blank);
        EXPECT_EQ(image->pix().size(), blank);
    }
    startGuiAt(k100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A picture within the decoding budget can still ask for a huge derived
// pixmap: a thin strip from a peer scaled to a fixed width (as the reply bar
// scales a thumbnail) keeping its aspect ratio, or a frame far larger than
// any screen. Each stays within the budget or is the blank picture.
TEST_F(Images, DerivedPixmapsStayWithinThePictureBudget) {
    struct Case {
        const char *what;
        QSize source;
        std::function<const QPixmap &(const Image &)> ask;
    };
    const Case cases[] = {
        {"a tall strip to a width", {1, 30000}, [](const Image &i) -> const QPixmap & { return i.pix(36); }},
        {"a wide strip to a height", {30000, 1},
         [](const Image &i) -> const QPixmap & { return i.pix(36 * 30000, 36); }},
        {"a rounded strip", {1, 30000}, [](const Image &i) -> const QPixmap & { return i.pixRounded(36); }},
        {"a blurred strip", {1, 30000}, [](const Image &i) -> const QPixmap & { return i.pixBlurred(36); }},
        {"a huge frame", {10, 10},
         [](const Image &i) -> const QPixmap & { return i.pixFitted(10, 10, 6000, 6000); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Image> image(imageFromPixmap(filled(c.source.width(), c.source.height(), Qt::red), "PNG"));
        const QPixmap &derived = c.ask(*image);
        EXPECT_LE(qint64(derived.width()) * derived.height() * 4, kMaxPictureBytes);
        EXPECT_LE(imageCacheSize() - start_, qint64(c.source.width()) * c.source.height() * 4 + kMaxPictureBytes);
    }
    // Asking within the budget still scales as asked.
    std::unique_ptr<Image> strip(imageFromPixmap(filled(1, 300, Qt::red), "PNG"));
    EXPECT_EQ(strip->pix(36).size(), QSize(36, 10800));
}

TEST_F(Images, BadPicturesGiveTheBlankPictureAndALogLine) {
    LogCapture log;
    const QString hugePng = fixtures_.write(QStringLiteral("huge.png"), PictureFixtures::hugePngHeader());
    std::unique_ptr<LocalImage> huge(new LocalImage(hugePng));
    EXPECT_EQ(huge->width(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("above the size limit")));

    QByteArray png = PictureFixtures::read(fixtures_.make(
        QStringLiteral("ok.png"), {QStringLiteral("-size"), QStringLiteral("64x64"), QStringLiteral("plasma:")}));
    const QByteArray truncated = png.left(png.size() / 2);
    QByteArray corrupted = png;
    for (int i = 40; i < corrupted.size(); i += 7) {
        corrupted[i] = char(corrupted[i] ^ 0x5A);
    }
    for (const QByteArray &bytes : {truncated, corrupted, QByteArray("not a picture"), QByteArray()}) {
        std::unique_ptr<LocalImage> bad(LocalImage::fromBytes(bytes));
        // Every getter answers, with the blank picture's natural size at most.
        EXPECT_LE(bad->pix(10, 10).width(), 64);
        bad->pixBlurred(10);
        bad->pixFitted(4, 4, 8, 8);
        bad->forget();
    }
    std::unique_ptr<LocalImage> missing(new LocalImage(fixtures_.path(QStringLiteral("absent.png"))));
    EXPECT_EQ(missing->width(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("not readable")));
}

} // namespace
