/*
 * Checks how the program enters itself into the desktop and takes itself out again: scheme
 * handler, autostart, send-to and menu entries, and the line in mimeapps.list. The fixture points
 * these places into a temporary folder, and the freedesktop tools run against the same folder to
 * confirm that others can read the result. Two rules run through the tests: an entry belongs to
 * the program its Exec line names, and whatever belongs to someone else stays byte for byte. The
 * text functions beneath are tested by themselves, and the last test runs the built program.
 */
#include "platform/desktop_entry.h"
#include "platform/mimeapps_list.h"
#include "platform/shell_registration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "scratch_files.h"

namespace {

// Runs a freedesktop tool against the test's own folders; its exit code
// and what it printed.
std::pair<int, QString> runTool(const QString& program, const QStringList& arguments, const QString& dataHome,
                                const QString& configHome) {
    // Both home folders lead into the test's own root and both search paths to folders that aren't
    // there, so neither the user's settings nor installed programs affect the answer.
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), dataHome + QStringLiteral("/none"));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), configHome + QStringLiteral("/none"));
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.remove(QStringLiteral("DESKTOP_SESSION"));
    // In a program built with AddressSanitizer a leak report would change the exit code and the
    // output, and both are compared here.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    tool.setProcessEnvironment(environment);
    // Error text is merged in, so a failed check can show why and a warning can't go unnoticed.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000)) {
        // The code -1 sets a timeout apart from the tool's own exit codes, which aren't negative.
        return {-1, QStringLiteral("did not finish")};
    }
    return {tool.exitCode(), QString::fromUtf8(tool.readAll()).trimmed()};
}

// Every path handed to the registration calls comes from places, under a root that is new for each
// test and removed with it.
class ShellRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        const QString base = root.path();
        // The folder name has a space in it, so the Exec lines written for this path need quotes.
        places.program = base + QStringLiteral("/Tarnovelix Desktop/Tarnovelix");
        places.workingFolder = base + QStringLiteral("/Tarnovelix Desktop/");
        places.applicationsFolder = base + QStringLiteral("/data/applications");
        places.autostartFolder = base + QStringLiteral("/config/autostart");
        places.mimeappsPath = base + QStringLiteral("/config/mimeapps.list");
        writeFile(places.program, "#!/bin/sh\n");
        QFile::setPermissions(places.program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // These have to stay the parents of the folders set in places: the entries are written through
    // places, but the tools look for them through XDG_DATA_HOME and XDG_CONFIG_HOME.
    QString dataHome() const { return root.path() + QStringLiteral("/data"); }
    QString configHome() const { return root.path() + QStringLiteral("/config"); }
    QString mainEntry() const { return places.applicationsFolder + QStringLiteral("/tarnovelix.desktop"); }
    // Has the same file name as the main entry and differs by folder alone, while the send-to
    // entry shares the main entry's folder and needs a name of its own.
    QString autostartEntry() const { return places.autostartFolder + QStringLiteral("/tarnovelix.desktop"); }
    QString sendToEntry() const { return places.applicationsFolder + QStringLiteral("/tarnovelix-sendto.desktop"); }

    void expectValid(const QString& entry) {
        const auto [code, output] = runTool(QStringLiteral("desktop-file-validate"), {entry}, dataHome(), configHome());
        EXPECT_EQ(code, 0) << output.toStdString();
        // The validator can print a warning and still exit with 0, so the output must be empty
        // too.
        EXPECT_EQ(output, QString()) << output.toStdString();
    }

    QTemporaryDir root;
    ShellPlaces places;
};

