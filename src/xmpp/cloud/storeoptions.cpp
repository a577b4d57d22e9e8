/*
 * Defines the store options once, registers them with a parser and turns the parsed values into
 * the shared settings that storeSettings() returns. addTo has to run before the parser parses, and
 * apply after it.
 */
#include "xmpp/cloud/storeoptions.h"

#include "xmpp/cloud/cloudstoresettings.h"

namespace cloudFile {

StoreOptions::StoreOptions()
    : m_store(QStringLiteral("store"), QStringLiteral("The object store: chunk or bucket."), QStringLiteral("KIND"),
              QStringLiteral("chunk")),
      m_chunkStore(QStringLiteral("chunk-store"), QStringLiteral("The chunk store's HOST:PORT."),
                   QStringLiteral("ADDRESS")),
      m_bucketUrl(QStringLiteral("bucket-url"), QStringLiteral("The bucket store's upload address."),
                  QStringLiteral("URL")),
      m_bucketBase(QStringLiteral("bucket-base"), QStringLiteral("The bucket's read-back base."), QStringLiteral("URL")),
      m_bucketName(QStringLiteral("bucket-name"), QStringLiteral("The bucket's name."), QStringLiteral("NAME"),
                   QStringLiteral("tarnovelix"))
{
}

void StoreOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({m_store, m_chunkStore, m_bucketUrl, m_bucketBase, m_bucketName});
}

QString StoreOptions::apply(const QCommandLineParser &parser, const QList<QSslCertificate> &trusted) const
{
    CloudStoreSettings &settings = storeSettings();
    // Without --store the option's default answers, so the chunk branch is taken and --chunk-store
    // becomes required.
    if (parser.value(m_store) == QLatin1String("bucket")) {
        settings.kind = StoreKind::Bucket;
        // isSet is enough here, as neither address has a default: an option left out is told apart
        // from one given.
        if (!parser.isSet(m_bucketUrl) || !parser.isSet(m_bucketBase))
            return QStringLiteral("the bucket store needs --bucket-url and --bucket-base");
    } else if (parser.value(m_store) == QLatin1String("chunk")) {
        settings.kind = StoreKind::Chunk;
        if (!parser.isSet(m_chunkStore))
            return QStringLiteral("the chunk store needs --chunk-store");
    } else {
        return QStringLiteral("--store is chunk or bucket");
    }
    // All values are copied whichever kind was chosen. Options of the other store that were not
    // given come out as empty strings, except the bucket name, which has a default.
    settings.bucketUploadUrl = parser.value(m_bucketUrl);
    settings.bucketDownloadBase = parser.value(m_bucketBase);
    settings.bucketName = parser.value(m_bucketName);
    settings.chunkStoreAddress = parser.value(m_chunkStore);
    settings.caCertificates = trusted;
    // An empty string tells the caller that the options were taken.
    return QString();
}

}  // namespace cloudFile
