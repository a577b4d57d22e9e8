// How a capture ends offscreen: the collect sizes, saved files read back in
// their format, a failed write reported with its path, and confirm and
// collect ending the capture when there is no picture or no signed-in
// window to take it.
#include "screenshot_fixture.h"
#include "support/file_size_limit.h"
#include "support/modal_dialog.h"
#include "window_fixture.h"

#include "boxes/confirm_box.h"
#include "gui/file_dialog.h"
#include "gui/flat_label.h"
#include "window/background_widget.h"
#include "window/screenshot_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A picture of four coloured quadrants.
QPixmap quadrants(int w, int h) {
    QPixmap picture(w, h);
    QPainter p(&picture);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    return picture;
}

// What ImageMagick reads in the file: "<format> <width>x<height>".
QString identified(const QString& path) {
    QProcess identify;
    identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), path});
    if (!identify.waitForFinished(20000)) {
        return QStringLiteral("identify did not finish");
    }
    return QString::fromLatin1(identify.readAllStandardOutput()).trimmed();
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the save dialogs as they come up, one typed name each (an empty
// one cancels), and keeps the name each dialog proposed.
void answerSaveDialogs(QStringList typed, QStringList* proposed) {
    if (typed.isEmpty()) {
        return;
    }
    whenDialogShown<QFileDialog>([typed, proposed](QFileDialog* dialog) mutable {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        proposed->append(edit->text());
        const QString name = typed.takeFirst();
        answerSaveDialogs(typed, proposed);
        if (name.isEmpty()) {
            dialog->reject();
        } else {
            edit->setText(name);
            static_cast<QDialog*>(dialog)->accept();  // as the dialog's Save button does
        }
    });
}

TEST(ScreenShotCollect, TheThumbnailFitsAndOnlyALargeShotIsHalved) {
    struct Case {
        QSize shot;
        QSize full;
        QSize thumbnail;
    };
    const Case cases[] = {
        {{2000, 1000}, {2000, 1000}, {640, 320}},
        {{4000, 2500}, {2000, 1250}, {640, 400}},
        {{600, 800}, {600, 800}, {480, 640}},
        {{300, 200}, {300, 200}, {300, 200}},
        {{8192, 1000}, {4096, 500}, {640, 78}},
    };
    for (const Case& c : cases) {
        QImage shot(c.shot, QImage::Format_RGB32);
        shot.fill(Qt::gray);
        const ScreenShot::CollectPictures pictures = ScreenShot::collectPictures(shot);
        EXPECT_EQ(pictures.full.size(), c.full) << c.shot.width() << "x" << c.shot.height();
        EXPECT_EQ(pictures.thumbnail.size(), c.thumbnail) << c.shot.width() << "x" << c.shot.height();
    }
}

class ScreenShotSaveTest : public WindowTest {};

TEST_F(ScreenShotSaveTest, ASavedShotIsReadBackInTheFormatOfItsSuffix) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QPixmap picture = quadrants(120, 80);
    const struct {
        const char* name;
        const char* format;
    } cases[] = {{"shot.png", "PNG"}, {"shot.jpg", "JPEG"}, {"shot.jpeg", "JPEG"}, {"shot.bmp", "BMP"}};
    for (const auto& c : cases) {
        const QString path = folder.filePath(QLatin1String(c.name));
        EXPECT_TRUE(ScreenShot::writeShot(picture, path, window_.get())) << c.name;
        // ImageMagick names the BMP Qt writes "BMP3".
        const QStringList read = identified(path).split(QLatin1Char(' '));
        EXPECT_TRUE(read.value(0).startsWith(QLatin1String(c.format))) << c.name << " read as " << read.value(0).toStdString();
        EXPECT_EQ(read.value(1), QStringLiteral("120x80")) << c.name;
    }
    EXPECT_EQ(window_->layer(), nullptr);
    const QImage back(folder.filePath(QStringLiteral("shot.png")));
    EXPECT_EQ(back.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(back.pixelColor(110, 70), QColor(Qt::yellow));
}

// A shot saved over an earlier file on a disk that fills up midway.
TEST_F(ScreenShotSaveTest, AShotThatCannotBeWrittenWholeLeavesTheFileItWouldReplace) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("shot.bmp"));
    const QPixmap earlier = quadrants(40, 30);
    ASSERT_TRUE(earlier.toImage().save(path));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray before = kept.readAll();
    kept.close();
    {
        // An uncompressed shot of 1000 x 1000 needs megabytes.
        const FileSizeLimit full(64 * 1024);
        EXPECT_FALSE(ScreenShot::writeShot(quadrants(1000, 1000), path, window_.get()));
    }
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shot.bmp"});
    EXPECT_NE(window_->layer(), nullptr) << "the failure is told";
}

TEST_F(ScreenShotSaveTest, AFailedWriteShowsTheInformBoxWithThePath) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A file where the folder should be stops the write, whoever runs it
    // (a read-only folder does not stop root).
    QFile blocker(folder.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = folder.filePath(QStringLiteral("taken/shot.png"));
    EXPECT_FALSE(ScreenShot::writeShot(quadrants(20, 20), path, window_.get()));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_NE(window_->layer(), nullptr);
    auto* box = qobject_cast<InformBox*>(window_->layer()->box());
    ASSERT_NE(box, nullptr);
    FlatLabel* label = box->findChild<FlatLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains(path)) << label->text().toStdString();
}

// The dialog asks before replacing the name as typed; the suffix added
// after it must not replace a file it never asked about.
TEST_F(ScreenShotSaveTest, ANameTypedWithoutASuffixReplacesNoPngUnasked) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    dialogLastPath() = folder.path();
    const QString taken = folder.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(quadrants(40, 30).toImage().save(taken));
    const QByteArray before = contents(taken);

    QStringList proposed;
    answerSaveDialogs({QStringLiteral("shot"), QString()}, &proposed);
    ScreenShot::saveShot(quadrants(120, 80));
    QCoreApplication::processEvents();
    EXPECT_EQ(proposed.size(), 2) << "the dialog comes back for the whole name";
    EXPECT_EQ(proposed.value(1), QStringLiteral("shot.png"));
    EXPECT_EQ(contents(taken), before) << "cancelled, the earlier file stays";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shot.png"});

    // A free name is written as its PNG at once.
    proposed.clear();
    answerSaveDialogs({QStringLiteral("fresh")}, &proposed);
    ScreenShot::saveShot(quadrants(120, 80));
    QCoreApplication::processEvents();
    EXPECT_EQ(proposed.size(), 1);
    EXPECT_EQ(identified(folder.filePath(QStringLiteral("fresh.png"))), QStringLiteral("PNG 120x80"));
    EXPECT_EQ(contents(taken), before);
}

TEST_F(ScreenShotTest, ConfirmAndCollectWithoutAPictureOrASignedInWindowOnlyEndTheCapture) {
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    for (const char* action : {"confirm", "collect", "save"}) {
        ScreenShotPart* part = openSelected({10, 10}, {100, 100});
        // Offscreen the grab is blank, and no window is signed in.
        ASSERT_TRUE(part->grabShot().isNull());
        EXPECT_FALSE(part->bar()->collectButton()->isEnabled());
        if (QByteArray(action) == "confirm") {
            part->bar()->confirmButton()->click();
        } else if (QByteArray(action) == "collect") {
            part->collect();
        } else {
            key(part, Qt::Key_S, Qt::ControlModifier);
        }
        EXPECT_TRUE(ScreenShot::captureWindows.isEmpty()) << action;
        EXPECT_EQ(ScreenShot::activeCaptureScreen, -1) << action;
        settle();
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

}  // namespace