TEST_F(ShellRegistration, TheSchemeIsRegisteredAsTheDesktopsDefaultAndClearedAgain) {
    // The user's list holds a comment, a default for another type and an added association for our
    // own scheme with another program. The last is the trap: it names the same type but lies
    // outside the defaults group.
    const QByteArray foreign = "# kept\n[Default Applications]\ntext/html=firefox-esr.desktop;\n\n[Added "
                               "Associations]\nx-scheme-handler/tarnovelix=other.desktop;\n";
    writeFile(places.mimeappsPath, foreign);

    psRegisterUrlScheme(places);

    expectValid(mainEntry());
    EXPECT_EQ(desktopEntryProgram(readFile(mainEntry())), places.program);
    const QByteArray entry = readFile(mainEntry());
    // The quotes come from the space in the path, and %u is where the desktop puts the address
    // being opened.
    EXPECT_TRUE(entry.contains("\nExec=\"" + places.program.toUtf8() + "\" -- %u\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nMimeType=x-scheme-handler/tarnovelix;\n"));
    // Asks the desktop's own tool, so the result doesn't rest on this program reading back what it
    // wrote.
    const auto [code, output] =
        runTool(QStringLiteral("xdg-mime"), {"query", "default", "x-scheme-handler/tarnovelix"}, dataHome(), configHome());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, QStringLiteral("tarnovelix.desktop"));
    // The new line goes directly under the group's heading, ahead of the text/html line, and the
    // rest keeps its order.
    EXPECT_EQ(readFile(places.mimeappsPath),
              "# kept\n[Default Applications]\nx-scheme-handler/tarnovelix=tarnovelix.desktop;\ntext/html=firefox-esr."
              "desktop;\n\n[Added Associations]\nx-scheme-handler/tarnovelix=other.desktop;\n");

    // Adds an autostart entry first, so that clearing has to remove more than the scheme's
    // registration.
    psManageShellLink(false, true, ShellFolder::Startup, autorunLinkArguments(), autorunLinkDescription(), places);
    psClearRegistrations(places);

    EXPECT_FALSE(QFileInfo::exists(mainEntry()));
    EXPECT_FALSE(QFileInfo::exists(autostartEntry()));
    EXPECT_EQ(readFile(places.mimeappsPath), foreign);
}

// A list this program cannot read whole is the user's all the same: it is
// left as it stands rather than replaced by one holding our default alone.
TEST_F(ShellRegistration, AMimeappsListThatCannotBeReadWholeIsLeftAlone) {
    QByteArray large = "[Default Applications]\ntext/html=firefox-esr.desktop;\n[Added Associations]\n";
    // Adds numbered types until the list is just over 1 MiB (1 << 20 bytes), with no type given
    // twice.
    for (int i = 0; large.size() <= (1 << 20); ++i) {
        large += "application/x-kept-" + QByteArray::number(i) + "=kept.desktop;\n";
    }
    writeFile(places.mimeappsPath, large);
    psRegisterUrlScheme(places);
    // Compared inside EXPECT_TRUE, so a failure doesn't print two texts of a megabyte each.
    EXPECT_TRUE(readFile(places.mimeappsPath) == large);
    psClearRegistrations(places);
    EXPECT_TRUE(readFile(places.mimeappsPath) == large);
}

TEST_F(ShellRegistration, AutostartOnOffAndOffAgainLeavesAForeignEntryAlone) {
    // The second argument says whether the entry should be there: true writes it, false removes
    // it.
    psManageShellLink(false, true, ShellFolder::Startup, autorunLinkArguments(), autorunLinkDescription(), places);
    expectValid(autostartEntry());
    const QByteArray entry = readFile(autostartEntry());
    EXPECT_TRUE(entry.contains("\nExec=\"" + places.program.toUtf8() + "\" -autostart\n")) << entry.constData();
    // The description's line break is stored as a backslash and an n, because a value in a desktop
    // entry has to stay on one line.
    EXPECT_TRUE(entry.contains("\nComment=Tarnovelix autorun link.\\nYou can disable autorun in Tarnovelix settings.\n"));

    psManageShellLink(false, false, ShellFolder::Startup, autorunLinkArguments(), autorunLinkDescription(), places);
    EXPECT_FALSE(QFileInfo::exists(autostartEntry()));
    // Switching off what is already off must neither fail nor create anything.
    psManageShellLink(false, false, ShellFolder::Startup, autorunLinkArguments(), autorunLinkDescription(), places);
    EXPECT_FALSE(QFileInfo::exists(autostartEntry()));

    // Another program's entry of that name, and one of a copy elsewhere.
    for (const QByteArray& other : {QByteArray("[Desktop Entry]\nType=Application\nName=X\nExec=/usr/bin/other -autostart\n"),
                                    QByteArray("[Desktop Entry]\nType=Application\nName=X\nExec=\"/opt/Tarnovelix\"\n")}) {
        writeFile(autostartEntry(), other);
        psManageShellLink(false, false, ShellFolder::Startup, autorunLinkArguments(), autorunLinkDescription(), places);
        psClearRegistrations(places);
        EXPECT_EQ(readFile(autostartEntry()), other);
    }
}

