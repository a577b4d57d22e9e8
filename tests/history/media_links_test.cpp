// Where downloaded files are saved and what the media links do on a click,
// with the desktop, the save dialog and the audio player recorded.

#include "../gui/picture_fixtures.h"
#include "media_recorders.h"

#include "app/media_records.h"
#include "history/file_opening.h"
#include "history/file_targets.h"
#include "history/history.h"
#include "history/media_links.h"
#include "history/media_shell.h"
#include "history/records/media_records.h"
#include "xmpp/cloud/velkcloudfiledownloader.h"
#include "storage/settingsvalues.h"
#include "storage/storagepaths.h"
#include "style_test_support.h"

#include "gui/image.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Clicks the links of photo, video, voice and document records, or calls the naming functions
// under them, and reads the outcome from three places: the shell's list of calls, the player's
// list of calls, and the record's own loader and file fields. The shell's members also script the
// answers: the path a dialog returns, whether a question is confirmed at once, and what happens
// while the dialog is open. Shell, player and settings are process-wide, so SetUp must install
// them before a click and TearDown must withdraw them. Most tests build records on the stack;
// those about freed records take them from App instead.
class MediaLinks : public ::testing::Test {
protected:
    // The settings outlive a test, so both download settings are put back here at the start of
    // each one. A test of this fixture may therefore change them without restoring them.
    void SetUp() override {
        startStylesAt(k100);
        // A fatal failure in SetUp makes gtest skip the test body, so no test writes files without
        // a folder of its own; TearDown still runs.
        ASSERT_TRUE(work.isValid());
        Local::setWorkingDir(work.path() + QLatin1Char('/'));
        // Only named here, not created: finding a target is what has to create the folder.
        shell.downloads = work.filePath(QStringLiteral("Downloads"));
        Local::settings().askDownloadPath = false;
        Local::settings().downloadPath.clear();
        setMediaShell(&shell);
        setMediaPlayer(&player);
    }
    // The hooks were given the addresses of fixture members, which are destroyed after TearDown.
    // They are cleared first so that nothing can reach a dead shell or player.
    void TearDown() override {
        setMediaShell(nullptr);
        setMediaPlayer(nullptr);
        Local::setWorkingDir(QString());
    }

    // Makes the parent folders, replaces any earlier content and returns the path, so a call can
    // stand inside a larger expression. The file is closed on return, so the bytes are on disk
    // before the caller looks.
    QString write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Asks for a target with false as the fifth argument, which means without a dialog. The call
    // is not a pure lookup: the name it returns counts as taken afterwards, so a second call with
    // the same name gives a numbered one.
    static QString plainTarget(const QString& name) {
        return sanitizeFileName(QStringLiteral("Save file"), QString(), QStringLiteral("doc"), name, false,
                                QStringLiteral("."));
    }

    QTemporaryDir work;
    // Writes down each request as a text of a verb and its operands, such as "open path" or "ask
    // title|filter|name", in the order they came.
    RecordingShell shell;
    // Its state is set by the test, not by the calls it receives: after "play" it still reports
    // whatever the test last gave it.
    RecordingPlayer player;
};

