#include "app/deployment_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "core/logs.h"
#include "xmpp/cloud/cloudstoresettings.h"
#include "xmpp/e2e/datablockcipher.h"
#include "xmpp/net/velknetwork.h"
#include "xmpp/session/deploymentsettings.h"

namespace App {
namespace {

// A file larger than this is no deployment file.
const int kMaxFileBytes = 64 * 1024;

// "host" or "host:port", the host a name, an IPv4 address or a bracketed
// IPv6 one; nothing else (no scheme, user, path or query).
bool isHostAndPort(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        "^(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*"
        "|\\[[0-9A-Fa-f:.]+\\])(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch() || text.size() > 260) {
        return false;
    }
    const QString port = match.captured(1);
    if (port.isEmpty()) {
        return true;
    }
    const int number = port.toInt();
    return number > 0 && number <= 65535;
}

bool isWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

QByteArray hexBytes(const QString& text, int size) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    if (text.size() != size * 2 || !hex.match(text).hasMatch()) {
        return QByteArray();
    }
    return QByteArray::fromHex(text.toLatin1());
}

class Reader {
public:
    Reader(Deployment& out, const QString& folder) : out_(out), folder_(folder) {}

    void take(const QString& key, const QString& value) {
        if (key == QLatin1String("server/discovery_host")) {
            if (check(key, isHostAndPort(value), "not host[:port]")) {
                out_.discoveryHost = value;
            }
        } else if (key == QLatin1String("server/ca_file")) {
            readAuthorities(key, value);
        } else if (key == QLatin1String("server/server_public_key")) {
            out_.serverPublicKey = value;
        } else if (key == QLatin1String("server/namespace_base")) {
            if (check(key, isWebAddress(value), "not an http or https address")) {
                out_.namespaceBase = value;
            }
        } else if (key == QLatin1String("data/block_key")) {
            blockKey_ = hexBytes(value, kDataBlockKeySize);
            check(key, !blockKey_.isEmpty(), "not 32 bytes in hex");
        } else if (key == QLatin1String("data/block_iv")) {
            blockIv_ = hexBytes(value, kDataBlockIvSize);
            check(key, !blockIv_.isEmpty(), "not 16 bytes in hex");
        } else if (key == QLatin1String("stores/kind")) {
            if (check(key, value == QLatin1String("bucket") || value == QLatin1String("chunk"), "not bucket or chunk")) {
                out_.storeKind = value;
            }
        } else if (key == QLatin1String("stores/bucket_upload_url")) {
            if (check(key, isWebAddress(value), "not an http or https address")) {
                out_.bucketUploadUrl = value;
            }
        } else if (key == QLatin1String("stores/bucket_download_base")) {
            if (check(key, isWebAddress(value), "not an http or https address")) {
                out_.bucketDownloadBase = value;
            }
        } else if (key == QLatin1String("stores/bucket_name")) {
            static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]{1,63}$"));
            if (check(key, name.match(value).hasMatch(), "not a bucket name")) {
                out_.bucketName = value;
            }
        } else if (key == QLatin1String("stores/chunk_address")) {
            if (check(key, isHostAndPort(value), "not host[:port]")) {
                out_.chunkAddress = value;
            }
        } else if (key == QLatin1String("browser/token_over_plain_http")) {
            if (check(key, value == QLatin1String("true") || value == QLatin1String("false"), "not true or false")) {
                out_.browserTokenOverPlainHttp = value == QLatin1String("true");
            }
        } else {
            out_.problems << QStringLiteral("%1: unknown key").arg(key);
        }
    }

    // The key and the IV count only together.
    void finish() {
        if (blockKey_.isEmpty() != blockIv_.isEmpty()) {
            out_.problems << QStringLiteral("data: block_key and block_iv go together; both ignored");
            return;
        }
        out_.blockKey = blockKey_;
        out_.blockIv = blockIv_;
    }

