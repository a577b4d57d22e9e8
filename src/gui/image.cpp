/*
 * Turns pictures from files, bytes, pixmaps or downloads into pixmaps of the requested sizes and
 * counts the pixmap bytes held. A getter restores a forgotten source, gives a download the chance
 * to deliver, works out the device size, then answers from the image's own size cache or through
 * buildPixmap(). forget() drops the pixmap and keeps encoded bytes, from which restore() decodes
 * it again. Images loaded by path are shared through one cache that owns them, and the blank
 * picture that stands in for an absent source lives there too.
 */
#include "gui/image.h"

#include "core/logs.h"
#include "gui/cloud_image_loader.h"
#include "gui/gui_media.h"
#include "gui/image_reading.h"
#include "images/picture_budget.h"
#include "style/style_aliases.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QPainter>

#include <limits>
#include <vector>

namespace {

// Covers source pixmaps and size cache entries. Each acquire() needs one release() of the same
// pixmap, made before that pixmap is replaced or dropped, since the amount is computed from its
// size.
qint64 acquiredImageBytes = 0;

// Counts four bytes a pixel whatever the real depth: 100 x 50 gives 20000. The first factor is
// widened so that the product does not overflow an int.
qint64 pixmapBytes(const QPixmap &p) {
    return p.isNull() ? 0 : qint64(p.width()) * p.height() * 4;
}

void acquire(const QPixmap &p) {
    acquiredImageBytes += pixmapBytes(p);
}

void release(const QPixmap &p) {
    acquiredImageBytes -= pixmapBytes(p);
}

QMap<QString, Image *> &localImageCache() {
    static QMap<QString, Image *> cache;
    return cache;
}

QMap<quint64, QPixmap> &circleMaskCache() {
    static QMap<quint64, QPixmap> cache;
    return cache;
}

// Keys of the size cache: the width in the upper half with the variant's tag,
// the height (never negative) in the lower half.
constexpr quint32 kRoundedTag = 0x40000000, kCircledTag = 0x50000000, kBlurredTag = 0x10000000;

// A rounded 100 x 50 has 0x40000064 in the upper half and 50 in the lower. The variants stay apart
// while widths are below 0x10000000, the lowest tag bit.
quint64 sizeKey(int w, int h, quint32 tag) {
    return (quint64(quint32(w) | tag) << 32) | quint32(qMax(h, 0));
}

} // namespace

qint64 imageCacheSize() {
    return acquiredImageBytes;
}

Image::Image(const QByteArray &format) : format_(format) {}

Image::~Image() {
    dropSizeCache();
}

// The key alone decides a hit, so a caller must put into it whatever the options change. The
// reference points into the cache and lasts until the entry is replaced or dropped.
const QPixmap &Image::cached(quint64 key, int w, int h, int options) const {
    auto found = sizeCache_.constFind(key);
    if (found != sizeCache_.cend()) {
        return *found;
    }
    QPixmap p = buildPixmap(w, h, options);
    if (retinaMode) {
        p.setDevicePixelRatio(retinaFactor);
    }
    acquire(p);
    return *sizeCache_.insert(key, p);
}

namespace {

// Device sizes of a getter: the natural width when none is asked or the
// picture has no size, else the request times the pixel ratio. A cloud
// picture not read reports the width its sender stated, any int, so the
// natural width times the ratio stops at the end of the int range.
void deviceSize(const Image &image, int &w, int &h, bool naturalTimesRatio) {
    // At ratio 2 a request of 100 x 0 becomes 200 x 0. With no width asked, a picture 300 wide
    // gives 300, or 600 with naturalTimesRatio; h stays as passed.
    if (w <= 0 || !image.width() || !image.height()) {
        w = naturalTimesRatio
                ? int(qBound<qint64>(std::numeric_limits<int>::min(), qint64(image.width()) * intRetinaFactor,
                                     std::numeric_limits<int>::max()))
                : image.width();
    } else if (retinaMode) {
        w *= intRetinaFactor;
        h *= intRetinaFactor;
    }
}

} // namespace

const QPixmap &Image::pix(int w, int h) const {
    // This order matters in all the getters: a download that has finished replaces the source and
    // empties the size cache, which has to happen before the size is read and the cache searched.
    restore();
    requestLoad(false, true);
    deviceSize(*this, w, h, false);
    return cached(sizeKey(w, h, 0), w, h, PixSmooth);
}

