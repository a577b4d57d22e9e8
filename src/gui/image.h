#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QString>

class CloudImageLoader;

// A picture of the interface: one full-size source pixmap plus a cache of
// derived pixmaps, one per requested size and variant, built once and reused
// on every paint. The getters return references into that cache, valid until
// it changes. GUI thread only.
class Image {
public:
    enum PixOption { PixSmooth = 1, PixBlurred = 2, PixRounded = 4, PixCircled = 8 };

    explicit Image(const QByteArray &format);
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int loadedWidth() const = 0;
    virtual int loadedHeight() const = 0;
    virtual bool isLoaded() const { return true; }
    virtual void requestLoad(bool, bool) const {}
    virtual ~Image();

    // w and h in logical pixels; h ≤ 0 keeps the aspect ratio, w ≤ 0 (or no
    // size) takes the natural width.
    const QPixmap &pix(int w = 0, int h = 0) const;
    const QPixmap &pixRounded(int w = 0, int h = 0) const;
    const QPixmap &pixCircled(int w = 0, int h = 0) const;
    const QPixmap &pixBlurred(int w = 0) const;
    // A rounded w × h picture centred in an outerW × outerH frame; only the
    // last requested size is kept.
    const QPixmap &pixFitted(int w, int h, int outerW, int outerH) const;
    // w and h in device pixels, the frame in logical pixels; not cached.
    QPixmap buildPixmap(int w, int h, int options, int outerW = -1, int outerH = -1) const;

    // Releases the source pixmap, keeping it encoded in `saved`; restore
    // decodes it again (every getter restores first).
    void forget() const;
    void restore() const;
    void dropSizeCache() const;

    bool forgot() const { return forgot_; }
    QByteArray format() const { return format_; }
    int cachedCount() const { return sizeCache_.size(); }

protected:
    virtual const QPixmap &sourcePixmap() const = 0;
    virtual void dropPixmap() const = 0;
    virtual void rebuildPixmap() const = 0;
    QPixmap pixmapFromSaved() const;

    mutable QByteArray saved_;
    mutable QByteArray format_;
    mutable bool forgot_ = false;

private:
    const QPixmap &cached(quint64 key, int w, int h, int options) const;

    mutable QMap<quint64, QPixmap> sizeCache_;
};

// A picture decoded at construction from a file, bytes or a pixmap.
class LocalImage : public Image {
public:
    LocalImage(const QString &path, const QByteArray &format = QByteArray());
    LocalImage(const QPixmap &pixmap, const QByteArray &format);
    // Bytes from outside; measured before decoding like a file.
    static LocalImage *fromBytes(const QByteArray &bytes, const QByteArray &format = QByteArray());
    ~LocalImage() override;

    int width() const override;
    int height() const override;
    int loadedWidth() const override;
    int loadedHeight() const override;

protected:
    const QPixmap &sourcePixmap() const override { return data_; }
    // Frees the pixmap: it is rebuilt from `saved` on the next use, so the
    // byte counter stays true.
    void dropPixmap() const override { data_ = QPixmap(); }
    void rebuildPixmap() const override;

private:
    LocalImage(const QByteArray &bytes, const QByteArray &format, const QString &what);
    // Keeps the bytes and the decoded picture, or nothing when they do not
    // decode.
    void decode(const QByteArray &bytes, const QString &what);

    mutable QPixmap data_;
};

// A picture the cloud file transfer fetches later; reports the size it was
// given until the download is applied, then behaves like a local image.
class CloudImage : public Image {
public:
    CloudImage(const QString &id, const QString &key, qint32 size, bool secure, const QString &encryptHead,
               int width, int height);
    ~CloudImage() override;

    int width() const override;
    int height() const override;
    int loadedWidth() const override { return loadedWidth_; }
    int loadedHeight() const override { return loadedHeight_; }
    bool isLoaded() const override;
    void requestLoad(bool, bool) const override;

protected:
    const QPixmap &sourcePixmap() const override { return data_; }
    void dropPixmap() const override { data_ = QPixmap(); }
    void rebuildPixmap() const override { data_ = pixmapFromSaved(); }

private:
    mutable QPixmap data_;
    mutable int loadedWidth_ = 0, loadedHeight_ = 0;
    int expectedWidth_, expectedHeight_;
    mutable bool requested_ = false;
    mutable CloudImageLoader *loader_;
};

// Images shared by file identity (size, modification time, path); they
// belong to the cache until clearLocalImages.
Image *imageFromFile(const QString &path, const QByteArray &format = QByteArray());
// The placeholder picture of images without a pixmap (made again after
// clearLocalImages).
Image *blankImage();
// Not cached: the caller owns them.
Image *imageFromPixmap(const QPixmap &pixmap, const QByteArray &format);
Image *createCloudImage(const QString &id, const QString &key, qint32 size, bool secure,
                        const QString &encryptHead, int width, int height);
void clearLocalImages();

// Bytes held by image pixmaps (width × height × 4 each).
qint64 imageCacheSize();

QImage imageBlur(QImage image);
void imageRound(QImage &image);
void imageCircle(QImage &image);
const QPixmap &circleMask(int width, int height);
