#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QSslCertificate>
#include <QString>

namespace cloudFile {

// The object-store options of the command-line probes: --store chunk or
// bucket, --chunk-store HOST:PORT, --bucket-url URL, --bucket-base URL and
// --bucket-name NAME (tools/server prints their values for its stores).
class StoreOptions
{
public:
    StoreOptions();
    void addTo(QCommandLineParser &parser) const;
    // Puts the parsed store into the settings, trusting the certificates;
    // the reason in one line when the options do not name a usable store.
    QString apply(const QCommandLineParser &parser, const QList<QSslCertificate> &trusted) const;

private:
    QCommandLineOption m_store;
    QCommandLineOption m_chunkStore;
    QCommandLineOption m_bucketUrl;
    QCommandLineOption m_bucketBase;
    QCommandLineOption m_bucketName;
};

}  // namespace cloudFile