const QPixmap &Image::pixRounded(int w, int h) const {
    restore();
    requestLoad(false, true);
    deviceSize(*this, w, h, false);
    return cached(sizeKey(w, h, kRoundedTag), w, h, PixSmooth | PixRounded);
}

const QPixmap &Image::pixCircled(int w, int h) const {
    restore();
    requestLoad(false, true);
    deviceSize(*this, w, h, false);
    return cached(sizeKey(w, h, kCircledTag), w, h, PixSmooth | PixCircled);
}

const QPixmap &Image::pixBlurred(int w) const {
    restore();
    requestLoad(false, true);
    int h = 0;
    deviceSize(*this, w, h, true);
    // The height half of the key stays 0 because a blurred picture follows its width and keeps its
    // proportions.
    return cached(quint64(quint32(w) | kBlurredTag) << 32, w, 0, PixSmooth | PixBlurred);
}

const QPixmap &Image::pixFitted(int w, int h, int outerW, int outerH) const {
    restore();
    requestLoad(false, true);
    deviceSize(*this, w, h, true);
    // Key 0 is a single slot for the latest fitted pixmap. One that does not match leaves the byte
    // counter here, before the insert below overwrites it.
    auto found = sizeCache_.find(0);
    if (found != sizeCache_.end()) {
        if (found->width() == w && (h <= 0 || found->height() == h)) {
            return *found;
        }
        release(*found);
    }
    QPixmap p = buildPixmap(w, h, PixSmooth | PixRounded, outerW, outerH);
    if (retinaMode) {
        p.setDevicePixelRatio(retinaFactor);
    }
    acquire(p);
    return *sizeCache_.insert(0, p);
}

namespace {

// Whether a derived pixmap of that size may be built. The source passed the
// decoding budget, but a strip one pixel wide scaled to a fixed width
// keeping its aspect ratio, or a frame far beyond any screen, would
// allocate gigabytes for a picture nobody can see whole.
bool derivedSizeAllowed(qint64 w, qint64 h) {
    // QSize holds ints, so a larger 64-bit side is clamped to the int limit instead of wrapping to
    // a small or negative value that might pass.
    const auto side = [](qint64 v) { return int(qBound<qint64>(0, v, std::numeric_limits<int>::max())); };
    return pictureSizeAllowed(QSize(side(w), side(h)));
}

} // namespace

