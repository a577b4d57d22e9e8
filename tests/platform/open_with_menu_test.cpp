/*
 * Sets up a private desktop database in a temporary folder and checks which programs are offered
 * for a file, what each choice returns and what is started. The XDG variables must point at that
 * folder before the first case asks for programs. Started programs are scripts that record their
 * arguments in a file, which the tests then wait for. Choices come from an injected function or
 * from key presses in the real menu.
 */
#include "platform/open_with_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "scratch_files.h"
#include "support/modal_dialog.h"

// The desktop's application database as GIO reads it from this program's own
// data folder: four recording programs for text files. GIO reads the
// folders once per process, so one folder serves every case here.
namespace {

class OpenWithMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new QTemporaryDir;
        const QString data = root->filePath(QStringLiteral("data"));
        const QString recorder = root->filePath(QStringLiteral("recorder.sh"));
        // The record is written under another name and then renamed, so whoever waits for it never
        // reads half of it. It lands beside the script, as recorder.sh.opened.
        writeFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\"\nmv \"$0.part\" \"$0.opened\"\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Listed out of order, with two names that differ only in case and one of 600 letters, to
        // test the sorting and the cut at 512.
        const QList<QPair<QByteArray, QByteArray>> programs = {
            {"beta", "beta"}, {"alpha-upper", "Alpha"}, {"alpha", "alpha"}, {"long", QByteArray(600, 'z')}};
        for (const auto& program : programs) {
            // The Exec line passes the program's own key ahead of the file, so the shared script's
            // record tells which entry was started.
            writeFile(data + QStringLiteral("/applications/") + QString::fromLatin1(program.first) + ".desktop",
                      "[Desktop Entry]\nType=Application\nName=" + program.second + "\nExec=" + recorder.toUtf8() +
                          " " + program.first + " %f\nMimeType=text/plain;\n");
        }
        // The desktop's index of which program takes which type, as installers leave it.
        QProcess::execute(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        // The system's type database, without the system's programs.
        const QString system = root->filePath(QStringLiteral("system"));
        QDir().mkpath(system);
        QFile::link(QStringLiteral("/usr/share/mime"), system + QStringLiteral("/mime"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
        // Both configuration folders lie inside the scratch folder, so the user's own default
        // programs cannot change the list.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root->filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root->filePath(QStringLiteral("config/none"))));
    }
    static void TearDownTestSuite() {
        delete root;
        root = nullptr;
    }

    void SetUp() override {
        file = root->filePath(QStringLiteral("notes.txt"));
        writeFile(file, "plain text\n");
        // A record left by an earlier case would end the next wait at once with the wrong content.
        QFile::remove(opened());
    }

    static QString opened() { return root->filePath(QStringLiteral("recorder.sh.opened")); }

    // Polls for up to 20 seconds while events keep running. The result is empty if nothing was
    // recorded; otherwise it is the key and the path on two lines, without the final newline.
    static QString waitForOpened() {
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(opened()) && waited.elapsed() < 20000) {
            QTest::qWait(50);
        }
        QFile record(opened());
        return record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()).trimmed() : QString();
    }

    static QTemporaryDir* root;
    QString file;
    QWidget owner;
};

QTemporaryDir* OpenWithMenu::root = nullptr;

TEST_F(OpenWithMenu, ListsTheTypesProgramsByNameWithTheirIds) {
    const QList<OpenWithEntry> entries = openWithEntries(file);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].name, QStringLiteral("Alpha"));
    EXPECT_EQ(entries[1].name, QStringLiteral("alpha"));
    EXPECT_EQ(entries[2].name, QStringLiteral("beta"));
    EXPECT_EQ(entries[3].name, QString(512, QLatin1Char('z')));
    // Ids count from 1, because a choice of 0 means that the menu was dismissed.
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].id, i + 1);
    }
    // The explicit length is needed: the content begins with a zero byte, where a plain C string
    // would end.
    writeFile(root->filePath(QStringLiteral("unknown.tvxnone")), QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(openWithEntries(root->filePath(QStringLiteral("unknown.tvxnone"))).isEmpty());
}

TEST_F(OpenWithMenu, EachChoiceGivesItsResult) {
    QString offeredText;
    int offeredCount = 0;
    // Makes a function that takes the menu's place, notes what it was offered and returns the
    // choice. A negative choice becomes the item after the last program, 5 when four are offered.
    const auto choosing = [&offeredText, &offeredCount](int choice) {
        return [choice, &offeredText, &offeredCount](const QList<OpenWithEntry>& entries, const QString& text,
                                                     QWidget*, int, int) {
            offeredText = text;
            offeredCount = entries.size();
            return choice < 0 ? entries.size() + 1 : choice;
        };
    };
    const QString text = QStringLiteral("Choose program...");
    EXPECT_TRUE(psShowOpenWithMenu(10, 10, file, &owner, text, choosing(0))) << "dismissed: nothing more to do";
    EXPECT_FALSE(psShowOpenWithMenu(10, 10, file, &owner, text, choosing(-1))) << "the desktop's own choice follows";
    EXPECT_EQ(offeredCount, 4);
    EXPECT_EQ(offeredText, text);
    EXPECT_FALSE(QFileInfo::exists(opened()));
    // Without an owner, or for a type that has no programs, the answer is false even though the
    // chooser would have picked item 2.
    EXPECT_FALSE(psShowOpenWithMenu(10, 10, file, nullptr, text, choosing(2)));
    EXPECT_FALSE(psShowOpenWithMenu(10, 10, root->filePath(QStringLiteral("unknown.tvxnone")), &owner, text, choosing(2)));

    EXPECT_TRUE(psShowOpenWithMenu(10, 10, file, &owner, text, choosing(2)));
    EXPECT_EQ(waitForOpened(), QStringLiteral("alpha\n") + file);
}

TEST_F(OpenWithMenu, TheMenuIsChosenFromWithTheKeyboard) {
    // The first item, picked as a user does once the menu is up.
    whenPopupShown([](QWidget* menu) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_TRUE(psShowOpenWithMenu(10, 10, file, &owner, QStringLiteral("Choose program...")));
    EXPECT_EQ(waitForOpened(), QStringLiteral("alpha-upper\n") + file);

    whenPopupShown([](QWidget* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    EXPECT_TRUE(psShowOpenWithMenu(10, 10, file, &owner, QStringLiteral("Choose program...")));
}

}  // namespace
