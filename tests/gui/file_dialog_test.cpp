// The file dialogs through Qt's own (non-native) dialog, driven while it runs
// modally, and the remembered folder taken from Qt's saved dialog state.
#include "gui/file_dialog.h"
#include "gui/gui_hooks.h"
#include "support/modal_dialog.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes the fields in the order of Qt's saved dialog state. The folder comes after the splitter
// state, the sidebar addresses and the history, so a reader has to get through those to reach it.
QByteArray qtDialogState(quint32 magic, quint32 version, const QString &folder) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << magic << version << QByteArray("splitter") << QList<QUrl>{QUrl::fromLocalFile("/")}
        << QStringList{"/tmp"} << folder << QByteArray("header") << qint32(1);
    return bytes;
}

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settingsDir.isValid() && home.isValid());
        // Sends user-scope settings to a temporary folder, so the tests neither read nor change
        // the real saved dialog state.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        // Both paths outlive a test, and a folder left from the one before would take the place of
        // the saved state.
        dialogLastPath().clear();
        dialogHelperPath().clear();
        guiHooks().workingDir = [this] { return home.path() + "/"; };
        guiHooks().storeDialogLastPath = [this](const QString &path) { stored << path; };
        QDir(home.path()).mkpath("a");
        QDir(home.path()).mkpath("b");
    }
    // The hooks capture the fixture, so they have to be dropped before it is destroyed.
    void TearDown() override { guiHooks() = GuiHooks(); }

    void writeQtState(const QByteArray &state) {
        QSettings settings(QSettings::UserScope, "QtProject");
        settings.setValue("Qt/filedialog", state);
        // Writes the value out at once instead of leaving it to the event loop.
        settings.sync();
    }
    QString path(const QString &name) const { return home.path() + "/" + name; }
    void touch(const QString &name) {
        QFile f(path(name));
        // A failed assertion returns from this helper only; the test itself goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Runs `drive` on the dialog once it runs modally.
    static void whenShown(std::function<void(VelkFileDialog *)> drive) { whenDialogShown<VelkFileDialog>(drive); }

    QTemporaryDir settingsDir, home;
    // Every path passed to the store hook, in order, so a test can also tell that nothing was
    // stored.
    QStringList stored;
};

TEST_F(FileDialogs, TheFirstRememberedFolderComesFromQtsStateOfTheRightFormatOnly) {
    struct Case {
        const char *what;
        QByteArray state;
        QString expected;
    };
    const QString a = path("a");
    // The truncated state keeps 20 bytes: 4 for the magic, 4 for the version, 4 for a length and 8
    // for "splitter". It has the right start but ends before the folder.
    for (const Case &c : {Case{"Qt's own state", qtDialogState(190, 3, a), a},
                          Case{"another magic", qtDialogState(191, 3, a), QString()},
                          Case{"another version", qtDialogState(190, 4, a), QString()},
                          Case{"truncated", qtDialogState(190, 3, a).left(20), QString()},
                          Case{"empty", QByteArray(), QString()}}) {
        SCOPED_TRACE(c.what);
        dialogLastPath().clear();
        writeQtState(c.state);
        initLastPath();
        EXPECT_EQ(dialogLastPath(), c.expected);
        // The helper folder lies under the working directory and is created whatever the saved
        // state holds.
        EXPECT_EQ(dialogHelperPath(), path("kdata/kdummy"));
        EXPECT_TRUE(QDir(path("kdata/kdummy")).exists());
    }
    dialogLastPath().clear();
    // The hook supplies a folder from the user settings, which initLastPath then takes as the
    // remembered one.
    guiHooks().storedDialogLastPath = [this] { return path("b"); };
    initLastPath();
    EXPECT_EQ(dialogLastPath(), path("b")) << "the user settings come first";
}

