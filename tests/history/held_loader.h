#pragma once

#include "gui/cloud_image_loader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPixmap>

// A picture of the object store that arrives when the test says so.
class HeldLoader : public CloudImageLoader {
public:
    explicit HeldLoader(QByteArray png) : png_(std::move(png)) {}
    bool done() const override { return done_; }
    QByteArray imageData() const override { return done_ ? png_ : QByteArray(); }
    bool loadLocal() override { return false; }
    void start() override {}
    QPixmap pixmap() override {
        QPixmap pixmap;
        pixmap.loadFromData(png_, "PNG");
        return pixmap;
    }
    QByteArray imageFormat() const override { return "png"; }
    void arrive() { done_ = true; }

private:
    QByteArray png_;
    bool done_ = false;
};

// A plain picture of that size, as PNG bytes.
inline QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
