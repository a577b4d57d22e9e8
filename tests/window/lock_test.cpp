// The lock screen offscreen: what opens it before and after sign-in, what
// keeps it, and the wait after repeated wrong passcodes.
#include "gui/file_dialog.h"
#include "gui/flat_button.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "lang/langtext.h"
#include "lock_fixture.h"
#include "storage/mapfile.h"
#include "storage/storagepaths.h"
#include "style/style_constants.h"
#include "window/passcode_tries.h"
#include "window/screenshot_part.h"
#include "window/standalone_windows.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Before sign-in only the map's own success opens the login screens; a wrong
// passcode is counted, and a map that cannot be read keeps the lock with an
// error and is left exactly as it was (never replaced, set aside or written).
TEST_F(LockTest, BeforeSignInOnlyAMapOpenedByThePasscodeUnlocks) {
    struct Case {
        const char *name;
        QString typed;
        // Changes the passcode map on disk before the try.
        std::function<void(const QString &map)> damage;
        bool unlocks;
        QString error;
        int failures;
    };
    const QString wrong = langText(lng_passcode_wrong);
    const QString unreadable = langText(lng_passcode_read_failed);
    const std::vector<Case> cases = {
        {"right passcode", "4711 secret", nullptr, true, QString(), 0},
        {"wrong passcode", "4712 secret", nullptr, false, wrong, 2},
        {"empty passcode", "", nullptr, false, QString(), 1},
        {"map gone", "4711 secret", [](const QString &map) { QFile::remove(map); }, false, unreadable, 1},
        {"map damaged", "4711 secret",
         [](const QString &map) {
             QByteArray bytes = fileBytes(map);
             bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 0x5a);
             QFile file(map);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(bytes);
         },
         false, unreadable, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writePasscodeMap("4711 secret");
        const QString map = mapPath();
        ASSERT_FALSE(map.isEmpty());
        if (c.damage) {
            c.damage(map);
        }
        const QStringList before = QDir(Local::userBasePath()).entryList(QDir::Files);
        const QByteArray bytes = fileBytes(map);
        // One wrong passcode before each try.
        PasscodeTries::reset();
        PasscodeTries::recordFailure();

        window_->lockWithPasscode();
        ASSERT_NE(lock(), nullptr);
        takeLog();
        type(c.typed);

        EXPECT_EQ(window_->passcodePage() == nullptr, c.unlocks);
        EXPECT_EQ(takeLog().contains("intro made"), c.unlocks);
        EXPECT_EQ(PasscodeTries::failures(), c.failures);
        if (!c.unlocks) {
            EXPECT_EQ(lock()->errorText(), c.error);
            // Nothing on this path writes the map.
            EXPECT_EQ(QDir(Local::userBasePath()).entryList(QDir::Files), before);
            EXPECT_EQ(fileBytes(map), bytes);
            Local::writeMap(Local::WriteMapNow);
            EXPECT_EQ(QDir(Local::userBasePath()).entryList(QDir::Files), before);
        }
    }
}

// A lock raised while signed in is lifted by the passcode matched against the
// pass key in memory: no file is read (the map may be gone) or written, the
// hidden main page comes back and the count starts again.
TEST_F(LockTest, WhileSignedInThePasscodeLiftsTheLockAndTheMainPageReturns) {
    writePasscodeMap("open sesame");
    ASSERT_EQ(Local::readMap("open sesame"), Local::ReadMapDone);
    window_->setupMain(false);
    App::WindowPage *main = window_->mainPage();
    ASSERT_NE(main, nullptr);
    window_->lockWithPasscode();
    ASSERT_NE(lock(), nullptr);
    EXPECT_TRUE(main->pageWidget()->isHidden());

    type("open sesam");
    EXPECT_EQ(lock()->errorText(), langText(lng_passcode_wrong));
    EXPECT_EQ(lock()->field()->selectedText(), "open sesam");
    EXPECT_EQ(PasscodeTries::failures(), 1);
    QTest::keyClick(lock()->field(), Qt::Key_X);
    EXPECT_TRUE(lock()->errorText().isEmpty()) << "typing clears the error";
    EXPECT_TRUE(main->pageWidget()->isHidden());

    const QStringList files = QDir(Local::userBasePath()).entryList(QDir::Files);
    removeUserFolder();
    // The title bar's lock button submits too.
    lock()->field()->setText("open sesame");
    window_->passcodePage()->submit();
    EXPECT_EQ(window_->passcodePage(), nullptr);
    EXPECT_EQ(window_->mainPage(), main);
    EXPECT_FALSE(main->pageWidget()->isHidden());
    EXPECT_EQ(PasscodeTries::failures(), 0);
    EXPECT_FALSE(QDir(Local::userBasePath()).exists()) << "nothing was written";
    EXPECT_FALSE(files.isEmpty());
}