TEST_F(FileDialogs, ACancelledDialogStillRemembersTheFolderItShowed) {
    writeQtState(qtDialogState(190, 3, path("a")));
    QString shownFirst;
    // The driver has to be set before the call below, which does not return until the dialog has
    // closed.
    whenShown([&](VelkFileDialog *d) {
        shownFirst = d->directory().absolutePath();
        EXPECT_EQ(d->parentWidget(), nullptr) << "no main window, no parent";
        d->setDirectory(path("b"));
        d->reject();
    });
    // Filled beforehand, so the checks show that a cancelled dialog empties both results.
    QString file = "x";
    QByteArray content = "x";
    EXPECT_FALSE(askOpenFileName(file, content, "Open", "All files (*)"));
    // The test does not call initLastPath, so opening the dialog has to fetch the saved folder
    // itself when none is remembered.
    EXPECT_EQ(shownFirst, path("a"));
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(content.isEmpty());
    EXPECT_EQ(dialogLastPath(), path("b"));
    EXPECT_EQ(stored, QStringList{path("b")});

    QString shownNext;
    whenShown([&](VelkFileDialog *d) {
        shownNext = d->directory().absolutePath();
        d->reject();
    });
    EXPECT_FALSE(askOpenFileName(file, content, "Open", QString()));
    EXPECT_EQ(shownNext, path("b"));
    // The store hook runs only when the folder changes; the second dialog opened and closed in the
    // same one.
    EXPECT_EQ(stored.size(), 1) << "the folder did not move";
}

TEST_F(FileDialogs, ASaveShowsOnlyTheNamePartInTheRememberedFolder) {
    dialogLastPath() = path("a");
    QWidget owner;
    guiHooks().fileDialogParent = [&] { return &owner; };
    whenShown([&](VelkFileDialog *d) {
        EXPECT_EQ(d->parentWidget(), &owner);
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        // accept() is protected in QFileDialog but public in QDialog. The call through the base
        // still reaches the override, because the function is virtual.
        static_cast<QDialog *>(d)->accept(); // as the dialog's Open or Save button does
    });
    QString file;
    // Slash and backslash both count as separators, so only photo_1.jpg is left and goes into the
    // remembered folder.
    EXPECT_TRUE(askSaveFileName(file, "Save", QString(), "/elsewhere/dir\\photo_1.jpg"));
    EXPECT_EQ(file, path("a/photo_1.jpg"));
}

TEST_F(FileDialogs, AnOwnerClosedWhileTheDialogRunsEndsItAsCancelled) {
    // A box asking where to save is closed under the dialog (the session
    // ended, its chat went away); the dialog goes with it.
    dialogLastPath() = path("a");
    // The owner reaches the dialog in two ways: through the hook when the argument is null, or
    // directly as the argument.
    for (const bool viaHook : {false, true}) {
        SCOPED_TRACE(viaHook ? "the main window's dialog" : "a box's dialog");
        QWidget *owner = new QWidget;
        guiHooks().fileDialogParent = [&] { return owner; };
        whenShown([&](VelkFileDialog *d) {
            // Moves to another folder first, so that remembering it by mistake would show in the
            // checks below.
            d->setDirectory(path("b"));
            // Deleting the owner also deletes the dialog, its child, while the call is still
            // running. The calling code must not touch the dialog afterwards.
            delete owner;
            // The hook returns this variable, so it must not keep the address of the deleted
            // widget.
            owner = nullptr;
        });
        QString file = "x";
        EXPECT_FALSE(askSaveFileName(file, "Save", QString(), "photo_1.jpg", viaHook ? nullptr : owner));
        EXPECT_TRUE(file.isEmpty());
        QStringList files{"x"};
        QByteArray content = "x";
        // The first owner is gone, so the second call needs a new one.
        owner = new QWidget;
        whenShown([&](VelkFileDialog *) {
            delete owner;
            owner = nullptr;
        });
        EXPECT_FALSE(filedialogGetFiles(files, content, "Send", QString(), 1, QString(), viaHook ? nullptr : owner));
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(content.isEmpty());
        EXPECT_EQ(dialogLastPath(), path("a")) << "a dialog that went shows no folder to remember";
        EXPECT_TRUE(stored.isEmpty());
    }
}