QPixmap Image::buildPixmap(int w, int h, int options, int outerW, int outerH) const {
    restore();
    // Called for its effect: a finished cloud download hands over its pixmap here, before the
    // source and its size are read below.
    isLoaded();
    const QPixmap &source = sourcePixmap();
    const int sw = width(), sh = height();
    // A height of 0 or less means that it follows from the width, so it does not call for scaling
    // by itself.
    const bool scale = w > 0 && sw && sh && (w != sw || (h > 0 && h != sh));
    const bool framed = outerW > 0 && outerH > 0;
    const qint64 frameW = qint64(outerW) * intRetinaFactor, frameH = qint64(outerH) * intRetinaFactor;
    // A missing height is derived in 64 bits and rounded up: 3 x 10 scaled to width 100 gives
    // (1000 + 2) / 3 = 334. The frame is checked separately, as it can be large around a small
    // picture.
    const bool tooLarge =
        !source.isNull() &&
        ((scale && !derivedSizeAllowed(w, h > 0 ? qint64(h) : (qint64(sh) * w + sw - 1) / sw)) ||
         (framed && (frameW != w || frameH != h) && !derivedSizeAllowed(frameW, frameH)));
    if (tooLarge) {
        LOG_WARNING(QStringLiteral("picture of %1 x %2 not drawn at %3 x %4, it is above the size limit")
                        .arg(sw)
                        .arg(sh)
                        .arg(framed ? outerW : w)
                        .arg(framed ? outerH : h));
    }
    if (source.isNull() || tooLarge) {
        Image *blank = blankImage();
        // The comparison with this stops endless recursion when the blank picture itself has no
        // pixmap.
        return (blank && blank != this) ? blank->pix() : QPixmap();
    }
    QImage img = source.toImage();
    // Blurring works on the source's own pixels, so enlarging the picture afterwards enlarges the
    // blur with it.
    if (options & PixBlurred) {
        img = imageBlur(img);
    }
    if (scale) {
        const Qt::TransformationMode mode = (options & PixSmooth) ? Qt::SmoothTransformation : Qt::FastTransformation;
        img = h > 0 ? img.scaled(w, h, Qt::IgnoreAspectRatio, mode) : img.scaledToWidth(w, mode);
    }
    if (framed) {
        outerW *= intRetinaFactor;
        outerH *= intRetinaFactor;
        if (outerW != w || outerH != h) {
            img.setDevicePixelRatio(retinaFactor);
            QImage frame(outerW, outerH, QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(retinaFactor);
            {
                QPainter p(&frame);
                // A picture that leaves part of the frame uncovered gets black bars; one that
                // fills it lies on transparency, so its own alpha survives.
                if (w < outerW || h < outerH) {
                    p.fillRect(0, 0, frame.width(), frame.height(), Qt::black);
                } else {
                    p.setCompositionMode(QPainter::CompositionMode_Source);
                    p.fillRect(0, 0, frame.width(), frame.height(), Qt::transparent);
                    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                }
                // Positions are logical while the sizes are device pixels, hence the extra ratio.
                // At ratio 2, a picture 120 wide in a frame of 200 starts at 80 / 4 = 20; one 300
                // wide starts at -25 and is cropped equally on both sides.
                p.drawImage((frame.width() - img.width()) / (2 * intRetinaFactor),
                            (frame.height() - img.height()) / (2 * intRetinaFactor), img);
            }
            img = frame;
        }
    }
    // Cutting corners comes last so that it shapes the framed result and not the picture inside
    // the frame.
    if (options & PixRounded) {
        imageRound(img);
    } else if (options & PixCircled) {
        imageCircle(img);
    }
    return QPixmap::fromImage(std::move(img), Qt::ColorOnly);
}

QPixmap Image::pixmapFromSaved() const {
    QByteArray format = format_;
    QImage image = readPicture(saved_, format, QStringLiteral("saved picture bytes"));
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image), Qt::ColorOnly);
}

// Does nothing for an empty or already forgotten image. Bytes saved earlier are reused, so
// encoding is needed just once; if it fails, the source pixmap stays and only the derived sizes
// are lost.
void Image::forget() const {
    if (forgot_ || sourcePixmap().isNull()) {
        return;
    }
    dropSizeCache();
    if (saved_.isEmpty()) {
        QBuffer buffer(&saved_);
        buffer.open(QIODevice::WriteOnly);
        if (!sourcePixmap().save(&buffer, format_.isEmpty() ? nullptr : format_.constData())) {
            // A failed attempt may leave part of its output, so the bytes are cleared and the
            // position rewound before PNG is tried. format_ then changes too, because decoding the
            // saved bytes uses it.
            saved_.clear();
            buffer.seek(0);
            if (sourcePixmap().save(&buffer, "PNG")) {
                format_ = "PNG";
            } else {
                saved_.clear();
                LOG_WARNING(QStringLiteral("picture not forgotten, it cannot be encoded"));
                return;
            }
        }
    }
    // Must precede dropPixmap(), while the pixmap still has the size to subtract.
    release(sourcePixmap());
    dropPixmap();
    forgot_ = true;
}

void Image::restore() const {
    if (!forgot_) {
        return;
    }
    rebuildPixmap();
    // Counted after the rebuild, when the size is known. If the saved bytes cannot be decoded, a
    // local image adds 0 and is not tried again, since the flag is cleared regardless.
    acquire(sourcePixmap());
    forgot_ = false;
}

void Image::dropSizeCache() const {
    for (const QPixmap &p : qAsConst(sizeCache_)) {
        release(p);
    }
    sizeCache_.clear();
}

LocalImage::LocalImage(const QString &path, const QByteArray &format) : Image(format) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARNING(QStringLiteral("picture file not readable: %1").arg(path));
        return;
    }
    // Checked before readAll(), so a refused file is not loaded into memory. The image then stays
    // without a pixmap.
    if (file.size() > kMaxPictureBytes) {
        LOG_WARNING(QStringLiteral("picture file refused, it is above the size limit: %1").arg(path));
        return;
    }
    decode(file.readAll(), path);
}