// A sign-in still going on when the window locked (locked by hand or by the
// timer on the login page) ends under the lock: the main page waits hidden
// below it and comes only with the passcode.
TEST_F(LockTest, ASignInEndingUnderTheLockKeepsTheLock) {
    writePasscodeMap("open sesame");
    ASSERT_EQ(Local::readMap("open sesame"), Local::ReadMapDone);
    window_->showIntro(false, false);
    ASSERT_NE(window_->introPage(), nullptr);
    window_->lockWithPasscode();
    ASSERT_NE(lock(), nullptr);

    window_->setupMain(true);
    ASSERT_NE(lock(), nullptr) << "the sign-in lifted the lock";
    App::WindowPage *main = window_->mainPage();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->pageWidget()->isHidden());
    EXPECT_EQ(window_->introPage(), nullptr);

    type("open sesame");
    EXPECT_EQ(window_->passcodePage(), nullptr);
    EXPECT_EQ(window_->mainPage(), main);
    EXPECT_FALSE(main->pageWidget()->isHidden());
}

// Two wrong passcodes and the third are tested at once; after the third a try
// is refused for 5 s, and a refused try neither tests the passcode nor moves
// the wait.
TEST_F(LockTest, FromTheThirdWrongPasscodeTriesWait) {
    writePasscodeMap("right");
    ASSERT_EQ(Local::readMap("right"), Local::ReadMapDone);
    window_->setupMain(false);
    window_->lockWithPasscode();
    for (int i = 1; i <= 3; ++i) {
        type("wrong");
        EXPECT_EQ(PasscodeTries::failures(), i);
        EXPECT_EQ(lock()->errorText(), langText(lng_passcode_wrong));
    }
    now_ += 4000;
    type("right");
    EXPECT_NE(window_->passcodePage(), nullptr) << "refused, not tested";
    EXPECT_EQ(lock()->errorText(), langText(lng_flood_error));
    EXPECT_EQ(PasscodeTries::failures(), 3);
    now_ += 999;
    type("right");
    EXPECT_NE(window_->passcodePage(), nullptr);
    now_ += 1;
    type("right");
    EXPECT_EQ(window_->passcodePage(), nullptr) << "5 s after the third failure";
}

TEST_F(LockTest, TheWaitGrowsByFiveSecondsUpToThirty) {
    struct Case {
        int failures;
        quint64 waitMs;
    };
    for (const Case &c : std::vector<Case>{{3, 5000}, {4, 10000}, {6, 20000}, {7, 25000}, {8, 30000}, {15, 30000}}) {
        SCOPED_TRACE(c.failures);
        PasscodeTries::reset();
        for (int i = 0; i < c.failures; ++i) {
            PasscodeTries::recordFailure();
        }
        now_ += c.waitMs - 1;
        EXPECT_FALSE(PasscodeTries::canTry());
        now_ += 1;
        EXPECT_TRUE(PasscodeTries::canTry());
    }
    PasscodeTries::recordFailure();
    now_ -= 1;
    EXPECT_TRUE(PasscodeTries::canTry()) << "a clock that went back allows a try";
    // The count outlives the screen within the process.
    window_->lockWithPasscode();
    EXPECT_EQ(PasscodeTries::failures(), 16);
}

