#pragma once

#include "core/cloud_image_loader.h"
#include "storage/cloudfilecallback.h"
#include "storage/storedimage.h"
#include "xmpp/cloud/downloadrun.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPixmap>

// The picture of one cloud file, as a cloud image shows it: from the local
// picture cache first, else downloaded (and deciphered for a secure chat),
// then kept in the cache. Its image disposes of it with deleteLater. GUI
// thread.
class CloudImageFileLoader : public CloudImageLoader, public CloudFileCallBack
{
    Q_OBJECT

public:
    // id and key name the file (record id, object name or store address);
    // size is the plain size the message gives, the encryption head the
    // file's key state as the message carries it.
    CloudImageFileLoader(const QString &id, const QString &key, qint32 size, bool secure,
                         const QString &encryptHead);
    ~CloudImageFileLoader() override;

    CloudFileKey cloudKey() const { return m_key; }

    // Asks the local cache once; true when the picture is cached, which
    // then arrives through localLoaded. Later calls return false.
    bool loadLocal() override;
    // The cache's answer: a picture, or kind unknownFileKind to fetch it.
    void localLoaded(const StoredImage &image, const QByteArray &format, const QPixmap &pixmap);
    // Downloads the picture unless it is at hand.
    void start() override;

    // Decoded from imageData on the first call and kept; null when there
    // are no bytes or they do not decode within the caps.
    QPixmap pixmap() override;
    // The format found by the decode; empty until one succeeded.
    QByteArray imageFormat() const override { return m_format; }

    // Set once the bytes are at hand, from the cache or the store.
    bool done() const override { return m_done; }
    QByteArray imageData() const override { return m_imageData; }

signals:
    void loaded();
    void failed();

private:
    void onDownloaded(const CloudTransferOutcome &outcome);
    void arrived();

    CloudFileKey m_key;
    bool m_done = false;
    QByteArray m_imageData;
    qint32 m_size;
    bool m_secure;
    QString m_encryptHead;
    bool m_localAsked = false;
    bool m_decoded = false;
    QPixmap m_pixmap;
    QByteArray m_format;
    CloudDownloadRun m_download;
};

// The decode behind pixmap: nothing larger than the caps is decoded (the
// bytes and the picture's pixel count are checked before any decoding).
constexpr qint64 kMostCloudImageBytes = 64 * 1024 * 1024;
constexpr qint64 kMostCloudImagePixels = 64 * 1000 * 1000;
QImage decodeCappedImage(const QByteArray &bytes, QByteArray *format);