private:
    bool check(const QString& key, bool ok, const char* why) {
        if (!ok) {
            out_.problems << QStringLiteral("%1: %2").arg(key, QLatin1String(why));
        }
        return ok;
    }

    void readAuthorities(const QString& key, const QString& value) {
        const QString path = QDir(folder_).absoluteFilePath(value);
        QFile file(path);
        QByteArray pem;
        if (file.open(QIODevice::ReadOnly)) {
            pem = file.read(1024 * 1024);
        }
        const QList<QSslCertificate> found = QSslCertificate::fromData(pem, QSsl::Pem);
        if (check(key, !found.isEmpty(), "no PEM certificate in that file")) {
            out_.authorities = found;
        }
    }

    Deployment& out_;
    QString folder_;
    QByteArray blockKey_, blockIv_;
};

}  // namespace

QString deploymentFileName() {
    return QStringLiteral("deployment.ini");
}

Deployment readDeployment(const QByteArray& text, const QString& folder) {
    Deployment result;
    Reader reader(result, folder);
    QString section;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            result.problems << QStringLiteral("line %1: not key = value").arg(i + 1);
            continue;
        }
        const QString key = section + QLatin1Char('/') + line.left(equals).trimmed().toLower();
        reader.take(key, line.mid(equals + 1).trimmed());
    }
    reader.finish();
    return result;
}

void applyDeployment(const Deployment& deployment) {
    Xmpp::DeploymentSettings& settings = Xmpp::deploymentSettings();
    if (!deployment.discoveryHost.isEmpty()) {
        settings.discoveryHost = deployment.discoveryHost;
    }
    if (!deployment.serverPublicKey.isEmpty()) {
        settings.serverPublicKey = deployment.serverPublicKey;
    }
    if (!deployment.namespaceBase.isEmpty()) {
        settings.namespaceBase = deployment.namespaceBase;
    }
    if (deployment.browserTokenOverPlainHttp) {
        settings.browserTokenOverPlainHttp = true;
    }
    cloudFile::CloudStoreSettings& stores = cloudFile::storeSettings();
    if (!deployment.authorities.isEmpty()) {
        settings.caCertificates = deployment.authorities;
        VelkNetWork::setExtraCaCertificates(deployment.authorities);
        stores.caCertificates = deployment.authorities;
    }
    if (!deployment.blockKey.isEmpty()) {
        setDataBlockKey(deployment.blockKey, deployment.blockIv);
    }
    if (deployment.storeKind == QLatin1String("bucket")) {
        stores.kind = cloudFile::StoreKind::Bucket;
    } else if (deployment.storeKind == QLatin1String("chunk")) {
        stores.kind = cloudFile::StoreKind::Chunk;
    }
    if (!deployment.bucketUploadUrl.isEmpty()) {
        stores.bucketUploadUrl = deployment.bucketUploadUrl;
    }
    if (!deployment.bucketDownloadBase.isEmpty()) {
        stores.bucketDownloadBase = deployment.bucketDownloadBase;
    }
    if (!deployment.bucketName.isEmpty()) {
        stores.bucketName = deployment.bucketName;
    }
    if (!deployment.chunkAddress.isEmpty()) {
        stores.chunkStoreAddress = deployment.chunkAddress;
    }
}

bool loadDeployment(const QString& programFolder) {
    const QString path = QDir(programFolder).filePath(deploymentFileName());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_INFO(QStringLiteral("no deployment file at %1: built-in settings").arg(path));
        return false;
    }
    const QByteArray text = file.read(kMaxFileBytes + 1);
    if (text.size() > kMaxFileBytes) {
        LOG_WARNING(QStringLiteral("deployment file %1 is larger than %2 bytes: ignored").arg(path).arg(kMaxFileBytes));
        return false;
    }
    const Deployment deployment = readDeployment(text, QFileInfo(path).absolutePath());
    for (const QString& problem : deployment.problems) {
        LOG_WARNING(QStringLiteral("deployment file %1: %2: ignored").arg(path, problem));
    }
    applyDeployment(deployment);
    LOG_INFO(QStringLiteral("deployment file %1 read").arg(path));
    return true;
}

}  // namespace App
