// The deployment file beside the program: what it sets, what it refuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>

#include "app/deployment_file.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "xmpp/cloud/cloudstoresettings.h"
#include "xmpp/e2e/datablockcipher.h"
#include "xmpp/session/deploymentsettings.h"

namespace {

// The 64 hex digits decode to a key of 32 bytes, and the 32 digits of the IV below to 16 bytes.
// The sizes matter to the refusal cases: given as an IV, this key is twice too long.
const QByteArray kKeyHex = QByteArrayLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
const QByteArray kIvHex = QByteArrayLiteral("0f0e0d0c0b0a09080706050403020100");

// A self-signed certificate made for the test, in a folder with the file.
struct Folder {
    QTemporaryDir dir;

    // Copies the authority certificate into the temporary folder and returns its bare name, so a
    // ca_file line built from it is relative to the folder passed to the reader.
    QString writeCa() const {
        QFile pem(dir.filePath(QStringLiteral("authority.pem")));
        // Any PEM certificate of the source tree serves as an authority file.
        QFile source(TestEnvironment::sourceDir() + QStringLiteral("/tests/app/corpus/deployment/authority.pem"));
        // EXPECT is used because the ASSERT macros return without a value and so can't stand in a
        // function that returns a QString.
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pem.open(QIODevice::WriteOnly));
        pem.write(source.readAll());
        return QStringLiteral("authority.pem");
    }

