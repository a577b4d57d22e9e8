/*
 * Serves bytes given in advance in place of a cloud image, and holds them back until a local load
 * succeeds or the test calls finish().
 */
#pragma once

#include "gui/cloud_image_loader.h"

// A loader that serves fixture bytes: found locally, or after the test
// "finishes the download".
class FakeCloudLoader : public CloudImageLoader {
public:
    explicit FakeCloudLoader(QByteArray bytes, bool local) : bytes_(std::move(bytes)), local_(local) {}

    bool done() const override { return done_; }
    QByteArray imageData() const override { return done_ ? bytes_ : QByteArray(); }
    bool loadLocal() override {
        ++localCalls;
        // Once set, the flag stays set, so a local miss after finish() does not undo the download.
        done_ = done_ || local_;
        return local_;
    }
    // Only counted; nothing arrives until finish().
    void start() override { ++starts; }
    QPixmap pixmap() override {
        QPixmap p;
        p.loadFromData(imageData());
        return p;
    }
    QByteArray imageFormat() const override { return done_ ? QByteArray("PNG") : QByteArray(); }

    void finish() { done_ = true; }

    int localCalls = 0, starts = 0;

private:
    QByteArray bytes_;
    bool local_;
    bool done_ = false;
};