// Walks through the values of the download folder setting in one go: empty, "tmp" and a path. The
// setting is read at every call, so a change between two calls moves the next target.
TEST_F(MediaLinks, WithoutAQuestionFilesGoToTheDownloadFolderUnderAFreeName) {
    const QString folder = shell.downloads + QLatin1Char('/');
    EXPECT_EQ(plainTarget(QStringLiteral("a:b?c.txt")), folder + QStringLiteral("a_b_c.txt"));
    // The folder was made for it.
    EXPECT_TRUE(QDir(folder).exists());
    // Puts a real file where the name just handed out points. The next request finds it and counts
    // from 2, with the number before the extension.
    write(folder + QStringLiteral("a_b_c.txt"), "1");
    EXPECT_EQ(plainTarget(QStringLiteral("a:b?c.txt")), folder + QStringLiteral("a_b_c (2).txt"));
    write(folder + QStringLiteral("a_b_c (2).txt"), "2");
    EXPECT_EQ(plainTarget(QStringLiteral("a:b?c.txt")), folder + QStringLiteral("a_b_c (3).txt"));
    // A line break is replaced like a forbidden character, and a name without an extension gets
    // none added.
    EXPECT_EQ(plainTarget(QStringLiteral("two\nlines")), folder + QStringLiteral("two_lines"));

    // No name: a dated one of the prefix.
    const QString dated = QFileInfo(plainTarget(QString())).fileName();
    EXPECT_TRUE(dated.startsWith(QStringLiteral("doc_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))))
        << dated.toStdString();
    EXPECT_TRUE(dated.endsWith(QStringLiteral(".unknown")));

    // "tmp": the data folder's temporary downloads, made when missing.
    Local::settings().downloadPath = QStringLiteral("tmp");
    EXPECT_EQ(plainTarget(QStringLiteral("x.pdf")), Local::tempDownloadsPath() + QStringLiteral("x.pdf"));
    EXPECT_TRUE(QDir(Local::tempDownloadsPath()).exists());
    // Any other value is the folder itself.
    Local::settings().downloadPath = work.filePath(QStringLiteral("mine"));
    // The same x.pdf was handed out for the temporary folder just before and still gets no number
    // here: a name is taken only within its folder.
    EXPECT_EQ(plainTarget(QStringLiteral("x.pdf")), work.filePath(QStringLiteral("mine/x.pdf")));
    // None of the calls above may have reached the dialog or the desktop.
    EXPECT_TRUE(shell.calls.isEmpty());
}

// Nothing is written to disk between these calls, so the numbers can come only from the names
// remembered as handed out.
TEST_F(MediaLinks, FilesOfOneNameDownloadedTogetherGetNamesOfTheirOwn) {
    // Neither download has made its file when the next one asks: each name
    // is free only once.
    const QString folder = shell.downloads + QLatin1Char('/');
    EXPECT_EQ(plainTarget(QStringLiteral("report.pdf")), folder + QStringLiteral("report.pdf"));
    EXPECT_EQ(plainTarget(QStringLiteral("report.pdf")), folder + QStringLiteral("report (2).pdf"));
    EXPECT_EQ(plainTarget(QStringLiteral("report.pdf")), folder + QStringLiteral("report (3).pdf"));
    // Counting belongs to the name, not to the folder: three reports do not push the first
    // notes.pdf to a number.
    EXPECT_EQ(plainTarget(QStringLiteral("notes.pdf")), folder + QStringLiteral("notes.pdf"));
    // The download folder may not tell capitals from small letters.
    EXPECT_EQ(plainTarget(QStringLiteral("REPORT.PDF")), folder + QStringLiteral("REPORT (4).PDF"));
    // Names are compared without regard to case but returned as they were asked for. With
    // notes.pdf taken, Notes.pdf becomes number 2, just as REPORT.PDF became 4 after three reports
    // in small letters.
    EXPECT_EQ(plainTarget(QStringLiteral("Notes.pdf")), folder + QStringLiteral("Notes (2).pdf"));
    // Files of no name are dated to the second: two in one second differ.
    const QString first = plainTarget(QString()), second = plainTarget(QString());
    EXPECT_NE(first, second);
    // The number of the second one goes before .unknown, as it does before a real extension.
    EXPECT_TRUE(second.endsWith(QStringLiteral(".unknown"))) << second.toStdString();
}

// The limit counts bytes, not characters. The 300 letters are 300 bytes, while the 200 wide
// characters are 600 bytes in UTF-8 though fewer than 255 characters, so a cut by length alone
// would let them through.
TEST_F(MediaLinks, ALongNameReceivedAgainGetsAFreeNameThatFits) {
    // Names cut to the longest a file may have, the second copy's number
    // included; each can be made.
    for (const QString& stem : {QString(300, QLatin1Char('n')), QString(200, QChar(0x4E2D))}) {
        QStringList made;
        for (int copy = 1; copy <= 3; ++copy) {
            const QString target = plainTarget(stem + QStringLiteral(".pdf"));
            const QString name = QFileInfo(target).fileName();
            EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
            // The first copy of the letters can keep 251 of them beside ".pdf". For the second, "
            // (2).pdf" takes 8 bytes and leaves at most 247, so the stem has to be cut again once
            // the number is known.
            EXPECT_TRUE(name.endsWith(copy == 1 ? QStringLiteral(".pdf") : QStringLiteral(" (%1).pdf").arg(copy)))
                << name.toStdString();
            QFile file(target);
            // Creating the file asks the file system itself whether the name fits, and makes the
            // name taken on disk for the next copy.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
            made << target;
        }
        // removeDuplicates returns how many entries it dropped. Zero means the cut never removed
        // the number that tells the copies apart.
        EXPECT_EQ(made.removeDuplicates(), 0);
    }
    // A name that is all extension is dated: the date and the prefix fit
    // beside it, the real extension kept where there is one.
    for (const QString& name : {QLatin1Char('.') + QString(300, QLatin1Char('n')),
                                QLatin1Char('.') + QString(300, QLatin1Char('n')) + QStringLiteral(".pdf")}) {
        const QString target = plainTarget(name);
        const QString file = QFileInfo(target).fileName();
        EXPECT_LE(file.toUtf8().size(), 255) << file.toStdString();
        EXPECT_TRUE(file.startsWith(QStringLiteral("doc_"))) << file.toStdString();
        // For the first name the last four characters are "nnnn", the end of its overlong
        // extension; for the second they are ".pdf".
        EXPECT_TRUE(file.endsWith(name.right(4))) << file.toStdString();
        QFile made(target);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly)) << made.errorString().toStdString();
        // The name the save dialog proposes fits the same way.
        shell.calls.clear();
        // True as the fifth argument brings up the dialog although askDownloadPath is off in this
        // test.
        sanitizeFileName(QStringLiteral("Save file"), QString(), QStringLiteral("doc"), name, true, QStringLiteral("."));
        ASSERT_EQ(shell.calls.size(), 1);
        // The recorded text is "ask title|filter|name" with an empty filter here, so everything
        // from the third field on is the proposed name.
        const QString proposed = shell.calls.first().section(QLatin1Char('|'), 2);
        EXPECT_LE(proposed.toUtf8().size(), 255) << proposed.toStdString();
        EXPECT_TRUE(proposed.endsWith(name.right(4))) << proposed.toStdString();
    }
}

// Compares safeFileName alone, without a folder or a search for a free name. Forbidden and
// invisible characters become one underscore each, device names get one in front, dots and spaces
// at the end are dropped, and a long stem is cut while its extension stays.
TEST_F(MediaLinks, APeersFileNameIsMadeSafe) {
    const QString longStem(300, QLatin1Char('n'));
    // 83 characters of three bytes make 249, and ".pdf" brings that to 253. One more character
    // would make 256, so the result stays two bytes short of the limit rather than splitting a
    // character.
    const QString wideStem = QString(200, QChar(0x4E2D));
    const struct {
        // May contain a zero character. That row passes its length of 12 to fromUtf16, which would
        // otherwise stop after "nul".
        QString name;
        // A device name counts only when it is the whole part before the first dot, trailing
        // spaces aside. So "Com9.tar.gz" gets its underscore, while "console.txt", "com10.txt" and
        // "nul x.txt" stay as they are.
        QString safe;
    } cases[] = {
        {QStringLiteral("a\\b/c:d*e?f\"g<h>i|j"), QStringLiteral("a_b_c_d_e_f_g_h_i_j")},
        {QString::fromUtf16(u"nul\0byte\ttab", 12), QStringLiteral("nul_byte_tab")},
        // The right-to-left override that makes "gpj.exe" look like a
        // picture's name, and other invisible format characters.
        {QStringLiteral("photo") + QChar(0x202E) + QStringLiteral("gpj.exe"), QStringLiteral("photo_gpj.exe")},
        {QStringLiteral("zero") + QChar(0x200B) + QStringLiteral("width"), QStringLiteral("zero_width")},
        {QStringLiteral("CON"), QStringLiteral("_CON")},
        {QStringLiteral("lpt1.txt"), QStringLiteral("_lpt1.txt")},
        {QStringLiteral("Com9.tar.gz"), QStringLiteral("_Com9.tar.gz")},
        {QStringLiteral("console.txt"), QStringLiteral("console.txt")},
        // Windows ignores spaces before the extension and counts 0 and the
        // superscript digits as port numbers: these open a device too.
        {QStringLiteral("nul .txt"), QStringLiteral("_nul .txt")},
        {QStringLiteral("AUX  .pdf"), QStringLiteral("_AUX  .pdf")},
        {QStringLiteral("com0.zip"), QStringLiteral("_com0.zip")},
        {QStringLiteral("LPT") + QChar(0x00B9) + QStringLiteral(".log"),
         QStringLiteral("_LPT") + QChar(0x00B9) + QStringLiteral(".log")},
        {QStringLiteral("com") + QChar(0x00B3), QStringLiteral("_com") + QChar(0x00B3)},
        {QStringLiteral("com10.txt"), QStringLiteral("com10.txt")},
        {QStringLiteral("nul x.txt"), QStringLiteral("nul x.txt")},
        {QStringLiteral("report. . ."), QStringLiteral("report")},
        {QStringLiteral("..."), QString()},
        {longStem + QStringLiteral(".pdf"), QString(251, QLatin1Char('n')) + QStringLiteral(".pdf")},
        // Cut by whole characters of three bytes each: 83 of them and ".pdf".
        {wideStem + QStringLiteral(".pdf"), QString(83, QChar(0x4E2D)) + QStringLiteral(".pdf")},
        {QStringLiteral("music ") + QChar(0xD83C) + QChar(0xDFB5) + QStringLiteral(".mp3"),
         QStringLiteral("music ") + QChar(0xD83C) + QChar(0xDFB5) + QStringLiteral(".mp3")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safeFileName(c.name), c.safe) << c.name.toStdString();
        // Checked apart from the exact result, so a row added with an expected name that is itself
        // too long still fails.
        EXPECT_LE(safeFileName(c.name).toUtf8().size(), 255);
    }
}

// Only the first group of the filter is changed. An extension already at its front, in either
// case, leaves the filter as it was; another one is put in front in the spelling it was given.
TEST_F(MediaLinks, TheDialogFilterOffersTheNamesExtensionFirst) {
    const QString video = QStringLiteral("MP4 Video (*.mp4);;All files (*.*)");
    const struct {
        QString filter;
        // Given without its dot. One that holds a hyphen is refused.
        QString extension;
        // Empty where the filter cannot be extended: a refused extension, no second group after
        // ";;", or a first group without a pattern in brackets.
        QString result;
    } cases[] = {
        {video, QString(), video},
        {video, QStringLiteral("MP4"), video},
        {video, QStringLiteral("mov"), QStringLiteral("MP4 Video (*.mov *.mp4);;All files (*.*)")},
        {video, QStringLiteral("MOV"), QStringLiteral("MP4 Video (*.MOV *.mp4);;All files (*.*)")},
        {video, QStringLiteral("tar-gz"), QString()},
        {QStringLiteral("MP4 Video (*.mp4)"), QStringLiteral("mov"), QString()},
        {QStringLiteral("Anything;;All files (*.*)"), QStringLiteral("mov"), QString()},
        // An extension listed later moves to the front.
        {QStringLiteral("Images (*.png *.jpg *.gif);;All files (*.*)"), QStringLiteral("gif"),
         QStringLiteral("Images (*.gif *.png *.jpg);;All files (*.*)")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filterWithExtensionFirst(c.filter, c.extension), c.result)
            << c.filter.toStdString() << " / " << c.extension.toStdString();
    }
}

// Follows one record through several saves. Each save that starts a loader is cancelled before the
// next, so that a loader seen later can only come from the call just made.
TEST_F(MediaLinks, SaveAsAsksBeforeAnotherExtension) {
    DocumentRecord document(QStringLiteral("doc-1"));
    // A date of 0 means the record has no data yet and stops every save, as the end of this test
    // shows, so a date other than 0 is needed for anything to happen.
    document.date = 1;
    document.fileName = QStringLiteral("song.mp3");
    document.mimeType = QStringLiteral("audio/mpeg");

    // The question about the extension is left unanswered, which must hold the save back.
    shell.confirmAll = false;
    shell.chosen = work.filePath(QStringLiteral("song.txt"));
    // True asks for a place even though askDownloadPath is off.
    DocumentSaveLink::save(&document, true);
    ASSERT_EQ(shell.calls.size(), 2);
    EXPECT_TRUE(shell.calls[0].startsWith(QStringLiteral("ask Save file|"))) << shell.calls[0].toStdString();
    EXPECT_TRUE(shell.calls[0].endsWith(QStringLiteral("|song.mp3")));
    EXPECT_EQ(shell.calls[1], QStringLiteral("confirm The extension is not"));
    // The loader may start only after the confirmation, so an open question leaves none.
    EXPECT_FALSE(document.loader);

    // The same extension goes at once.
    shell.calls.clear();
    shell.chosen = work.filePath(QStringLiteral("copy.mp3"));
    DocumentSaveLink::save(&document, true);
    EXPECT_EQ(shell.calls.size(), 1);
    ASSERT_TRUE(document.loader);
    // The chosen path is used as it is, without a search for a free name.
    EXPECT_EQ(document.loader->targetPath(), shell.chosen);
    document.cancel(false);

    // A name without a dot never asks; a cancelled dialog changes nothing.
    document.fileName = QStringLiteral("README");
    shell.calls.clear();
    shell.chosen = work.filePath(QStringLiteral("readme.txt"));
    DocumentSaveLink::save(&document, true);
    EXPECT_EQ(shell.calls.size(), 1);
    ASSERT_TRUE(document.loader);
    document.cancel(false);
    // An empty path is how the shell reports a cancelled dialog.
    shell.chosen.clear();
    DocumentSaveLink::save(&document, true);
    EXPECT_FALSE(document.loader);

    // No data yet: nothing at all.
    document.date = 0;
    shell.calls.clear();
    DocumentSaveLink::save(&document, true);
    EXPECT_TRUE(shell.calls.isEmpty());
}

// Five left clicks with the player put into another state before each one after the first. Playing
// and paused both send the same toggle and leave it to the player which way it goes; finishing and
// stopped start the message from the beginning.
TEST_F(MediaLinks, AVoiceMessagePlaysPausesResumesAndStartsAgainWhileFading) {
    AudioRecord voice(QStringLiteral("voice-1"));
    voice.date = 1;
    // Bytes in memory are enough to play from; this record has no file.
    voice.data = QByteArray("ID3 bytes of a voice message");
    AudioOpenLink link(&voice);
    link.onClick(Qt::RightButton);
    EXPECT_TRUE(player.calls.isEmpty());

    link.onClick(Qt::LeftButton);
    player.state = AudioPlayerPlaying;
    link.onClick(Qt::LeftButton);
    player.state = AudioPlayerPaused;
    link.onClick(Qt::LeftButton);
    player.state = AudioPlayerFinishing;
    link.onClick(Qt::LeftButton);
    player.state = AudioPlayerStoppedAtEnd;
    link.onClick(Qt::LeftButton);
    EXPECT_EQ(player.calls, (QStringList{"play voice voice-1", "pauseResume 4", "pauseResume 4", "play voice voice-1",
                                         "play voice voice-1"}));

    // Nothing to play: downloaded first, to play when it arrives.
    AudioRecord remote(QStringLiteral("voice-2"));
    remote.date = 1;
    remote.mimeType = QStringLiteral("audio/mp3");
    // The link is a temporary that is gone after this line, so the download has to live in the
    // record.
    AudioOpenLink(&remote).onClick(Qt::LeftButton);
    ASSERT_TRUE(remote.downloader);
    EXPECT_EQ(remote.file.openOnSave, 1);
    EXPECT_EQ(remote.file.openOnSaveId, QStringLiteral("voice-2"));
    remote.cancel(false);
    // Cancelling also withdraws the wish to play on arrival; otherwise a later plain save would
    // start playback.
    EXPECT_EQ(remote.file.openOnSave, 0);
    // A failed one is left alone.
    remote.file.status = -1;
    // Unlike a document, which is tried again after a failure, a failed voice message does not
    // start another download on a click.
    AudioOpenLink(&remote).onClick(Qt::LeftButton);
    EXPECT_FALSE(remote.downloader);
}

// One record is pointed at a picture, a desktop entry, a text file and finally a removed file. The
// same open link gives a different result for each, since the choice is made at the click.
TEST_F(MediaLinks, ADocumentOpensShowsItsFolderOrIsOfferedToOtherPrograms) {
    PictureFixtures pictures;
    const QString gif = pictures.gif(QStringLiteral("moving.gif"), 20, 20, 3, 10);
    ASSERT_FALSE(gif.isEmpty());
    DocumentRecord document(QStringLiteral("doc-2"));
    document.date = 1;
    document.file.location = LocalFileRecord::fromPath(gif);
    // No message link under the mouse: an animated picture opens outside.
    DocumentOpenLink(&document).onClick(Qt::LeftButton);
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("open ") + gif});

    // A program a peer sent is shown in its folder, never started.
    const QString entry = write(work.filePath(QStringLiteral("update.desktop")), "[Desktop Entry]\nExec=sh\n");
    const QString script = write(work.filePath(QStringLiteral("notes")), "#!/bin/sh\necho hi\n");
    const QString text = write(work.filePath(QStringLiteral("notes.txt")), "plain words\n");
    EXPECT_TRUE(isRunnableFile(entry));
    EXPECT_TRUE(isRunnableFile(script));
    EXPECT_FALSE(isRunnableFile(text));
    // The script has neither an execute permission nor an extension, so it must have been
    // recognised by its content.
    EXPECT_FALSE(QFileInfo(script).isExecutable());
    shell.calls.clear();
    document.file.location = LocalFileRecord::fromPath(entry);
    DocumentOpenLink(&document).onClick(Qt::LeftButton);
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("folder ") + entry});

    // Saving a file that is here offers the programs that open it, then the
    // desktop's own choice.
    shell.calls.clear();
    document.file.location = LocalFileRecord::fromPath(text);
    // With the file already here, the save link downloads nothing: it asks for the menu of
    // programs and then for the desktop's own choice.
    DocumentSaveLink(&document).onClick(Qt::LeftButton);
    DocumentOpenInFolderLink(&document).onClick(Qt::LeftButton);
    EXPECT_EQ(shell.calls, (QStringList{QStringLiteral("menu ") + text, QStringLiteral("openWith ") + text,
                                        QStringLiteral("folder ") + text}));

    // Gone from disk: downloaded to open when it arrives, also after a
    // failed try.
    ASSERT_TRUE(QFile::remove(text));
    document.fileName = QStringLiteral("notes.txt");
    document.file.status = -1;
    shell.calls.clear();
    DocumentOpenLink(&document).onClick(Qt::LeftButton);
    ASSERT_TRUE(document.loader);
    EXPECT_EQ(document.loader->targetPath(), shell.downloads + QStringLiteral("/notes.txt"));
    EXPECT_EQ(document.file.openOnSave, 1);
    // The click turns the failed status back to 1, which lets the download start again.
    EXPECT_EQ(document.file.status, 1);
    DocumentCancelLink(&document).onClick(Qt::LeftButton);
    EXPECT_FALSE(document.loader);
    EXPECT_EQ(document.file.openOnSave, 0);
}

