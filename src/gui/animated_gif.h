#pragma once

#include "gui/animation.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <memory>
#include <vector>

class HistoryItem;
class QImageReader;

// Plays one GIF document of the history in place; one player serves the
// whole application, so starting it on another item stops the previous one.
// Frames are decoded with Qt's reader and kept within a 100 MiB budget of
// 32-bit pixels: when a GIF needs more, a sliding window of decoded frames
// follows playback, and the reader is reopened at each wrap.
class AnimatedGif : public QObject, public Animated {
    Q_OBJECT

public:
    static constexpr qint64 kBudgetBytes = 100LL * 1024 * 1024;
    // What a held frame costs beside its pixels: its image's and pixmap's
    // headers, its end time and the allocator's share, rounded up. Frames
    // of a pixel each would otherwise fit the budget by the million.
    static constexpr qint64 kFrameOverheadBytes = 1024;

    AnimatedGif();
    ~AnimatedGif() override;

    // A file that cannot be played leaves the player stopped, with a log line.
    void start(HistoryItem *item, const QString &fileName);
    // `onItemDestroyed` skips calling back into the item.
    void stop(bool onItemDestroyed = false);

    // The shown frame for painting (0 means the frame's own width or
    // height); null when it is not decoded.
    QPixmap current(int width = 0, int height = 0);
    bool step(double ms) override;

    bool playing() const { return reader_ != nullptr; }
    // The frames' size in logical pixels of the screen.
    QSize frameSize() const;
    HistoryItem *item() const { return item_; }
    // The item that plays gave way to another item of the same message,
    // which plays on.
    void moveTo(HistoryItem *from, HistoryItem *to) {
        if (item_ && item_ == from) {
            item_ = to;
        }
    }
    int frame() const { return frame_; }
    int framesCount() const { return framesCount_; }
    int framesRead() const { return int(images_.size()); }
    // Frames decoded and held now, and their bytes.
    int framesHeld() const;
    qint64 heldBytes() const { return qint64(framesHeld()) * frameBytes(); }
    int reopenCount() const { return reopens_; }

signals:
    void updated();

private:
    bool openReader();
    bool readFrame(QImage &image, int &delay);
    // The size the open file decodes onto, invalid (with a log line) when
    // it is above the size limit.
    QSize allowedDecodedSize() const;
    qint64 frameBytes() const { return qint64(w_) * h_ * 4 + kFrameOverheadBytes; }
    // Frees the frame that will be shown last from here on.
    void freeOldestHeld(int current);
    // Whether the frame after `current` has to be read from the file first.
    bool nextNeedsReading(int current) const;

    HistoryItem *item_ = nullptr;
    QString fileName_;
    std::unique_ptr<QImageReader> reader_;
    int w_ = 0, h_ = 0;
    int frame_ = 0;
    std::vector<QPixmap> frames_;
    std::vector<QImage> images_;
    std::vector<qint64> delays_;
    int framesCount_ = 0;
    qint64 duration_ = 0;
    // How far the player's clock stayed behind the animation's, waiting for
    // frames it could not decode in time.
    double lag_ = 0.;
    int reopens_ = 0;
};

// The application's one player.
AnimatedGif &animatedGif();