TEST_F(ShellRegistration, TheSendToEntryIsHiddenAndTakesTheChosenFiles) {
    psManageShellLink(false, true, ShellFolder::SendTo, sendToLinkArguments(), sendToLinkDescription(), places);
    expectValid(sendToEntry());
    const QByteArray entry = readFile(sendToEntry());
    // %F takes all the chosen files in one start, where %u takes a single address.
    EXPECT_TRUE(entry.contains("\nExec=\"" + places.program.toUtf8() + "\" -sendpath %F\n")) << entry.constData();
    // Keeps the entry out of the menus while the desktop can still offer it for files.
    EXPECT_TRUE(entry.contains("\nNoDisplay=true\n"));
    psManageShellLink(false, false, ShellFolder::SendTo, sendToLinkArguments(), sendToLinkDescription(), places);
    EXPECT_FALSE(QFileInfo::exists(sendToEntry()));
}

TEST_F(ShellRegistration, TheMenuEntryIsMadeWhenMissingAndAnotherProgramsIsLeftAlone) {
    // With false a missing entry is not created, and the result says that there is none.
    EXPECT_FALSE(psEnsureStartMenuLink(false, places));
    EXPECT_FALSE(QFileInfo::exists(mainEntry()));
    EXPECT_TRUE(psEnsureStartMenuLink(true, places));
    expectValid(mainEntry());
    // A second call finds the entry already there and reports success again.
    EXPECT_TRUE(psEnsureStartMenuLink(true, places));

    // Sits under our file name but starts another program, so the call has to return false rather
    // than claim or overwrite it.
    const QByteArray other = "[Desktop Entry]\nType=Application\nName=T\nExec=/usr/bin/tarnovelix-web %u\n";
    writeFile(mainEntry(), other);
    EXPECT_FALSE(psEnsureStartMenuLink(true, places));
    psClearRegistrations(places);
    EXPECT_EQ(readFile(mainEntry()), other);
}

TEST(DesktopEntry, AProgramPathOfAnyCharactersComesBackFromTheExecLine) {
    QTemporaryDir root;
    // The names carry characters that mean something in an Exec line or in the file around it. A
    // lone % would begin a field code, $ and ` are special within quotes, and a backslash is
    // escaped once for the quotes and again for the file.
    for (const QString& name : {QStringLiteral("plain"), QStringLiteral("with space"), QStringLiteral("quote\"d"),
                                QStringLiteral("dollar$HOME"), QStringLiteral("back`tick`"), QStringLiteral("back\\slash"),
                                QStringLiteral("100% sure"), QStringLiteral("ünïcødé"), QStringLiteral("semi;colon=x")}) {
        DesktopEntry entry;
        entry.name = QStringLiteral("T");
        entry.program = root.path() + QLatin1Char('/') + name;
        entry.arguments = QStringLiteral("-- %u");
        const QByteArray text = desktopEntryText(entry);
        // Writing and reading have to be exact opposites, because the path read back decides
        // whether an entry is ours.
        EXPECT_EQ(desktopEntryProgram(text), entry.program) << text.constData();
        const QString path = root.path() + QStringLiteral("/entry.desktop");
        writeFile(path, text);
        const auto [code, output] = runTool(QStringLiteral("desktop-file-validate"), {path}, root.path(), root.path());
        EXPECT_EQ(code, 0) << text.constData() << output.toStdString();
    }
    // Quotes only where a character needs them: simple launchers take the first word as it stands.
    DesktopEntry plain;
    plain.program = QStringLiteral("/opt/tarnovelix/Tarnovelix");
    plain.arguments = QStringLiteral("-- %u");
    EXPECT_TRUE(desktopEntryText(plain).contains("\nExec=/opt/tarnovelix/Tarnovelix -- %u\n"));
    // A line break would end the Exec line early and let the rest of the path be read as a line of
    // its own.
    EXPECT_FALSE(canStandOnExecLine(QStringLiteral("/a\nb")));
    // An Exec line outside the [Desktop Entry] group doesn't count, and an unclosed quote gives no
    // program at all rather than a guess. Spaces around the equals sign are accepted, and the path
    // ends before %u.
    EXPECT_EQ(desktopEntryProgram("[Other]\nExec=/x\n"), QString());
    EXPECT_EQ(desktopEntryProgram("[Desktop Entry]\nExec=\"/unclosed\n"), QString());
    EXPECT_EQ(desktopEntryProgram("[Desktop Entry]\nExec = /usr/bin/x %u\n"), QStringLiteral("/usr/bin/x"));
}