TEST_F(MediaLinks, AVideoOpensItsCopyOrDownloadsToOpenIt) {
    VideoRecord video(QStringLiteral("video-1"));
    video.date = 1;
    // Only the left button acts.
    VideoOpenLink(&video).onClick(Qt::MiddleButton);
    EXPECT_FALSE(video.loader);
    VideoOpenLink(&video).onClick(Qt::LeftButton);
    ASSERT_TRUE(video.loader);
    EXPECT_TRUE(QFileInfo(video.loader->targetPath()).fileName().startsWith(QStringLiteral("video_")));
    // The record has no file name, so the target is a dated one with the video prefix and this
    // extension.
    EXPECT_TRUE(video.loader->targetPath().endsWith(QStringLiteral(".mp4")));
    EXPECT_EQ(video.file.openOnSave, 1);
    VideoCancelLink(&video).onClick(Qt::LeftButton);
    EXPECT_FALSE(video.loader);

    // Asked where to save when the user wants to be asked.
    Local::settings().askDownloadPath = true;
    shell.chosen = work.filePath(QStringLiteral("clip.mov"));
    VideoSaveLink(&video).onClick(Qt::LeftButton);
    // Choosing clip.mov against a filter of mp4 brings up no second question, unlike a document
    // saved under another extension.
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_TRUE(shell.calls[0].startsWith(QStringLiteral("ask Save video|MP4 Video (*.mp4);;All files (*.*)|video_")))
        << shell.calls[0].toStdString();
    ASSERT_TRUE(video.loader);
    EXPECT_EQ(video.loader->targetPath(), shell.chosen);
    video.cancel(false);

    const QString copy = write(work.filePath(QStringLiteral("here.mp4")), "frames");
    video.file.location = LocalFileRecord::fromPath(copy);
    shell.calls.clear();
    VideoOpenLink(&video).onClick(Qt::LeftButton);
    // The local copy opens without a dialog although askDownloadPath is still on: the place is
    // asked only when there is something to save.
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("open ") + copy});
}

