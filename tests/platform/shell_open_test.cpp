/*
 * Checks which desktop service or program is asked when a file, folder or mail link is opened.
 * Each fixture test gets private XDG folders in which a small script is the default program, and
 * the script writes its arguments to a record file. Tests that want a file manager or portal start
 * a mock of it on the session bus and read back its calls; the others rely on no such service
 * being there and wait for the record.
 */
#include "platform/shell_open.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "scratch_files.h"
#include "support/ended_process.h"

// Runs on a session bus of its own (dbus-run-session) with the desktop's
// services mocked by python3-dbusmock, and xdg-open finding a recording
// program as the default for folders and text files.
namespace {

// A mocked service on the session bus, stopped with the object.
class MockService {
public:
    // Starting python3 doesn't mean the service is ready, so the constructor polls until the name
    // is on the bus or 20 seconds have passed. It doesn't report a timeout itself; tests check
    // running() before they use the mock.
    MockService(const QString& name, const QString& path, const QString& interface) : path_(path) {
        process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("dbusmock"), name, path, interface});
        QElapsedTimer waited;
        waited.start();
        while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(name) && waited.elapsed() < 20000) {
            QTest::qWait(50);
        }
        name_ = name;
    }
    // The bus drops a name when the process owning it goes, which the tests that expect no service
    // depend on.
    ~MockService() { endProcess(process_, 5000); }

    bool running() const { return QDBusConnection::sessionBus().interface()->isServiceRegistered(name_); }

    // Here in and out are D-Bus type signatures and code is Python run on each call. Empty code
    // accepts the call and does nothing; setting ret gives the reply its value.
    void addMethod(const QString& interface, const QString& method, const QString& in, const QString& out,
                   const QString& code) {
        mock(QStringLiteral("AddMethod"), {interface, method, in, out, code});
    }

    // The arguments of every call of the method so far.
    QList<QVariantList> calls(const QString& method) {
        const QDBusMessage reply = mock(QStringLiteral("GetMethodCalls"), {method});
        QList<QVariantList> result;
        // The reply is an array of structures, each a time followed by the call's arguments. The
        // time is read only to get past it. The const matters: QDBusArgument reads through its
        // const overloads of beginStructure() and endArray(), and the others write.
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            qulonglong time = 0;
            QVariantList arguments;
            list.beginStructure();
            list >> time >> arguments;
            list.endStructure();
            result.append(arguments);
        }
        list.endArray();
        return result;
    }

private:
    QDBusMessage mock(const QString& method, const QVariantList& arguments) {
        // Goes to the mock's control interface, at the same name and path as the service it plays.
        // The call blocks for up to 10 seconds, so a method is in place once addMethod() returns.
        QDBusMessage call = QDBusMessage::createMethodCall(name_, path_, QStringLiteral("org.freedesktop.DBus.Mock"), method);
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    }

    QProcess process_;
    QString name_;
    QString path_;
};

class ShellOpen : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running as well.
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "needs a session bus (dbus-run-session)";
        }
        const QString data = root.filePath(QStringLiteral("data")), config = root.filePath(QStringLiteral("config"));
        record = root.filePath(QStringLiteral("opened.txt"));
        const QString recorder = root.filePath(QStringLiteral("recorder.sh"));
        // Writes the arguments to a ".part" file and renames it at the end. The record thus
        // appears complete in one step, and waitForRecord() can take its existence as the sign
        // that it may be read.
        writeFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record.toUtf8() + ".part\"\nmv \"" +
                                record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(data + QStringLiteral("/applications/recorder.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.toUtf8() +
                      " %f\nMimeType=inode/directory;text/plain;\n");
        // Makes the recorder the default for folders and for plain text, the two types these tests
        // open.
        writeFile(config + QStringLiteral("/mimeapps.list"),
                  "[Default Applications]\ninode/directory=recorder.desktop;\ntext/plain=recorder.desktop;\n");
        // Changes this process's own environment, which the programs it starts inherit.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        // Names a folder that isn't there, so programs installed on the machine can't be picked
        // instead of the recorder.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data + QStringLiteral("/none")));
        // xdg-open asks the desktop's defaults only in a graphical session;
        // nothing here connects to that display.
        qputenv("DISPLAY", ":9999");
        // With a known desktop named here, xdg-open would hand over to that desktop's own opener
        // and pass by the defaults set above.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");
        // Spaces and quotes in the name show up a path that gets split or requoted on its way to
        // the program.
        file = root.filePath(QStringLiteral("a \"quoted\" name.txt"));
        writeFile(file, "text\n");
    }

    // Gives the program 20 seconds to appear and returns an empty string when it doesn't. Trimming
    // removes the line end that the script adds after the argument.
    QString waitForRecord() {
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(record) && waited.elapsed() < 20000) {
            QTest::qWait(50);
        }
        QFile opened(record);
        return opened.open(QIODevice::ReadOnly) ? QString::fromUtf8(opened.readAll()).trimmed() : QString();
    }

    QTemporaryDir root;
    QString record;
    QString file;
};