// The main widget's windows of their own (a group's votes, the workspace)
// show what the lock keeps out of reach: they are hidden while the window is
// locked, kept as they are, and shown again once it is unlocked; one the
// user had closed stays closed.
TEST_F(LockTest, TheWindowsOfTheirOwnHideWhileTheWindowIsLocked) {
    QPointer<QWidget> votes, workspace;
    StandaloneWindows::open(StandaloneWindows::Kind::GroupVotes, QStringLiteral("u1001_1"),
                            [&votes] { return votes = new QWidget; });
    StandaloneWindows::open(StandaloneWindows::Kind::Workspace, QString(),
                            [&workspace] { return workspace = new QWidget; });
    ASSERT_TRUE(votes && workspace);

    window_->lockWithPasscode();
    EXPECT_FALSE(votes->isVisible());
    EXPECT_FALSE(workspace->isVisible());
    workspace->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    window_->unlockPasscode();
    ASSERT_TRUE(votes);
    EXPECT_TRUE(votes->isVisible());
    EXPECT_EQ(StandaloneWindows::current(StandaloneWindows::Kind::GroupVotes), votes.data());
    EXPECT_TRUE(workspace.isNull());
    StandaloneWindows::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A file dialog left open (a file to send to the open chat, a place to save
// one of its media) would answer whoever sits at the locked window: the lock
// cancels it, so that its caller sends or saves nothing.
TEST_F(LockTest, TheLockCancelsAFileDialogLeftOpen) {
    for (bool ofTheWindow : {true, false}) {
        SCOPED_TRACE(ofTheWindow ? "the window's dialog" : "a dialog of its own");
        QPointer<VelkFileDialog> dialog =
            new VelkFileDialog(ofTheWindow ? window_.get() : nullptr, QStringLiteral("Send"), QDir::tempPath(),
                               QString());
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        int answer = -1;
        QObject::connect(dialog.data(), &QDialog::finished, [&answer](int result) { answer = result; });
        dialog->open();
        ASSERT_TRUE(dialog->isVisible());

        window_->lockWithPasscode();
        ASSERT_FALSE(dialog.isNull());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(answer, int(QDialog::Rejected));
        window_->unlockPasscode();
        delete dialog.data();
    }
}

// A capture left running shows its frozen picture of the screen, the
// messenger's chat with it, full screen above every window: the lock ends it.
TEST_F(LockTest, TheLockEndsARunningCapture) {
    QPointer<ScreenShotPart> capture = new ScreenShotPart(nullptr, false, 0);
    ScreenShot::captureWindows.append(capture);
    capture->show();

    window_->lockWithPasscode();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(capture.isNull());
    EXPECT_TRUE(ScreenShot::captureWindows.isEmpty());
    delete capture.data();
    ScreenShot::captureWindows.clear();
}

// The field stays centred at a third of the screen's height as the window
// resizes; the button under the error band, the link centred under it.
TEST_F(LockTest, TheFieldStaysCentredAtAThirdOnResize) {
    window_->lockWithPasscode();
    for (const QSize &size : {QSize(800, 600), QSize(1333, 917), QSize(641, 481)}) {
        window_->resize(size);
        PasscodeWidget *screen = lock();
        const QSize page = screen->size();
        EXPECT_EQ(page, QSize(window_->width(), window_->height() - int(titleHeight)));
        EXPECT_EQ(screen->y(), int(titleHeight));
        FlatInput *field = screen->field();
        EXPECT_EQ(field->x(), (page.width() - field->width()) / 2);
        EXPECT_EQ(field->y(), page.height() / 3);
        EXPECT_EQ(screen->submitButton()->pos(),
                  QPoint(field->x(), field->y() + field->height() + int(passcodeErrorHeight)));
        const QRect link = screen->logoutLink()->geometry();
        EXPECT_LE(qAbs(link.center().x() - field->geometry().center().x()), 1);
    }
}

}  // namespace