// The save dialog runs an event loop of its own, in which a reload of the
// chat data (the security mode changed) or the log-out may free the record
// the click was on.
TEST_F(MediaLinks, TheChatDataGoingWhileTheSaveDialogIsOpenLeavesItsRecordsAlone) {
    Local::settings().askDownloadPath = true;
    // A path is chosen, so a click that missed the clearing would go on to save. An empty one
    // would end the click anyway and prove nothing.
    shell.chosen = work.filePath(QStringLiteral("kept.bin"));
    // Runs inside the dialog call, while the code that opened it still has a pointer to the record
    // on its stack.
    shell.whileAsking = [] { Histories::clear(); };
    App::FileValues values;
    values.date = 1;
    const QString notes = QStringLiteral("notes.txt");
    const struct {
        const char* click;
        // Deferred, because the clearing in one case frees the records of all: each case must make
        // its record right before its click.
        std::function<void()> run;
    } cases[] = {
        {"open a video",
         [&] { VideoOpenLink(App::videoSet(QStringLiteral("gone-1"), values, 8, 8, 1)).onClick(Qt::LeftButton); }},
        {"open a voice message",
         [&] {
             AudioOpenLink(App::audioSet(QStringLiteral("gone-2"), values, QStringLiteral("audio/mp3"), 1))
                 .onClick(Qt::LeftButton);
         }},
        {"open a file",
         [&] { DocumentOpenLink::openDocument(App::documentSet(QStringLiteral("gone-3"), values, notes)); }},
        {"save a file as",
         [&] { DocumentSaveLink::save(App::documentSet(QStringLiteral("gone-4"), values, notes), true); }},
    };
    for (const auto& c : cases) {
        shell.calls.clear();
        c.run();
        // The question, and nothing after it.
        ASSERT_EQ(shell.calls.size(), 1) << c.click;
        EXPECT_TRUE(shell.calls[0].startsWith(QStringLiteral("ask "))) << c.click;
    }
}