TEST(ShellOpenNames, OnlyTheLowerCasePrefixIsAMailLink) {
    EXPECT_TRUE(isMailLink(QStringLiteral("mailto:a@example.org")));
    EXPECT_FALSE(isMailLink(QStringLiteral("MAILTO:a@example.org")));
    EXPECT_FALSE(isMailLink(QStringLiteral("Mailto:a@example.org")));
    // The prefix counts only at the start, so a path that merely contains it remains a file.
    EXPECT_FALSE(isMailLink(QStringLiteral("/home/u/mailto:x")));
}

TEST_F(ShellOpen, TheFileManagerShowsTheFileSelected) {
    MockService manager(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                        QStringLiteral("org.freedesktop.FileManager1"));
    ASSERT_TRUE(manager.running());
    // The signature "ass" is a list of addresses and one more string, the startup id, which is
    // expected to be empty.
    manager.addMethod(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"), QStringLiteral("ass"),
                      QString(), QString());

    psShowInFolder(file);

    const QList<QVariantList> calls = manager.calls(QStringLiteral("ShowItems"));
    ASSERT_EQ(calls.size(), 1);
    // The file goes over as an encoded address, so its name ends in a%20%22quoted%22%20name.txt.
    EXPECT_EQ(qdbus_cast<QStringList>(calls[0].value(0)), QStringList{QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded())});
    EXPECT_EQ(calls[0].value(1).toString(), QString());
    // Allows a wrongly started default program a moment to leave its record before the check that
    // there is none.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(record)) << "the default program was not asked";
}

TEST_F(ShellOpen, WithoutAFileManagerTheFoldersDefaultProgramOpensIt) {
    psShowInFolder(file);
    // The recorder gets the folder that holds the file, not the file itself.
    EXPECT_EQ(waitForRecord(), root.path());
}

TEST_F(ShellOpen, TheDefaultProgramOpensAFile) {
    psOpenFile(file);
    EXPECT_EQ(waitForRecord(), file);
}

TEST_F(ShellOpen, TheChoiceOfProgramGoesThroughThePortalAskingTheUser) {
    MockService portal(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                       QStringLiteral("org.freedesktop.portal.OpenURI"));
    ASSERT_TRUE(portal.running());
    // OpenFile and OpenURI both reply with the object path of a request, so the mocks need to
    // return one to fit the "o" signature.
    const QString request = QStringLiteral("ret = dbus.ObjectPath('/org/freedesktop/portal/desktop/request/1/t')");
    portal.addMethod(QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"), QStringLiteral("sha{sv}"),
                     QStringLiteral("o"), request);
    portal.addMethod(QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenURI"), QStringLiteral("ssa{sv}"),
                     QStringLiteral("o"), request);

    // The second argument asks for a choice of program. The portal takes a file as an open
    // descriptor, the "h" in OpenFile's signature, whereas a mail link has no file to open and
    // goes to OpenURI as text.
    psOpenFile(file, true);
    psOpenFile(QStringLiteral("mailto:zhang.wei@example.org"), true);

    const QList<QVariantList> files = portal.calls(QStringLiteral("OpenFile"));
    ASSERT_EQ(files.size(), 1);
    // Options come third in both calls. Without "ask" the portal may use a remembered program and
    // not offer the choice.
    EXPECT_TRUE(qdbus_cast<QVariantMap>(files[0].value(2)).value(QStringLiteral("ask")).toBool());
    const QList<QVariantList> links = portal.calls(QStringLiteral("OpenURI"));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].value(1).toString(), QStringLiteral("mailto:zhang.wei@example.org"));
    EXPECT_TRUE(qdbus_cast<QVariantMap>(links[0].value(2)).value(QStringLiteral("ask")).toBool());
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(record)) << "the portal took both";
}

TEST_F(ShellOpen, WithoutAPortalTheChoiceFallsBackToTheDefaultProgram) {
    psOpenFile(file, true);
    // The user's choice is lost without a portal, but the file still opens.
    EXPECT_EQ(waitForRecord(), file);
}

}  // namespace
