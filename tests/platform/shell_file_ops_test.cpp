/*
 * Runs the file-related platform calls against real files in temporary folders: deleting a path,
 * finding the country code, marking a download with its origin and naming the download folder.
 * Results are checked from outside where possible, through QFileInfo, getfattr or a child process.
 * Tests that depend on folder permissions or on user attributes skip themselves where the system
 * doesn't provide them.
 */
#include "platform/country_code.h"
#include "platform/delete_path.h"
#include "platform/download_path.h"
#include "platform/mark_downloaded.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <utility>

#include <unistd.h>

#include "scratch_files.h"

namespace {

// The download's origin as getfattr reads it; empty without one.
QByteArray originOf(const QString& path) {
    // An attribute that isn't there makes getfattr exit with an error, which becomes the empty
    // result. With --only-values the output is the bare value without a line end, so callers
    // compare it whole.
    QProcess getfattr;
    getfattr.start(QStringLiteral("getfattr"), {QStringLiteral("--only-values"), QStringLiteral("-n"),
                                                QStringLiteral("user.xdg.origin.url"), path});
    getfattr.waitForFinished(30000);
    return getfattr.exitCode() == 0 ? getfattr.readAllStandardOutput() : QByteArray();
}

// Sets an attribute on a probe file of its own, so the answer concerns the file system under the
// folder and leaves the file being tested alone.
bool userAttributesKept(const QString& folder) {
    QProcess setfattr;
    const QString probe = folder + QStringLiteral("/probe");
    writeFile(probe);
    setfattr.start(QStringLiteral("setfattr"), {QStringLiteral("-n"), QStringLiteral("user.probe"),
                                                QStringLiteral("-v"), QStringLiteral("1"), probe});
    setfattr.waitForFinished(30000);
    return setfattr.exitCode() == 0;
}

// Keeps the tree to be deleted and the files that must survive side by side under one root, so
// links can lead from the first into the second.
class DeletePath : public ::testing::Test {
protected:
    QString inside(const QString& name) const { return root.filePath(QStringLiteral("tree/") + name); }
    QString outside(const QString& name) const { return root.filePath(QStringLiteral("outside/") + name); }

    QTemporaryDir root;
};

TEST_F(DeletePath, RemovesATreeWithHiddenEntriesAndLeavesWhatItsLinksPointTo) {
    writeFile(inside(QStringLiteral("a.txt")));
    writeFile(inside(QStringLiteral(".hidden")));
    writeFile(inside(QStringLiteral(".config/deep/.secret")));
    writeFile(inside(QStringLiteral("sub/one/two/three.bin")));
    QDir().mkpath(inside(QStringLiteral("empty")));
    writeFile(outside(QStringLiteral("keep.txt")));
    writeFile(outside(QStringLiteral("nested/keep.txt")));
    // Three kinds of link lie in the tree: to a folder, to a file and to nothing. Following the
    // first would empty outside, and a check that the target exists would leave the third behind
    // and keep its folder from being removed.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("outside")), inside(QStringLiteral("sub/to-outside"))));
    ASSERT_TRUE(QFile::link(outside(QStringLiteral("keep.txt")), inside(QStringLiteral("file-link"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/nowhere"), inside(QStringLiteral("dangling"))));

    EXPECT_TRUE(psDeletePath(root.filePath(QStringLiteral("tree"))));

    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("tree"))));
    EXPECT_TRUE(QFileInfo::exists(outside(QStringLiteral("keep.txt"))));
    EXPECT_TRUE(QFileInfo::exists(outside(QStringLiteral("nested/keep.txt"))));
}

TEST_F(DeletePath, ALinkGivenAsThePathGoesItselfEvenWithATrailingSlash) {
    writeFile(outside(QStringLiteral("keep.txt")));
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("outside")), link));

    // By the usual path rules a trailing slash makes the system resolve the link to its folder.
    // The slashes therefore have to be dropped before the path is looked at, or outside would be
    // deleted in place of the link.
    EXPECT_TRUE(psDeletePath(link + QStringLiteral("//")));

    // Asks about the link itself, since exists() would answer for the folder it points to.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside(QStringLiteral("keep.txt"))));
}

TEST_F(DeletePath, AFileGoesAndAMissingPathIsNothingLeft) {
    writeFile(inside(QStringLiteral("only.txt")));
    EXPECT_TRUE(psDeletePath(inside(QStringLiteral("only.txt"))));
    EXPECT_FALSE(QFileInfo::exists(inside(QStringLiteral("only.txt"))));
    // Deleting the last file leaves its parent folder standing.
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("tree"))));
    // Success means that nothing is left at the path, so one that never existed counts as deleted,
    // even when its parent is missing too.
    EXPECT_TRUE(psDeletePath(inside(QStringLiteral("never/was"))));
}

TEST_F(DeletePath, RefusesTheEmptyPathTheRootAndAPathPastTheBuffer) {
    writeFile(inside(QStringLiteral("stays.txt")));
    // The name alone is already kDeletePathMaxCharacters long, so the whole path goes over the
    // limit however short the temporary folder's path is. It must be refused rather than cut, as a
    // shortened path could name something else.
    const QString pastTheBuffer = root.path() + QLatin1Char('/') + QString(kDeletePathMaxCharacters, QLatin1Char('x'));
    for (const QString& path : {QString(), QStringLiteral("/"), QStringLiteral("///"), pastTheBuffer}) {
        EXPECT_FALSE(psDeletePath(path)) << path.left(40).toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(inside(QStringLiteral("stays.txt"))));
}