// The question about another extension is a box answered later, when the
// chat data may have gone and freed the record.
TEST_F(MediaLinks, AnExtensionQuestionAnsweredAfterTheChatDataWentSavesNothing) {
    shell.confirmAll = false;
    shell.chosen = work.filePath(QStringLiteral("song.txt"));
    App::FileValues values;
    values.date = 1;
    // The first round is the control: with the record still alive, the same late answer starts the
    // download. Without it, a question that never saved would pass too.
    for (const bool reloaded : {false, true}) {
        const QString id = reloaded ? QStringLiteral("asked-2") : QStringLiteral("asked-1");
        // Emptied so that the check below sees the question of this round, not of the last.
        shell.pending = nullptr;
        DocumentSaveLink::save(App::documentSet(id, values, QStringLiteral("song.mp3")), true);
        ASSERT_TRUE(shell.pending) << reloaded;
        if (reloaded) {
            Histories::clear();
        }
        shell.pending();
        // Looked up again by id, because after the clearing the pointer given to save no longer
        // leads to a living record.
        DocumentRecord* document = App::documentRecordById(id);
        EXPECT_EQ(bool(document->loader), !reloaded);
        document->cancel(false);
    }
}

// The type name is the only thing that tells links apart once they are held as ITextLink; layout
// tests rely on it to see what lies under a point.
TEST_F(MediaLinks, LinksTellTheirKindByName) {
    PhotoRecord photo(QStringLiteral("p"), 0, blankImage(), blankImage(), blankImage());
    VideoRecord video(QStringLiteral("v"));
    AudioRecord audio(QStringLiteral("a"));
    DocumentRecord document(QStringLiteral("d"));
    const std::vector<std::pair<std::shared_ptr<ITextLink>, const char*>> links = {
        {std::make_shared<PhotoLink>(&photo), "PhotoLink"},
        {std::make_shared<VideoOpenLink>(&video), "VideoOpenLink"},
        {std::make_shared<VideoSaveLink>(&video), "VideoSaveLink"},
        {std::make_shared<VideoCancelLink>(&video), "VideoCancelLink"},
        {std::make_shared<AudioOpenLink>(&audio), "AudioOpenLink"},
        {std::make_shared<AudioSaveLink>(&audio), "AudioSaveLink"},
        {std::make_shared<AudioCancelLink>(&audio), "AudioCancelLink"},
        {std::make_shared<DocumentOpenLink>(&document), "DocumentOpenLink"},
        {std::make_shared<DocumentSaveLink>(&document), "DocumentSaveLink"},
        {std::make_shared<DocumentCancelLink>(&document), "DocumentCancelLink"},
        {std::make_shared<DocumentOpenInFolderLink>(&document), "DocumentOpenInFolderLink"},
        {std::make_shared<DocumentSaveAsLink>(&document), "DocumentSaveAsLink"},
    };
    for (const auto& [link, name] : links) {
        EXPECT_EQ(link->type(), QLatin1String(name));
        // Records without data: no click does anything.
        link->onClick(Qt::LeftButton);
    }
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_FALSE(video.loader || audio.downloader || document.loader);
}