LocalImage::LocalImage(const QByteArray &bytes, const QByteArray &format, const QString &what) : Image(format) {
    decode(bytes, what);
}

void LocalImage::decode(const QByteArray &bytes, const QString &what) {
    QByteArray detected = format_;
    QImage image = readPicture(bytes, detected, what);
    if (image.isNull()) {
        return;
    }
    // The members change only after a successful read. Keeping the original bytes spares forget()
    // an encoding, and the detected format goes with them.
    saved_ = bytes;
    format_ = detected;
    data_ = QPixmap::fromImage(std::move(image), Qt::ColorOnly);
    acquire(data_);
}

LocalImage *LocalImage::fromBytes(const QByteArray &bytes, const QByteArray &format) {
    return new LocalImage(bytes, format, QStringLiteral("picture bytes"));
}

// No encoded bytes are kept here, so the first forget() has to encode the pixmap.
LocalImage::LocalImage(const QPixmap &pixmap, const QByteArray &format) : Image(format), data_(pixmap) {
    acquire(data_);
}

LocalImage::~LocalImage() {
    // forget() has already taken a forgotten pixmap off the counter; releasing it again would
    // count it twice.
    if (!forgot()) {
        release(data_);
    }
}

int LocalImage::width() const {
    restore();
    return data_.width();
}

int LocalImage::height() const {
    restore();
    return data_.height();
}

// Reads the pixmap as it stands, where width() would first restore a forgotten one.
int LocalImage::loadedWidth() const {
    return data_.width();
}

int LocalImage::loadedHeight() const {
    return data_.height();
}

void LocalImage::rebuildPixmap() const {
    data_ = pixmapFromSaved();
}

CloudImageLoaderFactory &cloudImageLoaderFactory() {
    static CloudImageLoaderFactory factory;
    return factory;
}

CloudImage::CloudImage(const QString &id, const QString &key, qint32 size, bool secure,
                       const QString &encryptHead, int width, int height)
    : Image("PNG"), expectedWidth_(width), expectedHeight_(height),
      loader_(cloudImageLoaderFactory() ? cloudImageLoaderFactory()(id, key, size, secure, encryptHead) : nullptr) {}

CloudImage::~CloudImage() {
    if (loader_) {
        loader_->deleteLater();
        loader_ = nullptr;
    }
    // Its bytes leave the counter with it.
    if (!forgot()) {
        release(data_);
    }
}

int CloudImage::width() const {
    // Until a pixmap has arrived, and after a failed download, the size given at construction is
    // reported.
    return loadedWidth_ > 0 ? loadedWidth_ : expectedWidth_;
}

int CloudImage::height() const {
    return loadedHeight_ > 0 ? loadedHeight_ : expectedHeight_;
}

void CloudImage::requestLoad(bool, bool) const {
    if (!loader_) {
        return;
    }
    if (!requested_) {
        // The network is the last resort: start() runs only if the loader is not done and
        // loadLocal() finds nothing. requested_ keeps later calls from starting it again.
        if (!loader_->done() && !loader_->loadLocal()) {
            loader_->start();
        }
        requested_ = true;
    }
    if (loader_) {
        isLoaded();
    }
}

// More than a query: the first call after the loader is done takes over its result, replaces the
// pixmap and gives up the loader. Later calls return true at the first test.
bool CloudImage::isLoaded() const {
    if (!loader_) {
        return true;
    }
    if (!loader_->done()) {
        return false;
    }
    // The old pixmap leaves the counter before it is overwritten, unless forget() has already
    // removed it.
    if (!forgot()) {
        release(data_);
    }
    QPixmap loaded = loader_->pixmap();
    const QByteArray bytes = loader_->imageData();
    if (!loaded.isNull() && !pictureSizeAllowed(loaded.size())) {
        LOG_WARNING(QStringLiteral("downloaded picture refused, it is above the size limit: %1x%2").arg(expectedWidth_).arg(expectedHeight_));
        loaded = QPixmap();
    }
    data_ = loaded;
    format_ = loader_->imageFormat();
    // Without a pixmap the bytes are discarded too, otherwise a picture refused for its size could
    // come back through restore().
    saved_ = data_.isNull() ? QByteArray() : bytes;
    loadedWidth_ = data_.width();
    loadedHeight_ = data_.height();
    acquire(data_);
    // Sizes built before now show the previous pixmap or the blank picture, so they must be made
    // again.
    dropSizeCache();
    loader_->deleteLater();
    // A null loader marks the download as finished, also after a failure, so this image makes no
    // second attempt.
    loader_ = nullptr;
    requested_ = false;
    forgot_ = false;
    return true;
}

