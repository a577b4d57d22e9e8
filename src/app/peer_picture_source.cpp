#include "app/peer_picture_source.h"

#include "app/media_records.h"
#include "gui/image.h"
#include "xmpp/model/peerpictures.h"

#include <memory>

namespace App {

namespace {

// The shared images of the cache are looked up at each use: releasing
// the media deletes them, while peers may still hold their handle.
class SharedPicture : public Xmpp::PeerImage {
public:
    // An empty path is the blank image.
    explicit SharedPicture(const QString& path) : path_(path) {}

    bool loaded() const override { return image()->isLoaded(); }
    void load() override { image()->requestLoad(false, false); }
    QPixmap circled(int width, int height) const override { return image()->pixCircled(width, height); }
    QPixmap rounded(int width, int height) const override { return image()->pixRounded(width, height); }

private:
    Image* image() const { return path_.isEmpty() ? blankImage() : imageFromFile(path_, "PNG"); }

    QString path_;
};

class OwnPicture : public Xmpp::PeerImage {
public:
    explicit OwnPicture(Image* image) : image_(image) {}

    bool loaded() const override { return image_->isLoaded(); }
    void load() override { image_->requestLoad(false, false); }
    QPixmap circled(int width, int height) const override { return image_->pixCircled(width, height); }
    QPixmap rounded(int width, int height) const override { return image_->pixRounded(width, height); }

private:
    std::unique_ptr<Image> image_;
};

class ImageCacheSource : public Xmpp::PeerImageSource {
public:
    Xmpp::PeerImagePtr blank() override {
        if (!blank_) {
            blank_ = Xmpp::PeerImagePtr(new SharedPicture(QString()));
        }
        return blank_;
    }
    Xmpp::PeerImagePtr resource(const QString& path) override {
        return Xmpp::PeerImagePtr(new SharedPicture(path));
    }
    // Avatars are plain files of the store, never of a secure chat; their
    // size is not known before they arrive.
    Xmpp::PeerImagePtr cloud(const QString& id, const QString& key) override {
        return Xmpp::PeerImagePtr(new OwnPicture(cloudImage(id, key, 0, false, QString(), 0, 0)));
    }
    Xmpp::PeerImagePtr fromPixmap(const QPixmap& pixmap, const QByteArray& format) override {
        return Xmpp::PeerImagePtr(new OwnPicture(imageFromPixmap(pixmap, format)));
    }

private:
    Xmpp::PeerImagePtr blank_;
};

}  // namespace

Xmpp::PeerImageSource& peerPictureSource() {
    static ImageCacheSource source;
    return source;
}

}  // namespace App