TEST_F(FileDialogs, SeveralFilesComeInTheDialogsOrderAndAFolderAsOneEntry) {
    dialogLastPath() = path("a");
    touch("a/one.txt");
    touch("a/two.txt");
    whenShown([&](VelkFileDialog *d) {
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
        // Qt's dialog reads several quoted names in this field as several files of the current
        // folder.
        d->findChild<QLineEdit *>("fileNameEdit")->setText("\"one.txt\" \"two.txt\"");
        static_cast<QDialog *>(d)->accept(); // as the dialog's Open or Save button does
    });
    QStringList files;
    QByteArray content = "x";
    EXPECT_TRUE(filedialogGetFiles(files, content, "Send", QString(), 1));
    EXPECT_EQ(files, QStringList({path("a/one.txt"), path("a/two.txt")}));
    EXPECT_TRUE(content.isEmpty()) << "ordinary files carry no remote content";

    // Here -2 stands for askFolder and -3 for askFolderToSend; both have to open a dialog that
    // shows folders only.
    for (const int type : {-2, -3}) {
        whenShown([&](VelkFileDialog *d) {
            EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(d->testOption(QFileDialog::ShowDirsOnly));
            d->setDirectory(path("b"));
            static_cast<QDialog *>(d)->accept(); // as the dialog's Open or Save button does
        });
        QString folder;
        EXPECT_TRUE(type == -2 ? askFolder(folder, "Folder") : askFolderToSend(folder, "Folder"));
        EXPECT_EQ(folder, path("b"));
    }
}

TEST_F(FileDialogs, ARememberedFolderThatIsGoneOpensTheNearestFolderLeft) {
    // Neither "removed" nor "deeper" exists, so the search goes up two levels and ends at "a".
    dialogLastPath() = path("a/removed/deeper");
    QString shown;
    whenShown([&](VelkFileDialog *d) {
        shown = d->directory().absolutePath();
        static_cast<QDialog *>(d)->accept(); // as the dialog's Open or Save button does
    });
    QString file;
    EXPECT_TRUE(askSaveFileName(file, "Save", QString(), "photo_1.jpg"));
    EXPECT_EQ(shown, path("a"));
    EXPECT_EQ(file, path("a/photo_1.jpg"));
    // Default names without a folder argument use the same nearest existing folder.
    EXPECT_TRUE(defaultSaveFileName("doc", ".pdf").startsWith(path("a/doc_")));
}

TEST_F(FileDialogs, DefaultNamesCountUpAndKeepToTheFolder) {
    QString first, second;
    // Names hold the time to the second, and the counter appears only if both fall within the same
    // one. A pair that straddles two seconds is thrown away and tried again.
    for (int attempt = 0; attempt < 5; ++attempt) { // both names in the same second
        first = defaultSaveFileName("photo", ".jpg", path("a"));
        // Creates the file, so that the name is taken when the second one is chosen.
        QFile(first).open(QIODevice::WriteOnly);
        second = defaultSaveFileName("photo", ".jpg", path("a"));
        // Without its last four characters, ".jpg", the first name is the stem that a second name
        // from the same second begins with.
        if (second.startsWith(first.chopped(4))) {
            break;
        }
        QFile::remove(first);
    }
    ASSERT_TRUE(first.startsWith(path("a/photo_")));
    EXPECT_TRUE(QRegularExpression(R"(photo_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.jpg$)").match(first).hasMatch());
    EXPECT_EQ(second, first.chopped(4) + " (2).jpg");

    // Separators and characters such as the colon, asterisk and question mark are dropped while
    // dots stay: "../../etc/pa:ss*" becomes "....etcpass" and the extension becomes "..x.txt".
    // With no separator left, the file stays in the given folder.
    const QString hostile = defaultSaveFileName("../../etc/pa:ss*", "/..\\x?.txt", path("a"));
    EXPECT_EQ(QFileInfo(hostile).absolutePath(), path("a"));
    EXPECT_TRUE(QFileInfo(hostile).fileName().startsWith("....etcpass_")) << hostile.toStdString();
    EXPECT_TRUE(hostile.endsWith("..x.txt"));

    dialogLastPath() = path("b");
    EXPECT_TRUE(defaultSaveFileName("doc", ".pdf").startsWith(path("b/doc_")));
}

} // namespace