Image *imageFromFile(const QString &path, const QByteArray &format) {
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    // Size and modification time are part of the key, so a changed file gets a new image. The
    // older one stays cached, and pointers to it remain valid until clearLocalImages().
    const QString key = QStringLiteral("//:%1//:%2//:")
                            .arg(info.size())
                            .arg(modified.isValid() ? modified.toSecsSinceEpoch() : 0) +
                        path;
    auto &cache = localImageCache();
    auto found = cache.constFind(key);
    if (found != cache.cend()) {
        return *found;
    }
    Image *image = new LocalImage(path, format);
    // An unreadable file is cached as well, as an image without a pixmap, and is not opened again
    // under the same key.
    cache.insert(key, image);
    return image;
}

namespace {

QMutex blankLock;
// Belongs to the local image cache; cleared with it, made again on demand.
Image *blank = nullptr;

} // namespace

Image *blankImage() {
    QMutexLocker locker(&blankLock);
    if (!blank) {
        blank = imageFromFile(QStringLiteral(":/gui/art/blank.gif"), "GIF");
    }
    return blank;
}

// Belongs to the caller: unlike images loaded by path, it enters no cache and clearLocalImages()
// does not delete it.
Image *imageFromPixmap(const QPixmap &pixmap, const QByteArray &format) {
    return new LocalImage(pixmap, format);
}

Image *createCloudImage(const QString &id, const QString &key, qint32 size, bool secure,
                        const QString &encryptHead, int width, int height) {
    return new CloudImage(id, key, size, secure, encryptHead, width, height);
}

void clearLocalImages() {
    {
        QMutexLocker locker(&blankLock);
        // Reset before the images are deleted, so that blankImage() loads a new one instead of
        // returning a dangling pointer. Other pointers obtained from imageFromFile() end here as
        // well.
        blank = nullptr;
    }
    auto &cache = localImageCache();
    for (Image *image : qAsConst(cache)) {
        delete image;
    }
    cache.clear();
}

QImage imageBlur(QImage img) {
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32_Premultiplied) {
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // The filter reads three pixels on each side of its centre, so a picture with a side of 7 or
    // less is returned without blurring.
    if (img.isNull() || img.width() <= 7 || img.height() <= 7) {
        return img;
    }
    if (img.hasAlphaChannel()) {
        QImage shrunk(img.size(), img.format());
        if (!shrunk.isNull()) {
            QImage source = img;
            source.setDevicePixelRatio(1);
            QPainter p(&shrunk);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.fillRect(0, 0, shrunk.width(), shrunk.height(), QColor(255, 255, 255, 0));
            // Leaves a clear border of 3 pixels, the reach of the filter, so that the blur fades
            // out inside the picture: 100 x 80 is drawn as 94 x 74.
            p.drawImage(QRect(3, 3, img.width() - 6, img.height() - 6), source);
            p.end();
            shrunk.setDevicePixelRatio(img.devicePixelRatio());
            img = shrunk;
        }
    }
    const int w = img.width(), h = img.height();
    // Each pixel as four 16-bit lanes of one 64-bit word: the channels travel
    // together through a tent filter of weights 1 2 3 4 3 2 1 (sum 16).
    const auto spread = [](quint32 p) -> quint64 {
        return quint64(p & 0xFF) | (quint64((p >> 8) & 0xFF) << 16) | (quint64((p >> 16) & 0xFF) << 32) |
               (quint64((p >> 24) & 0xFF) << 48);
    };
    constexpr quint64 kLanes = 0x00FF00FF00FF00FFULL;
    const auto filter = [&](auto at, int n, auto store) {
        // The window centred on pixel 0, with the pixels left of the edge repeating it: 1 + 2 + 3
        // + 4 = 10 shares for pixel 0, then 3, 2 and 1.
        quint64 sum = 10 * at(0) + 3 * at(1) + 2 * at(2) + at(3);
        // The slope is the step from one sum to the next: the four pixels ahead minus the four up
        // to the current one. A negative slope wraps in 64 bits, and adding it to the sum wraps
        // back.
        quint64 slope = 0 - 3 * at(0) + at(1) + at(2) + at(3);
        for (int x = 0; x < n; ++x) {
            // A lane holds at most 16 * 255 = 4080, so none carries into its neighbour. The shift
            // divides by 16, giving 255 again, and the mask removes bits that slid in from the
            // lane above.
            store(x, (sum >> 4) & kLanes);
            slope += at(qMax(x - 4, 0)) - 2 * at(x) + at(qMin(x + 4, n - 1));
            sum += slope;
        }
    };
    // Rows are filtered into this buffer and columns from it back into the picture, so the second
    // pass never reads pixels it has already overwritten.
    std::vector<quint64> cells(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const quint32 *line = reinterpret_cast<const quint32 *>(img.constScanLine(y));
        filter([&](int x) { return spread(line[x]); }, w,
               [&](int x, quint64 v) { cells[size_t(y) * w + x] = v; });
    }
    for (int x = 0; x < w; ++x) {
        filter([&](int y) { return cells[size_t(y) * w + x]; }, h, [&](int y, quint64 v) {
            quint32 *line = reinterpret_cast<quint32 *>(img.scanLine(y));
            line[x] = quint32(v & 0xFF) | (quint32((v >> 16) & 0xFF) << 8) | (quint32((v >> 32) & 0xFF) << 16) |
                      (quint32((v >> 48) & 0xFF) << 24);
        });
    }
    return img;
}