    // A failed ASSERT here leaves only this helper; the calling test runs on, with the failure
    // recorded.
    void writeFile(const QByteArray& text) const {
        QFile file(dir.filePath(App::deploymentFileName()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

}  // namespace

TEST(DeploymentFile, AFullFileSetsEveryValue) {
    Folder folder;
    const QString ca = folder.writeCa();
    // The text mixes the accepted spellings on purpose: comments with ; and with #, an equals sign
    // with and without spaces, a section name with a capital letter, a host name with a port and a
    // bracketed IPv6 address. No problem may be reported for any of them.
    const QByteArray text = "; written by hand\n"
                            "[server]\n"
                            "discovery_host = discovery.example.org:8443\n"
                            "ca_file = " + ca.toUtf8() + "\n"
                            "server_public_key = key text\n"
                            "namespace_base = http://im.example.org\n"
                            "\n# the cipher\n[data]\n"
                            "block_key = " + kKeyHex + "\n"
                            "block_iv=" + kIvHex + "\n"
                            "[Stores]\n"
                            "kind = bucket\n"
                            "bucket_upload_url = https://127.0.0.1:9001/upload\n"
                            "bucket_download_base = https://127.0.0.1:9001/files\n"
                            "bucket_name = files\n"
                            "chunk_address = [::1]:9002\n"
                            "[browser]\n"
                            "token_over_plain_http = true\n";
    const App::Deployment d = App::readDeployment(text, folder.dir.path());
    EXPECT_TRUE(d.problems.isEmpty()) << qPrintable(d.problems.join(QLatin1Char('\n')));
    EXPECT_EQ(d.discoveryHost, "discovery.example.org:8443");
    EXPECT_EQ(d.authorities.size(), 1);
    EXPECT_EQ(d.serverPublicKey, "key text");
    EXPECT_EQ(d.namespaceBase, "http://im.example.org");
    // The reader hands out decoded bytes, so the comparison is with the decoded constants and not
    // with the hex text of the file.
    EXPECT_EQ(d.blockKey, QByteArray::fromHex(kKeyHex));
    EXPECT_EQ(d.blockIv, QByteArray::fromHex(kIvHex));
    EXPECT_EQ(d.storeKind, "bucket");
    EXPECT_EQ(d.bucketUploadUrl, "https://127.0.0.1:9001/upload");
    EXPECT_EQ(d.bucketDownloadBase, "https://127.0.0.1:9001/files");
    EXPECT_EQ(d.bucketName, "files");
    EXPECT_EQ(d.chunkAddress, "[::1]:9002");
    EXPECT_TRUE(d.browserTokenOverPlainHttp);
}

// Each bad value is left out with a line naming its key and never its value.
TEST(DeploymentFile, BadValuesAreNamedAndIgnored) {
    // Holds the text of a small deployment file and the start of the first problem expected for
    // it.
    struct Case {
        QByteArray line;
        QString problemKey;
    };
    const QList<Case> cases = {
        {"[server]\ndiscovery_host = https://evil.example/path", "server/discovery_host"},
        {"[server]\ndiscovery_host = host:0", "server/discovery_host"},
        {"[server]\ndiscovery_host = host:65536", "server/discovery_host"},
        {"[server]\ndiscovery_host = user@host", "server/discovery_host"},
        {"[server]\ndiscovery_host = ", "server/discovery_host"},
        {"[server]\nca_file = missing.pem", "server/ca_file"},
        {"[server]\nca_file = " + App::deploymentFileName().toUtf8(), "server/ca_file"},
        {"[server]\nnamespace_base = ftp://im.example.org", "server/namespace_base"},
        {"[data]\nblock_key = 0011\nblock_iv = " + kIvHex, "data/block_key"},
        {"[data]\nblock_key = " + kKeyHex + "zz\nblock_iv = " + kIvHex, "data/block_key"},
        {"[data]\nblock_key = " + kKeyHex + "\nblock_iv = " + kKeyHex, "data/block_iv"},
        {"[data]\nblock_key = " + kKeyHex, "data"},
        {"[stores]\nkind = ftp", "stores/kind"},
        {"[stores]\nbucket_name = a/b", "stores/bucket_name"},
        {"[stores]\nchunk_address = host:port", "stores/chunk_address"},
        {"[browser]\ntoken_over_plain_http = yes", "browser/token_over_plain_http"},
        {"[server]\nno equals sign here", "line 2"},
        {"[server]\nshoe_size = 44", "server/shoe_size"},
    };
    Folder folder;
    for (const Case& c : cases) {
        const App::Deployment d = App::readDeployment(c.line, folder.dir.path());
        ASSERT_FALSE(d.problems.isEmpty()) << c.line.constData();
        EXPECT_TRUE(d.problems.first().startsWith(c.problemKey)) << qPrintable(d.problems.first());
        // Key and IV stand or fall together: in the cases where only one of them is bad or absent,
        // the good one must be empty as well.
        EXPECT_TRUE(d.discoveryHost.isEmpty() && d.authorities.isEmpty() && d.namespaceBase.isEmpty() &&
                    d.blockKey.isEmpty() && d.blockIv.isEmpty() && d.storeKind.isEmpty() &&
                    d.bucketName.isEmpty() && d.chunkAddress.isEmpty())
            << c.line.constData();
        // The refused value itself never reaches the problem line.
        const QByteArray value = c.line.mid(c.line.lastIndexOf('=') + 1).trimmed();
        // The value is the text after the last equals sign. Short ones such as "ftp" or "44" are
        // skipped, as they could occur in a message by chance. Without an equals sign lastIndexOf
        // gives -1, so the search is for the whole text from position 0.
        if (value.size() > 4) {
            EXPECT_FALSE(d.problems.first().contains(QString::fromUtf8(value))) << qPrintable(d.problems.first());
        }
    }
}

// A missing file or value keeps what was set before; the built-in
// discovery host is empty, naming no server.
TEST(DeploymentFile, MissingValuesKeepTheBuiltInOnes) {
    // This holds only while no earlier test has left a host in the process-wide settings, which is
    // why the tests that load a file assign fresh settings at their end.
    EXPECT_TRUE(Xmpp::deploymentSettings().discoveryHost.isEmpty());
    Folder folder;
    LogCapture log;
    EXPECT_FALSE(App::loadDeployment(folder.dir.path()));
    EXPECT_TRUE(log.contains(QStringLiteral("no deployment file")));
    EXPECT_TRUE(Xmpp::deploymentSettings().discoveryHost.isEmpty());

    // These two values are planted so that a load which overwrites more than the file validly sets
    // shows up: the key isn't in the file at all, and the chunk address is there but malformed.
    Xmpp::deploymentSettings().serverPublicKey = QStringLiteral("before");
    cloudFile::storeSettings().chunkStoreAddress = QStringLiteral("before:1");
    folder.writeFile("[server]\ndiscovery_host = 127.0.0.1:4443\n[stores]\nchunk_address = nonsense:x\n");
    // One refused value doesn't fail the load. The result tells whether a file was read, and the
    // valid host beside the bad address still takes effect.
    EXPECT_TRUE(App::loadDeployment(folder.dir.path()));
    EXPECT_EQ(Xmpp::deploymentSettings().discoveryHost, "127.0.0.1:4443");
    EXPECT_EQ(Xmpp::deploymentSettings().serverPublicKey, "before");
    EXPECT_EQ(cloudFile::storeSettings().chunkStoreAddress, "before:1");
    EXPECT_TRUE(log.contains(QStringLiteral("stores/chunk_address: not host[:port]: ignored")));
    Xmpp::deploymentSettings() = Xmpp::DeploymentSettings();
}

// The data key reaches the block cipher and never the log.
TEST(DeploymentFile, TheDataKeyIsAppliedAndNotLogged) {
    Folder folder;
    const QString ca = folder.writeCa();
    folder.writeFile("[data]\nblock_key = " + kKeyHex + "\nblock_iv = " + kIvHex + "\n[server]\nca_file = " +
                     ca.toUtf8() + "\n");
    // The capture starts before the load so that lines written while the key is being read are
    // seen too.
    LogCapture log;
    ASSERT_TRUE(App::loadDeployment(folder.dir.path()));
    QByteArray cipher, plain;
    ASSERT_TRUE(dataBlockEncrypt(QByteArrayLiteral("saved accounts"), cipher));
    // The last argument is the length of the plain text, 14 bytes for "saved accounts", and the
    // result must equal the text with nothing added.
    ASSERT_TRUE(dataBlockDecrypt(cipher, plain, 14));
    EXPECT_EQ(plain, "saved accounts");
    EXPECT_EQ(Xmpp::deploymentSettings().caCertificates.size(), 1);
    // One ca_file line serves both the session and the file stores, so the two lists must match.
    EXPECT_EQ(cloudFile::storeSettings().caCertificates, Xmpp::deploymentSettings().caCertificates);
    // The key is searched for as hex and as the Base64 of its decoded bytes, since a log line
    // could print either form.
    for (const QByteArray& secret : {kKeyHex, kIvHex, kKeyHex.toUpper(), QByteArray::fromHex(kKeyHex).toBase64()}) {
        EXPECT_FALSE(LogCapture::allText().contains(QString::fromLatin1(secret), Qt::CaseInsensitive));
    }
    // The cipher keeps its key between calls, so the test ends by replacing it with an empty pair,
    // which must be accepted.
    EXPECT_TRUE(setDataBlockKey(QByteArray(), QByteArray()));
    Xmpp::deploymentSettings() = Xmpp::DeploymentSettings();
}
