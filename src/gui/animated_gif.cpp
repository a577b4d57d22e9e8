#include "gui/animated_gif.h"

#include "core/logs.h"
#include "gui/gui_hooks.h"
#include "gui/image.h"
#include "gui/image_reading.h"
#include "style/style_aliases.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// The whole file, for the sizes its headers announce beyond the reader's
// (an MNG's pictures may lie anywhere in it); empty when it cannot be read.
QByteArray fileBytes(const QString &fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QSize AnimatedGif::frameSize() const {
    const qreal ratio = qMax<qreal>(1., frames_.empty() || frames_.front().isNull() ? 1. : frames_.front().devicePixelRatio());
    return QSize(int(w_ / ratio), int(h_ / ratio));
}

AnimatedGif &animatedGif() {
    static AnimatedGif player;
    return player;
}

AnimatedGif::AnimatedGif() = default;

AnimatedGif::~AnimatedGif() {
    stop(true);
}

bool AnimatedGif::openReader() {
    reader_ = std::make_unique<QImageReader>(fileName_);
    // By the content only: a file named .gif that is none would otherwise
    // be decoded whole by Qt's reader merely to answer canRead, screen and
    // all, before any size could be measured.
    reader_->setDecideFormatFromContent(true);
    return reader_->canRead() && reader_->supportsAnimation();
}

bool AnimatedGif::readFrame(QImage &image, int &delay) {
    if (!reader_->read(&image) || image.isNull()) {
        return false;
    }
    if (image.width() != w_ || image.height() != h_) {
        image = image.scaled(w_, h_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    delay = qMax(reader_->nextImageDelay(), 1);
    return true;
}

QSize AnimatedGif::allowedDecodedSize() const {
    // One frame above the budget is refused before anything is decoded. The
    // reader reports the first frame's size, but decodes every frame onto the
    // file's whole screen, so a few bytes of small frames can announce a
    // screen of gigabytes: that screen counts too.
    const QSize decoded = decodedPictureSize(fileBytes(fileName_), reader_->size(), reader_->format());
    if (!pictureSizeAllowed(decoded)) {
        LOG_WARNING(QStringLiteral("gif refused, %1 x %2 is above the size limit: %3")
                        .arg(decoded.width())
                        .arg(decoded.height())
                        .arg(QFileInfo(fileName_).fileName()));
        return QSize();
    }
    return decoded;
}

void AnimatedGif::start(HistoryItem *item, const QString &fileName) {
    stop(false);
    fileName_ = fileName;
    const QString name = QFileInfo(fileName).fileName();
    if (!openReader()) {
        LOG_WARNING(QStringLiteral("gif not playable (%1): %2").arg(reader_->errorString(), name));
        reader_.reset();
        return;
    }
    const QSize size = reader_->size();
    w_ = size.width();
    h_ = size.height();
    framesCount_ = reader_->imageCount();
    if (w_ <= 0 || h_ <= 0 || framesCount_ <= 0) {
        LOG_WARNING(QStringLiteral("gif without size or frames: %1").arg(name));
        stop(false);
        return;
    }
    const QSize decoded = allowedDecodedSize();
    if (!decoded.isValid()) {
        stop(false);
        return;
    }
    frames_.reserve(size_t(framesCount_));
    images_.reserve(size_t(framesCount_));
    delays_.reserve(size_t(framesCount_));
    // Each frame read ahead is decoded onto the whole screen first, which
    // costs its time on this thread whatever size the frame is kept at.
    const qint64 readBytes = qMax(qint64(decoded.width()) * decoded.height() * 4 + kFrameOverheadBytes, frameBytes());
    qint64 budget = kBudgetBytes, time = 0;
    QImage image;
    int delay = 0;
    while (budget >= 0 && int(images_.size()) < framesCount_ && readFrame(image, delay)) {
        images_.push_back(image);
        frames_.emplace_back();
        time += delay;
        delays_.push_back(time);
        budget -= readBytes;
    }
    if (images_.empty()) {
        LOG_WARNING(QStringLiteral("gif announces frames but none could be read: %1").arg(name));
        stop(false);
        return;
    }
    item_ = item;
    animationStart(this);
    recountHistoryItem(item_);
    if (mainWidgetExists()) {
        historyItemResized(item_);
    }
}

void AnimatedGif::stop(bool onItemDestroyed) {
    if (!reader_) {
        return;
    }
    reader_.reset();
    HistoryItem *former = item_;
    item_ = nullptr;
    frames_.clear();
    images_.clear();
    delays_.clear();
    framesCount_ = 0;
    duration_ = 0;
    frame_ = 0;
    w_ = h_ = 0;
    reopens_ = 0;
    lag_ = 0.;
    animationStop(this);
    if (!onItemDestroyed && former) {
        recountHistoryItem(former);
        if (mainWidgetExists()) {
            historyItemResized(former);
        }
    }
}

int AnimatedGif::framesHeld() const {
    int held = 0;
    for (const QImage &image : images_) {
        held += !image.isNull();
    }
    return held;
}

void AnimatedGif::freeOldestHeld(int current) {
    const int n = int(images_.size());
    for (int k = 1; k < n; ++k) {
        const size_t index = size_t((current + k) % n);
        if (!images_[index].isNull() || !frames_[index].isNull()) {
            images_[index] = QImage();
            frames_[index] = QPixmap();
            return;
        }
    }
}

bool AnimatedGif::nextNeedsReading(int current) const {
    const int next = current + 1;
    if (next < int(images_.size())) {
        return images_[size_t(next)].isNull();
    }
    return next < framesCount_ || images_.front().isNull();
}

QPixmap AnimatedGif::current(int width, int height) {
    if (frame_ < 0 || frame_ >= int(images_.size())) {
        return QPixmap();
    }
    const size_t f = size_t(frame_);
    if (!width) {
        width = w_;
    }
    if (!height) {
        height = h_;
    }
    if (!frames_[f].isNull() && frames_[f].width() == width && frames_[f].height() == height) {
        return frames_[f];
    }
    if (!images_[f].isNull()) {
        QImage copy = images_[f];
        if (copy.width() != width || copy.height() != height) {
            copy = copy.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        imageRound(copy);
        frames_[f] = QPixmap::fromImage(copy, Qt::ColorOnly);
        frames_[f].setDevicePixelRatio(retinaFactor);
    }
    return frames_[f];
}

bool AnimatedGif::step(double ms) {
    if (!reader_ || images_.empty()) {
        return true;
    }
    ms -= lag_;
    int c = frame_;
    QImage image;
    int delay = 0;
    bool read = false;
    while (c < int(images_.size())) {
        if (ms <= double(delays_[size_t(c)])) {
            break;
        }
        // One frame read from the file a step. A frame that takes longer to
        // decode than it lasts would otherwise leave each step more frames
        // to decode than the one before, and the window would never get
        // them all: the player's clock waits for the frame shown instead.
        if (read && nextNeedsReading(c)) {
            lag_ += ms - double(delays_[size_t(c)]);
            break;
        }
        ++c;
        if (c == int(images_.size()) && c < framesCount_) {
            read = true;
            if (readFrame(image, delay)) {
                images_.push_back(image);
                frames_.emplace_back();
                delays_.push_back(delays_[size_t(c) - 1] + delay);
                if (heldBytes() > kBudgetBytes) {
                    freeOldestHeld(c);
                }
            } else {
                framesCount_ = int(images_.size());
            }
        }
        if (c == int(images_.size())) {
            if (!duration_) {
                duration_ = delays_.empty() ? 1 : delays_.back();
            }
            c = 0;
            for (qint64 &end : delays_) {
                end += duration_;
            }
            if (images_[0].isNull()) {
                ++reopens_;
                if (!openReader()) {
                    LOG_WARNING(QStringLiteral("gif could not be reopened: %1").arg(QFileInfo(fileName_).fileName()));
                } else if (!allowedDecodedSize().isValid()) {
                    // Another file may have taken the name since it was
                    // measured at start.
                    stop(false);
                    return true;
                }
            }
        }
        if (images_[size_t(c)].isNull()) {
            read = true;
            // Read in play order, so the reader stays at frame c. A frame the
            // file no longer yields stays empty and draws nothing.
            if (readFrame(image, delay)) {
                images_[size_t(c)] = image;
                if (heldBytes() > kBudgetBytes) {
                    freeOldestHeld(c);
                }
            }
            frames_[size_t(c)] = QPixmap();
        }
    }
    if (c != frame_) {
        frame_ = c;
        if (item_ && mainWidgetExists()) {
            repaintHistoryItem(item_);
        } else {
            emit updated();
        }
    }
    return true;
}