void imageRound(QImage &img) {
    img.setDevicePixelRatio(retinaFactor);
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto &masks = guiMedia().cornerMasks;
    // Before the masks are loaded the picture keeps square corners, though its format and pixel
    // ratio have changed.
    if (masks[0].isNull() || img.isNull()) {
        return;
    }
    const int cw = masks[0].width(), ch = masks[0].height(), w = img.width(), h = img.height();
    // The same order as the masks: top left, top right, bottom left, bottom right. For a picture
    // narrower than a mask the right-hand origins are negative.
    const QPoint origins[4] = {{0, 0}, {w - cw, 0}, {0, h - ch}, {w - cw, h - ch}};
    for (int corner = 0; corner < 4; ++corner) {
        const QImage &mask = masks[size_t(corner)];
        for (int j = 0; j < ch; ++j) {
            const int y = origins[corner].y() + j;
            // A picture smaller than a corner keeps to its own pixels.
            if (y < 0 || y >= h) {
                continue;
            }
            uchar *line = img.scanLine(y);
            for (int i = 0; i < cw; ++i) {
                const int x = origins[corner].x() + i;
                if (x < 0 || x >= w) {
                    continue;
                }
                // Adding 1 lets a shift replace a division by 255: alpha 255 becomes 256 and keeps
                // 200 as 200, alpha 127 halves it to 100, alpha 0 gives 0. All four bytes are
                // scaled because the colours are premultiplied.
                const uint a = uint(qAlpha(mask.pixel(i, j))) + 1;
                uchar *pixel = line + x * 4;
                for (int b = 0; b < 4; ++b) {
                    pixel[b] = uchar((pixel[b] * a) >> 8);
                }
            }
        }
    }
}

void imageCircle(QImage &img) {
    img.setDevicePixelRatio(retinaFactor);
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) {
        return;
    }
    QPainter p(&img);
    // Keeps the picture's pixels in proportion to the mask's alpha. Mask and picture share one
    // pixel ratio, so they match pixel for pixel.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawPixmap(0, 0, circleMask(img.width(), img.height()));
}

const QPixmap &circleMask(int width, int height) {
    const quint64 key = (quint64(quint32(width)) << 32) | quint32(height);
    auto &cache = circleMaskCache();
    auto found = cache.constFind(key);
    if (found != cache.cend()) {
        return *found;
    }
    // A side of 0 or less is raised to 1, so the mask is a real, transparent picture and not a
    // null one.
    QImage mask(qMax(width, 1), qMax(height, 1), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(0, 0, width, height);
    }
    // Set after painting, so that the ellipse above is measured in device pixels like the mask.
    mask.setDevicePixelRatio(retinaFactor);
    return *cache.insert(key, QPixmap::fromImage(mask));
}