TEST(MimeappsList, TheDefaultIsSetAndTakenBackWithEveryOtherLineInPlace) {
    const QByteArray type = "x-scheme-handler/tarnovelix", ours = "tarnovelix.desktop";
    // Each row is run forward and back: before gains our default to become withOurs, and taking it
    // away gives withoutOurs. That needn't equal before: a group heading once added remains, as in
    // the first row, and a missing last line end stays filled in, as in the second. In the third,
    // "old.desktop;tarnovelix.desktop" becomes "tarnovelix.desktop;old.desktop;" and then
    // "old.desktop;".
    const struct {
        const char* before;
        const char* withOurs;
        const char* withoutOurs;
    } cases[] = {
        {"", "[Default Applications]\nx-scheme-handler/tarnovelix=tarnovelix.desktop;\n", "[Default Applications]\n"},
        {"[Added Associations]\na/b=c.desktop;", "[Added Associations]\na/b=c.desktop;\n[Default Applications]\n"
                                                 "x-scheme-handler/tarnovelix=tarnovelix.desktop;\n",
         "[Added Associations]\na/b=c.desktop;\n[Default Applications]\n"},
        {"[Default Applications]\r\nx-scheme-handler/tarnovelix = old.desktop;tarnovelix.desktop\r\nz=y;\r\n",
         "[Default Applications]\r\nx-scheme-handler/tarnovelix=tarnovelix.desktop;old.desktop;\nz=y;\r\n",
         "[Default Applications]\r\nx-scheme-handler/tarnovelix=old.desktop;\nz=y;\r\n"},
        // Both groups of that name count; a line outside them is another's.
        {"x-scheme-handler/tarnovelix=top.desktop\n[Default Applications]\n[Default Applications]\n"
         "x-scheme-handler/tarnovelix=tarnovelix.desktop;\n",
         "x-scheme-handler/tarnovelix=top.desktop\n[Default Applications]\n[Default Applications]\n"
         "x-scheme-handler/tarnovelix=tarnovelix.desktop;\n",
         "x-scheme-handler/tarnovelix=top.desktop\n[Default Applications]\n[Default Applications]\n"},
    };
    for (const auto& c : cases) {
        const QByteArray added = withMimeDefault(c.before, type, ours);
        EXPECT_EQ(added, QByteArray(c.withOurs)) << c.before;
        // The first program in the list is the default, so being somewhere in it isn't enough.
        EXPECT_EQ(mimeDefaults(added, type).value(0), ours) << c.before;
        EXPECT_EQ(withoutMimeDefault(added, type, ours), QByteArray(c.withoutOurs)) << c.before;
    }
    // A list without our program comes back untouched, down to the line end missing from its last
    // line.
    EXPECT_EQ(withoutMimeDefault("[Default Applications]\na=b;", type, ours), "[Default Applications]\na=b;")
        << "nothing of ours: the text stays as it was";
}

// The program itself, as the installer runs it.
TEST_F(ShellRegistration, TheProgramsOwnFixPreviousAndCleanupRuns) {
    // The path of the built program comes from the environment, so the test is skipped where none
    // is given.
    const QString program = qEnvironmentVariable("TVX_MESSENGER");
    if (program.isEmpty()) {
        GTEST_SKIP() << "TVX_MESSENGER names the built program";
    }
    // The program gets no ShellPlaces here and has to work out its folders from the XDG variables
    // that runTool() sets.
    const auto [fixed, fixOutput] = runTool(program, {QStringLiteral("-fixprevious")}, dataHome(), configHome());
    EXPECT_EQ(fixed, 0) << fixOutput.toStdString();
    const QString entry = dataHome() + QStringLiteral("/applications/tarnovelix.desktop");
    expectValid(entry);
    // Canonical paths are compared because the variable may name the program through a link or a
    // relative path.
    EXPECT_EQ(QFileInfo(desktopEntryProgram(readFile(entry))).canonicalFilePath(),
              QFileInfo(program).canonicalFilePath());
    const auto [code, output] =
        runTool(QStringLiteral("xdg-mime"), {"query", "default", "x-scheme-handler/tarnovelix"}, dataHome(), configHome());
    EXPECT_EQ(output, QStringLiteral("tarnovelix.desktop"));

    // Works on what -fixprevious left behind, so the two runs can't change places.
    const auto [cleaned, cleanOutput] = runTool(program, {QStringLiteral("-cleanup")}, dataHome(), configHome());
    EXPECT_EQ(cleaned, 0) << cleanOutput.toStdString();
    EXPECT_FALSE(QFileInfo::exists(entry));
    // The list didn't exist before the first run; cleaning up takes out the line but leaves the
    // file with its heading, just as the table's first row ends.
    EXPECT_EQ(readFile(configHome() + QStringLiteral("/mimeapps.list")), "[Default Applications]\n");
}

}  // namespace
