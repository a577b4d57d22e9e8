/*
 * Brings one picture from the local cache or the store and decodes it when it is first asked for.
 * loadLocal asks the cache, whose answer comes to localLoaded; a miss there goes on to start,
 * which downloads into memory. Both ways end in arrived, which marks the loader done and sends the
 * signals. The bytes are kept beside the pixmap, so pixmap can decode them later.
 */
#include "xmpp/cloud/cloudimagefileloader.h"

#include "xmpp/cloud/cloudfilemanager.h"

#include "core/logs.h"
#include "images/picture_budget.h"
#include "storage/cloudimagecache.h"

#include <QBuffer>
#include <QImageReader>

namespace {

constexpr int kImageTimeoutSeconds = 43200;
constexpr int kImageRetries = 3;

}  // namespace

QImage decodeCappedImage(const QByteArray &bytes, QByteArray *format)
{
    if (bytes.isEmpty() || bytes.size() > kMostCloudImageBytes || !pictureChunksFit(bytes))
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = decodedPictureSize(bytes, reader.size());
    // The product is taken in 64 bits, since 50000 by 50000 would overflow an int. A picture of
    // 8000 by 8000 is exactly at the cap of 64,000,000 pixels and still passes.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMostCloudImagePixels)
        return QImage();
    QByteArray found = reader.format();
    QImage image = reader.read();
    if (found.isEmpty())
        found = reader.format();
    if (!image.isNull() && format)
        *format = found;
    return image;
}

CloudImageFileLoader::CloudImageFileLoader(const QString &id, const QString &key, qint32 size, bool secure,
                                           const QString &encryptHead)
    : m_key{id, key}, m_size(size), m_secure(secure), m_encryptHead(encryptHead)
{
}

CloudImageFileLoader::~CloudImageFileLoader() = default;

bool CloudImageFileLoader::loadLocal()
{
    if (m_localAsked || m_done)
        return false;
    m_localAsked = true;
    const TaskId task = Local::startCloudImageLoad(m_key, this);
    LOG_INFO(QStringLiteral("image load local (%1) state: %2").arg(m_key.first).arg(task ? 1 : 0));
    if (!task) {
        LOG_INFO(QStringLiteral("image load local (%1) not found").arg(m_key.first));
        return false;
    }
    return true;
}

void CloudImageFileLoader::localLoaded(const StoredImage &image, const QByteArray &format, const QPixmap &pixmap)
{
    LOG_INFO(QStringLiteral("file(%1, %2) loaded in local succ(type %3, data %4, image %5).")
                 .arg(m_key.first, m_key.second)
                 .arg(image.kind)
                 .arg(image.bytes.size())
                 .arg(pixmap.isNull() ? 0 : 1));
    if (image.kind == unknownFileKind) {
        start();
        return;
    }
    m_imageData = image.bytes;
    // A pixmap that comes decoded spares pixmap() the work; with a null one the bytes wait for the
    // first call.
    if (!pixmap.isNull()) {
        m_pixmap = pixmap;
        m_format = format;
        m_decoded = true;
    }
    arrived();
}

void CloudImageFileLoader::start()
{
    // m_done stays false after a failure, so it does not keep a later call from trying again.
    if (m_done || m_download.running())
        return;
    if (m_key.second.isEmpty()) {
        // A picture sent without its thumbnail names no file for it.
        LOG_INFO(QStringLiteral("image %1 names no file to fetch").arg(m_key.first));
        emit failed();
        return;
    }
    bool headReads = true;
    CloudDownloadRequest request;
    request.key = m_key;
    request.intoMemory = true;
    request.timeoutSeconds = kImageTimeoutSeconds;
    request.retries = kImageRetries;
    request.secure = secureStateOfHead(m_secure, m_encryptHead, m_size, &headReads);
    // m_size is the plain size, so it can be held against the arriving bytes only when they are
    // not encrypted; for a secure file it goes into the secure state instead. A size of 0 or less
    // becomes 0.
    if (!m_secure) {
        request.expectedSize = m_size > 0 ? m_size : 0;
        // Avatars and covers come without a size; no picture past the cap
        // is decoded, so none is taken in.
        request.mostBytes = kMostCloudImageBytes;
    }
    if (!headReads) {
        LOG_WARNING(QStringLiteral("image %1: the encryption head does not read").arg(m_key.first));
        emit failed();
        return;
    }
    m_download.start(request, nullptr, [this](const CloudTransferOutcome &outcome) { onDownloaded(outcome); });
}

void CloudImageFileLoader::onDownloaded(const CloudTransferOutcome &outcome)
{
    if (outcome.result != CloudFileSucceeded) {
        emit failed();
        return;
    }
    m_imageData = outcome.data;
    // Only a successful download gets here, so a failed one leaves nothing in the cache.
    Local::writeCloudImage(m_key, StoredImage{0, m_imageData});
    arrived();
}

void CloudImageFileLoader::arrived()
{
    // Set before the signals, so that their slots already find done() true and the bytes in place.
    m_done = true;
    emit loaded();
    emit CloudFileManager::instance()->imageLoaded();
}

QPixmap CloudImageFileLoader::pixmap()
{
    if (!m_decoded && !m_imageData.isEmpty()) {
        // Set before the decode, so bytes that do not decode are tried once and the pixmap stays
        // null afterwards. A call before any bytes have arrived does not use up that one try.
        m_decoded = true;
        QByteArray format;
        const QImage image = decodeCappedImage(m_imageData, &format);
        if (!image.isNull()) {
            m_pixmap = QPixmap::fromImage(image, Qt::ColorOnly);
            m_format = format;
        }
    }
    return m_pixmap;
}
