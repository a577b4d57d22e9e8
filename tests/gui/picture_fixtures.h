#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Pictures made at test time with ImageMagick's convert, and hand-written
// headers that announce sizes no decoder should allocate.
class PictureFixtures {
public:
    PictureFixtures();

    // Runs convert with `args` writing `name` in the scratch folder; returns
    // the path (empty when convert failed, which fails the calling test).
    QString make(const QString &name, const QStringList &args);
    QString write(const QString &name, const QByteArray &bytes);
    QString path(const QString &name) const { return dir_.filePath(name); }

    // A GIF of `frames` frames of size w × h in alternating colours.
    QString gif(const QString &name, int w, int h, int frames, int delayCentiseconds);

    static QByteArray read(const QString &path);
    // A GIF whose screen and only image announce 65,535 × 65,535.
    static QByteArray hugeGifHeader();
    // A GIF of `frames` frames of one pixel each, 20 ms apiece, on a screen
    // of w × h: a few bytes a frame, too many frames to make with convert.
    static QByteArray pixelFramesGif(int w, int h, int frames);
    // A PNG whose header declares 60,000 × 60,000 RGBA.
    static QByteArray hugePngHeader();

private:
    QTemporaryDir dir_;
};