// The shorter side is brought to 36 and the other follows. A 300 by 100 picture becomes 108 by 36,
// and a 50 by 100 one 36 by 72, so a tall preview is higher than 36.
TEST_F(MediaLinks, TheReplyPreviewIsTheThumbnailAtTheBarsHeight) {
    QPixmap wide(300, 100);
    wide.fill(Qt::red);
    PhotoRecord photo(QStringLiteral("p"), 1, imageFromPixmap(wide, "PNG"), blankImage(), blankImage());
    photo.adopt(photo.thumb);
    Image* preview = photo.replyPreview();
    ASSERT_NE(preview, blankImage());
    EXPECT_EQ(preview->width(), 108);
    EXPECT_EQ(preview->height(), 36);
    // The same pointer comes back, so the scaled picture is made once and kept.
    EXPECT_EQ(photo.replyPreview(), preview);

    PhotoRecord bare(QStringLiteral("q"), 1, blankImage(), blankImage(), blankImage());
    // Without a thumbnail the shared blank image itself is returned, not a scaled copy, so callers
    // can compare against it.
    EXPECT_EQ(bare.replyPreview(), blankImage());

    DocumentRecord document(QStringLiteral("d"));
    QPixmap tall(50, 100);
    tall.fill(Qt::blue);
    document.thumb = imageFromPixmap(tall, "PNG");
    document.adopt(document.thumb);
    EXPECT_EQ(document.replyPreview()->width(), 36);
    EXPECT_EQ(document.replyPreview()->height(), 72);
}

// The sound is an ordinary voice record with its bytes already in memory, so it plays without a
// download.
TEST(MessageSound, OneRecordOfTheRingForTheWholeProcess) {
    AudioRecord* sound = messageSoundRecord();
    EXPECT_EQ(sound, messageSoundRecord());
    // 36 characters is the length of a UUID written with its hyphens.
    EXPECT_EQ(sound->id.size(), 36);
    EXPECT_EQ(sound->file.cloudKey.second, sound->id + QStringLiteral("_:/audio/art/ring.mp3"));
    EXPECT_EQ(sound->file.openOnSaveId, sound->id);
    EXPECT_EQ(sound->duration, 1);
    EXPECT_FALSE(sound->file.encrypted);
    EXPECT_EQ(sound->size, sound->data.size());
}

}  // namespace
