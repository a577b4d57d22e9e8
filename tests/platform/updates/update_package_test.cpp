/*
 * Drives Platform::unpackUpdatePackage with packages built by an outside maker and checks the
 * written tree, the manifest and the exact error text. The fixture gives a test its own working
 * folder, key and settings; their logError appends to a list that has to be cleared between cases.
 * A test builds a package, unpacks it, then reads the tree folder. Version text and file names are
 * tested without a package. A replacement for mkdir lets one test step in just before a folder is
 * made.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <functional>

#include "platform/updates/update_folder.h"
#include "platform/updates/update_package.h"
#include "platform/updates/update_payload.h"
#include "platform/updates/update_settings.h"
#include "platform/updates/update_version_file.h"
#include "update_packages.h"

namespace {

// Run before each folder the process makes, with its path, while set.
std::function<void(const QString&)> beforeMkdir;

}  // namespace

// Being defined in the program itself, this stands in for the C library's mkdir for dynamically
// linked callers too, such as a shared Qt library. C linkage keeps the symbol name they bind to.
extern "C" int mkdir(const char* path, mode_t mode) {
    using Mkdir = int (*)(const char*, mode_t);
    // RTLD_NEXT finds the definition after this one in the search order; calling mkdir by name
    // here would recurse without end.
    static const Mkdir real = reinterpret_cast<Mkdir>(dlsym(RTLD_NEXT, "mkdir"));
    // An empty std::function throws when called, so an unset hook is passed over. The hook runs
    // first, so the real call meets whatever it left at the path.
    if (beforeMkdir) {
        beforeMkdir(QFile::decodeName(path));
    }
    return real(path, mode);
}

namespace {

const quint32 kOwnVersion = 20214;

using UpdatePackages::readAll;

class UpdatePackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        settings.workingFolder = work.path() + QLatin1Char('/');
        settings.programFolder = settings.workingFolder + QStringLiteral("program/");
        settings.ownVersion = kOwnVersion;
        settings.publicKeyPem = UpdatePackages::publicKey();
        // publicKey() gives empty bytes when the key file can't be read; the test stops here
        // instead of failing later at the signature.
        ASSERT_FALSE(settings.publicKeyPem.isEmpty());
        settings.logError = [this](const QString& line) { logged.append(line); };
        QDir().mkpath(settings.updatesFolder());
        package = settings.updatesFolder() + QStringLiteral("/pkg-23exe");
    }

    QString tree(const QString& name) const { return settings.treeFolder() + QLatin1Char('/') + name; }

    QTemporaryDir work;
    Platform::UpdateSettings settings;
    QStringList logged;
    QString package;
};

TEST_F(UpdatePackageTest, GoodPackageBecomesTheTreeWithVersionAndMarker) {
    QFile webview(work.path() + QStringLiteral("/lib.bin"));
    ASSERT_TRUE(webview.open(QIODevice::WriteOnly));
    webview.write(QByteArray(70000, '\x7f'));
    webview.close();
    // --text takes NAME=content and --file takes NAME=path, so "empty=" adds a file of zero bytes.
    ASSERT_TRUE(UpdatePackages::make(package, 20301,
                                     {QStringLiteral("--text"), QStringLiteral("Tarnovelix=new program"),
                                      QStringLiteral("--file"), QStringLiteral("webview/lib.bin=") + webview.fileName(),
                                      QStringLiteral("--text"), QStringLiteral("empty=")}));
    Platform::UpdateManifest manifest;
    ASSERT_TRUE(Platform::unpackUpdatePackage(package, settings, &manifest)) << qPrintable(logged.join('\n'));
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(readAll(tree("Tarnovelix")), QByteArray("new program"));
    EXPECT_EQ(readAll(tree("webview/lib.bin")), QByteArray(70000, '\x7f'));
    // An absent file would read as "<missing>", so this also proves that the empty file was
    // created.
    EXPECT_EQ(readAll(tree("empty")), QByteArray());
    EXPECT_EQ(readAll(tree("ready")), QByteArray("1"));
    // 20301 is "2.3.1": number, byte length, UTF-16LE text.
    EXPECT_EQ(readAll(tree("kdata/version")).toHex(),
              QByteArray("4d4f00000a00000032002e0033002e003100"));
    EXPECT_FALSE(QFile::exists(package)) << "the package goes once unpacked";
    // Three files came from the package; the ready marker and kdata/version, added while
    // unpacking, make five.
    EXPECT_EQ(manifest.sha256.size(), 5);
    EXPECT_TRUE(manifest.sha256.contains(QStringLiteral("webview/lib.bin")));
}

// The number is major * 10000 + minor * 100 + patch, and a zero patch is left out: 20300 gives
// "2.3". The largest 32-bit value splits into 429496 and 7295, and the latter into 72 and 95.
TEST(UpdateVersionText, FollowsTheMessengersNumbering) {
    const struct {
        quint32 version;
        const char* text;
    } cases[] = {{20214, "2.2.14"}, {20301, "2.3.1"}, {20300, "2.3"}, {30000, "3.0"}, {1, "0.0.1"},
                 {4294967295u, "429496.72.95"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::updateVersionText(c.version), QLatin1String(c.text)) << c.version;
    }
    quint32 version = 0;
    EXPECT_FALSE(Platform::readUpdateVersionNumber(QByteArray("\x01\x02\x03", 3), &version));
    // The number is stored low byte first: 20301 is 0x4f4d and starts the file as 4d 4f 00 00.
    EXPECT_TRUE(Platform::readUpdateVersionNumber(Platform::updateVersionFileBytes(20301), &version));
    EXPECT_EQ(version, 20301u);
}

// Each broken package fails with its own line and leaves no tree.
TEST_F(UpdatePackageTest, BrokenPackagesFailWithTheirLine) {
    // 157 and 158 bytes mark the edge of the size check: the longer file gets through it and fails
    // at the hash. A changed digest byte is reported as a bad signature, not as a bad hash.
    // Version 20214 equals the running one and is refused, so a package has to be strictly newer.
    const struct {
        const char* name;
        int version;
        QStringList arguments;
        bool otherKey;
        const char* line;
    } cases[] = {
        {"exactly 157 bytes", 20301, {"--truncate", "157"}, false, "Update Error: bad compressed size: 157"},
        {"158 bytes pass the size check", 20301, {"--truncate", "158"}, false,
         "Update Error: bad SHA1 hash of update file!"},
        {"a payload byte changed", 20301, {"--tamper", "160"}, false, "Update Error: bad SHA1 hash of update file!"},
        {"a property byte changed", 20301, {"--tamper", "148"}, false, "Update Error: bad SHA1 hash of update file!"},
        {"a digest byte changed", 20301, {"--tamper", "130"}, false,
         "Update Error: bad RSA signature of update file!"},
        {"a signature byte changed", 20301, {"--tamper", "5"}, false,
         "Update Error: bad RSA signature of update file!"},
        {"unsigned", 20301, {"--unsigned"}, false, "Update Error: bad RSA signature of update file!"},
        {"signed with another key", 20301, {}, true, "Update Error: bad RSA signature of update file!"},
        {"the same version", 20214, {}, false, "Update Error: downloaded version 20214 is not greater, than mine 20214"},
        {"an older version", 20100, {}, false, "Update Error: downloaded version 20100 is not greater, than mine 20214"},
        {"a size off by one", 20301, {"--size-delta", "1"}, false,
         "Update Error: bad file size 9 not matching data size 8"},
        {"a name that climbs out", 20301, {"--text", "../../evil=x"}, false,
         "Update Error: refused file name '../../evil' in downloaded stream"},
        {"an absolute name", 20301, {"--text", "/tmp/evil=x"}, false,
         "Update Error: refused file name '/tmp/evil' in downloaded stream"},
        {"a drive name", 20301, {"--text", "C:evil=x"}, false,
         "Update Error: refused file name 'C:evil' in downloaded stream"},
        {"a backslash", 20301, {"--text", "a\\evil=x"}, false,
         "Update Error: refused file name 'a\\evil' in downloaded stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        // A well-formed file goes in ahead of any broken entry, so code that wrote while parsing
        // would leave "first" behind. Its eight bytes are the 8 in the size message, where
        // --size-delta 1 declares 9.
        QStringList arguments{QStringLiteral("--text"), QStringLiteral("first=12345678")};
        arguments += c.arguments;
        // With an empty key the maker signs with the build's key; the second key is generated only
        // when a case asks for it.
        ASSERT_TRUE(UpdatePackages::make(package, c.version, arguments,
                                         c.otherKey ? UpdatePackages::otherKey() : QString()));
        Platform::UpdateManifest manifest;
        EXPECT_FALSE(Platform::unpackUpdatePackage(package, settings, &manifest));
        // Comparing the whole log also catches an extra line beside the expected one.
        EXPECT_EQ(logged.join('\n').toStdString(), c.line);
        EXPECT_FALSE(QFile::exists(tree("first"))) << "nothing is written before the whole payload is checked";
        EXPECT_FALSE(QFile::exists(tree("ready")));
        EXPECT_FALSE(QFile::exists(work.path() + QStringLiteral("/evil")));
    }
}

TEST_F(UpdatePackageTest, UnreadableEmptyAndKeylessPackagesFail) {
    Platform::UpdateManifest manifest;
    EXPECT_FALSE(Platform::unpackUpdatePackage(package + QStringLiteral(".none"), settings, &manifest));
    EXPECT_EQ(logged.value(0), QStringLiteral("Update Error: cant read updates file!"));

    logged.clear();
    ASSERT_TRUE(UpdatePackages::make(package, 20301, {}));
    EXPECT_FALSE(Platform::unpackUpdatePackage(package, settings, &manifest));
    EXPECT_EQ(logged.value(0), QStringLiteral("Update Error: update is empty!"));

    logged.clear();
    ASSERT_TRUE(UpdatePackages::make(package, 20301, {QStringLiteral("--text"), QStringLiteral("a=b")}));
    // The PEM frame is intact but its body is no key. The package is signed correctly, so only the
    // settings cause the failure.
    settings.publicKeyPem = "-----BEGIN RSA PUBLIC KEY-----\nbroken\n-----END RSA PUBLIC KEY-----\n";
    EXPECT_FALSE(Platform::unpackUpdatePackage(package, settings, &manifest));
    EXPECT_EQ(logged.value(0), QStringLiteral("Update Error: cant read public rsa key!"));
}

TEST_F(UpdatePackageTest, AnEarlierTreeIsReplacedWhole) {
    // The new package has no entry of this name, so the file goes only if the old tree is removed
    // with its subfolders, not just overwritten.
    QDir().mkpath(tree("old"));
    QFile stale(tree("old/stale"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(UpdatePackages::make(package, 20301, {QStringLiteral("--text"), QStringLiteral("a=b")}));
    Platform::UpdateManifest manifest;
    ASSERT_TRUE(Platform::unpackUpdatePackage(package, settings, &manifest));
    EXPECT_FALSE(QFile::exists(tree("old/stale")));
    EXPECT_EQ(readAll(tree("a")), QByteArray("b"));
}

// The tree is cleared before the package is checked and decoded, which
// takes a while: whoever can write to the update folder may meanwhile put a
// link to the user's own files in its place. Nothing is written through it.
TEST_F(UpdatePackageTest, ALinkPutInTheTreesPlaceIsNotWrittenThrough) {
    const QString victim = work.path() + QStringLiteral("/victim");
    QDir().mkpath(victim);
    QFile own(victim + QStringLiteral("/Tarnovelix"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("the user's own file");
    own.close();
    ASSERT_TRUE(UpdatePackages::make(package, 20301, {QStringLiteral("--text"), QStringLiteral("Tarnovelix=new")}));
    bool planted = false;
    beforeMkdir = [&](const QString& path) {
        // Acts once, on the exact tree path. The link appears just before the real mkdir, which
        // then fails because the path exists.
        if (!planted && path == settings.treeFolder()) {
            planted = QFile::link(victim, path);
        }
    };
    Platform::UpdateManifest manifest;
    const bool unpacked = Platform::unpackUpdatePackage(package, settings, &manifest);
    // The lambda holds references to locals, so the global hook is cleared before an ASSERT can
    // leave the function.
    beforeMkdir = nullptr;
    ASSERT_TRUE(planted);
    EXPECT_FALSE(unpacked);
    EXPECT_EQ(logged, QStringList{QStringLiteral("Update Error: cant create kupdates/temp dir!")});
    EXPECT_EQ(readAll(victim + QStringLiteral("/Tarnovelix")), QByteArray("the user's own file"));
    EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Tarnovelix")});
}

// ".." is refused even inside "a.b..c", where it is no parent step. Empty parts, as in "a//b" and
// "a/", are refused like a leading "./", a colon, a backslash or a line break.
TEST(UpdatePayload, NameRules) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {{"Tarnovelix", true},     {"webview/lib.so", true}, {"a.b..c", false}, {"..", false},
                 {"a/../b", false},        {"/abs", false},          {"a//b", false},   {"a/", false},
                 {"./a", false},           {"c:x", false},           {"a\\b", false},   {"", false},
                 {"line\nbreak", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::isSafeUpdateFileName(QString::fromUtf8(c.name)), c.safe) << c.name;
    }
}

}  // namespace