TEST_F(DeletePath, AFolderThatRefusesRemovalKeepsWhatItHoldsAndSaysSo) {
    // Root can delete from a folder without write permission, so the refusal this test needs
    // wouldn't happen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser ignores folder permissions";
    }
    writeFile(inside(QStringLiteral("locked/kept.txt")));
    writeFile(inside(QStringLiteral("free.txt")));
    // Removing a file needs write permission on its folder. Read and execute remain, so the folder
    // can still be listed and entered but kept.txt can't be unlinked.
    QFile::setPermissions(inside(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);

    EXPECT_FALSE(psDeletePath(root.filePath(QStringLiteral("tree"))));

    EXPECT_TRUE(QFileInfo::exists(inside(QStringLiteral("locked/kept.txt"))));
    // One refusal doesn't stop the rest: free.txt goes although the call as a whole reports
    // failure.
    EXPECT_FALSE(QFileInfo::exists(inside(QStringLiteral("free.txt"))));
    // Gives the permission back so that QTemporaryDir can clear the folder at the end.
    QFile::setPermissions(inside(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(CountryCode, TakesTheLocalesCountryOrFallsBackToChina) {
    // The country is two capital letters after the underscore, with any ".encoding" or "@modifier"
    // cut off: "sr_RS.UTF-8@latin" gives RS. Digits as in "es_419", small letters as in "en_gb"
    // and an empty part as in "xx_" all give CN.
    const struct {
        const char* locale;
        const char* country;
    } cases[] = {
        {"de_DE", "DE"},         {"de_DE.UTF-8", "DE"}, {"ca_ES@valencia", "ES"}, {"sr_RS.UTF-8@latin", "RS"},
        {"C", "CN"},             {"POSIX", "CN"},       {"", "CN"},               {"es_419", "CN"},
        {"en_gb", "CN"},         {"xx_", "CN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countryCodeOfLocaleName(QString::fromLatin1(c.locale)), QString::fromLatin1(c.country)) << c.locale;
    }
    // An overlong country falls back as well, instead of being cut to its first two letters.
    EXPECT_EQ(countryCodeOfLocaleName(QStringLiteral("en_") + QString(200, QLatin1Char('U'))), QStringLiteral("CN"));
}

// The program itself under a chosen locale: the system locale is read once per process.
TEST(CountryCode, FollowsTheLocaleTheProgramRunsUnder) {
    // The variable tells the child run from the parent run. The child checks its own country and
    // returns here; without that it would start further children in turn.
    const QByteArray expected = qgetenv("TVX_EXPECTED_COUNTRY");
    if (!expected.isEmpty()) {
        EXPECT_EQ(psCountryCode(), QString::fromLatin1(expected));
        return;
    }
    for (const auto& run : {std::make_pair("de_DE.UTF-8", "DE"), std::make_pair("C", "CN")}) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides LANG and the other LC_ variables, so the locale of the machine running
        // the tests has no say.
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(run.first));
        environment.insert(QStringLiteral("TVX_EXPECTED_COUNTRY"), QString::fromLatin1(run.second));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter holds the child to this one test, and its exit code carries the verdict back;
        // the merged output explains a failure.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CountryCode.FollowsTheLocaleTheProgramRunsUnder")});
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0) << run.first << child.readAll().toStdString();
    }
}

TEST(MarkDownloaded, TheFileCarriesWhereItCameFromWithoutTheAddressesSecrets) {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("report 1.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The address holds a user, a password, a query with a token and a fragment. None of them may
    // reach the attribute, while the %20 in the path must stay encoded.
    psMarkDownloaded(path, QUrl(QStringLiteral("https://user:pw@files.example.org/b/report%201.pdf?e=1&token=SECRET#x")));

    if (!userAttributesKept(root.path())) {
        GTEST_SKIP() << "this file system keeps no user attributes";
    }
    EXPECT_EQ(originOf(path), "https://files.example.org/b/report%201.pdf");

    // A port belongs to the origin and is kept. An address that is relative or empty has no origin
    // to record, so the text is empty.
    const struct {
        const char* source;
        const char* origin;
    } cases[] = {
        {"http://10.0.0.1:8080/a/b", "http://10.0.0.1:8080/a/b"},
        {"relative/path", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(downloadOriginText(QUrl(QString::fromUtf8(c.source))), QByteArray(c.origin)) << c.source;
    }
}

// Covers two ways a mark could land in the wrong place: through a link onto the file it points to,
// and by creating a file that isn't there.
TEST(MarkDownloaded, ALinkInPlaceOfTheDownloadIsNotFollowed) {
    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("elsewhere.txt"));
    writeFile(target);
    ASSERT_TRUE(QFile::link(target, root.filePath(QStringLiteral("download.txt"))));
    psMarkDownloaded(root.filePath(QStringLiteral("download.txt")), QUrl(QStringLiteral("https://h/x")));
    psMarkDownloaded(root.filePath(QStringLiteral("missing")), QUrl(QStringLiteral("https://h/x")));
    EXPECT_EQ(originOf(target), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("missing"))));
}

// The closing slash is part of the result, so a file name can be appended directly.
TEST(DownloadPath, IsTheSystemsDownloadFolderWithTheProgramsOwn) {
    EXPECT_EQ(psDownloadPath(),
              QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/Tarnovelix Desktop/"));
}

}  // namespace
