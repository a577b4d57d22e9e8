#pragma once

#include <QByteArray>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

// The loader a CloudImage owns: the cloud file transfer's fetch of one file,
// from the local file cache or the cloud file service. The toolkit knows it
// only through this interface; the cloud file transfer makes the loaders.
class CloudImageLoader : public QObject {
    Q_OBJECT

public:
    // The bytes are at hand (from the local cache or the download).
    virtual bool done() const = 0;
    virtual QByteArray imageData() const = 0;
    // Looks in the local file cache; true when the bytes were found there.
    virtual bool loadLocal() = 0;
    // Starts the download; nothing when already done.
    virtual void start() = 0;
    // The picture decoded from imageData (null when it does not decode), and
    // the name of its format once decoded.
    virtual QPixmap pixmap() = 0;
    virtual QByteArray imageFormat() const = 0;
};

// Makes the loader of a cloud image from the values the image was given:
// the file's id and key, its size in bytes, whether it comes from a secure
// chat and the encryption head its message carries.
using CloudImageLoaderFactory = std::function<CloudImageLoader *(
    const QString &id, const QString &key, qint32 size, bool secure, const QString &encryptHead)>;
