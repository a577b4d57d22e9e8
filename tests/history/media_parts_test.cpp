// The photo and video parts of message items and the size and duration
// texts every screen shows.

#include "held_loader.h"
#include "history_fixture.h"
#include "media_recorders.h"
#include "style_test_support.h"
#include "../gui/picture_fixtures.h"

#include "app/media_records.h"
#include "gui/image.h"
#include "history/history_message.h"
#include "app/interaction_slots.h"
#include "gui/animated_gif.h"
#include "gui/cloud_image_loader.h"
#include "history/media_audio.h"
#include "history/media_common.h"
#include "history/media_document.h"
#include "history/media_links.h"
#include "history/media_photo.h"
#include "history/media_texts.h"
#include "history/media_video.h"
#include "history/records/media_records.h"
#include "style/style_constants.h"
#include "storage/localfilekeys.h"
#include "xmpp/model/attachment.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Builds messages with made-up attachments, adds them to a chat and checks the sizes, labels,
// links and downloads of their media parts. MediaParts makes the messages; AudioDocumentParts adds
// the recording shell and player, lays items out in a row of 800 and can paint them. The order
// matters: a part is measured, then resized, and only then asked what lies under a point or drawn,
// and drawing may itself start a download. The style scale, the hovered message and the image
// loader factory are process-wide, so a test that changes one puts it back before it ends.
TEST(MediaTexts, SizesProgressAndDurations) {
    const std::pair<qint64, const char*> sizes[] = {
        {0, "0 B"},          {512, "512 B"},          {1023, "1023 B"},       {1024, "1.0 KB"},
        {1535, "1.4 KB"},    {1048575, "1023.9 KB"},  {1048576, "1.0 MB"},    {12897484, "12.2 MB"},
        {-5, "-5 B"},        {5368709120LL, "5120.0 MB"},
    };
    // Tenths are cut off, not rounded: 1535 bytes are 1.499 KB and show as 1.4, and one byte below
    // a megabyte shows as 1023.9 KB. There is no unit above MB, and a negative size stays in
    // bytes.
    for (const auto& [size, text] : sizes) {
        EXPECT_EQ(formatSizeText(size), QString::fromLatin1(text)) << size;
    }
    const struct {
        qint64 done, total;
        const char* text;
    } progress[] = {
        {-5, 100, "0 / 100 B"},
        {5000, 2000, "1 / 1 KB"},
        {1048576, 3145728, "1.0 / 3.0 MB"},
        {3 * 1024 + 500, 40 * 1024, "3 / 40 KB"},
        {3000000000LL, 6000000000LL, "2861.0 / 5722.0 MB"},
    };
    // Both numbers share one unit, and the done part is held between 0 and the total, so 5000 of
    // 2000 shows as 1 / 1 KB. Kilobytes are whole here, while megabytes keep a tenth.
    for (const auto& c : progress) {
        EXPECT_EQ(formatTransferProgressText(c.done, c.total), QString::fromLatin1(c.text)) << c.done;
    }
    const std::pair<qint64, const char*> gigabytes[] = {
        {512, "512.0B"},      {1023, "1023.0B"},           {1024, "1.0KB"},
        {1536, "1.5KB"},      {2147483648LL, "2.0GB"},     {5497558138880LL, "5120.0GB"},
    };
    // This variant goes up to GB, writes no space before the unit and gives even plain bytes a
    // tenth.
    for (const auto& [size, text] : gigabytes) {
        EXPECT_EQ(formatSizeTextGb(size), QString::fromLatin1(text)) << size;
    }
    const std::pair<qint64, const char*> durations[] = {
        {0, "00:00"}, {7, "00:07"}, {59, "00:59"}, {65, "01:05"}, {3600, "1:00:00"}, {3725, "1:02:05"},
        // A length below 0, which only a peer's message can state, is no time.
        {-5, "00:00"}, {-3725, "00:00"},
    };
    // Hours appear only from 3600 seconds on and are not padded: 3725 is 1 hour, 2 minutes and 5
    // seconds, so 1:02:05.
    for (const auto& [seconds, text] : durations) {
        EXPECT_EQ(formatDurationText(seconds), QString::fromLatin1(text)) << seconds;
    }
    EXPECT_EQ(formatDurationAndSize(12, 9523), QStringLiteral("00:12, 9.2 KB"));
    EXPECT_EQ(durationSeparator(), QStringLiteral(" / "));
}

class MediaParts : public HistoryTest {
protected:
    // Makes a stored message but adds it to no chat, so a test can still change the attachment.
    // Both keys are built from the id, so messages with different ids never share a picture or
    // file.
    Xmpp::Message* media(const QString& id, Xmpp::Message::ChatMessageType type, int width, int height,
                         const QString& with = QStringLiteral("u2"),
                         Xmpp::Message::MessageDir dir = Xmpp::Message::Recv) {
        Xmpp::Message* message = stored(id, with, at(5, 10), dir);
        message->setType(type);
        Xmpp::Attachment attachment;
        attachment.key = id + QStringLiteral("-key");
        attachment.thumbKey = id + QStringLiteral("-thumb");
        attachment.width = width;
        attachment.height = height;
        // Shows as "9.2 KB", and is far below the size up to which voice messages download by
        // themselves.
        attachment.size = 9523;
        // To change one field later, tests read the attachment, alter their copy and set it again
        // before the message is added.
        message->setAttachment(attachment);
        return message;
    }
};

// A picture is shrunk, never enlarged, until both sides fit the smaller of 420 and the row. 300 by
// 3000 becomes 42 by 420 in a wide row and 30 by 300 in a row of 300, so the row limits the height
// as well.
TEST_F(MediaParts, APhotoIsSizedWithinItsBoundsAndTheRow) {
    const struct {
        int width, height, row;
        // The first two are the picture as drawn, the next two the part around it, which is never
        // under 100 on a side. So 50 by 50 is drawn as it is inside 100 by 100. The last is the
        // picture's own width, again at least 100.
        int pixWidth, pixHeight, itemWidth, itemHeight, maxWidth;
    } cases[] = {
        {2000, 1000, 600, 420, 210, 420, 210, 2000},
        {300, 3000, 600, 42, 420, 100, 420, 300},
        {300, 3000, 300, 30, 300, 100, 300, 300},
        {50, 50, 600, 50, 50, 100, 100, 100},
        {420, 420, 600, 420, 420, 420, 420, 420},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        HistoryPhoto photo(media(QStringLiteral("photo-%1").arg(n++), Xmpp::Message::Image, c.width, c.height),
                           QString(), nullptr);
        // Has to come before resize, which works from the sides found here.
        photo.measure(nullptr);
        EXPECT_EQ(photo.maxWidth, c.maxWidth);
        EXPECT_EQ(photo.resize(c.row, nullptr), c.itemHeight);
        EXPECT_EQ(photo.pixWidth(), c.pixWidth);
        EXPECT_EQ(photo.pixHeight(), c.pixHeight);
        EXPECT_EQ(photo.width, c.itemWidth);
        EXPECT_EQ(photo.height, c.itemHeight);
    }

    // A full picture that reports no size is laid out from 1 × 1.
    Image* empty = imageFromPixmap(QPixmap(), "PNG");
    // Filed under the id that the next message carries, before its part is made.
    App::photoSet(QStringLiteral("photo-empty"), 1, empty, empty, empty);
    HistoryPhoto none(media(QStringLiteral("photo-empty"), Xmpp::Message::Image, 0, 0), QString(), nullptr);
    none.measure(nullptr);
    EXPECT_EQ(none.maxWidth, 100);
    EXPECT_EQ(none.minHeight, 100);
    EXPECT_EQ(none.resize(600, nullptr), 100);
    // A side of 0 would leave nothing to scale by, so the sides are held at 1 while the part still
    // takes its smallest size of 100.
    EXPECT_EQ(none.pixWidth(), 1);
    EXPECT_EQ(none.pixHeight(), 1);
    EXPECT_EQ(none.previewText(), QStringLiteral("[ Photo ]"));
    // The test made this image and frees it, so the photo must not be drawn after this line.
    delete empty;
}

// A sender may state any side up to the largest int: above 100 % its scaled
// side stays the largest there is, so the picture is still the widest strip
// the bounds allow rather than a wrapped-round, negative side shown 1 x 1.
TEST_F(MediaParts, APhotoStatedWiderThanAnyScaleStaysAStripAtEveryScale) {
    // At 125 % the stated 2000000000 would become 2500000000, which is more than an int holds
    // (2147483647), and the larger scales go further over.
    int n = 0;
    for (const int scale : {k125, k150, k200}) {
        SCOPED_TRACE(scale);
        startStylesAt(scale);
        HistoryPhoto photo(media(QStringLiteral("photo-wide-%1").arg(n++), Xmpp::Message::Image, 2000000000, 1000),
                           QString(), nullptr);
        photo.measure(nullptr);
        // The row is wider than the picture's bound at each of these scales, so the bound and not
        // the row decides the width.
        photo.resize(4000, nullptr);
        EXPECT_EQ(photo.pixWidth(), int(historyPhotoMaxSize));
        // Scaled in proportion, the height would be far below one pixel; it is held at 1 so that
        // something can be drawn.
        EXPECT_EQ(photo.pixHeight(), 1);
    }
    // The scale outlives the test, and the pixel numbers elsewhere in these tests are for 100 %.
    startStylesAt(k100);
}

// The two messages differ only in direction, so the sent one gives the bare size and the
// differences are what a received one adds in a group.
TEST_F(MediaParts, AReceivedVideoInAGroupGrowsByItsNameLineAndSideButton) {
    Xmpp::Message* in = media(QStringLiteral("video-in"), Xmpp::Message::Video, 640, 360, QStringLiteral("u2_1"));
    Xmpp::Message* out =
        media(QStringLiteral("video-out"), Xmpp::Message::Video, 640, 360, QStringLiteral("u2_1"), Xmpp::Message::Send);
    for (Xmpp::Message* m : {in, out}) {
        Histories::addNewMessage(m, MessageAddMode::Appended);
    }
    History* group = Histories::find(QStringLiteral("u2_1"));
    // Lays out the row; until then the parts have no width or height to check.
    group->resize(800);
    HistoryItem* inItem = historyItem(QStringLiteral("u2_1"), QStringLiteral("video-in"));
    HistoryItem* outItem = historyItem(QStringLiteral("u2_1"), QStringLiteral("video-out"));
    auto* inVideo = static_cast<HistoryVideo*>(inItem->getMedia());
    auto* outVideo = static_cast<HistoryVideo*>(outItem->getMedia());
    ASSERT_TRUE(inVideo && outVideo);
    EXPECT_EQ(inVideo->type(), HistoryMedia::Video);
    EXPECT_EQ(outVideo->maxWidth, 250);
    EXPECT_EQ(outVideo->height, 73);
    // 14 is the gap between the row and the button beside it.
    EXPECT_EQ(inVideo->maxWidth, 250 + 14 + MediaCommon::sideButtonWidth());
    // The sender's name stands above the row, so everything below it, the side button included, is
    // moved down by this amount.
    EXPECT_EQ(inVideo->height, 73 + historyMsgNameFont->height + 7);
    EXPECT_GT(MediaCommon::sideButtonWidth(), 28);

    // The side button saves; the row opens.
    const QRect button = MediaCommon::sideButtonRect(inVideo->width, inVideo->height, historyMsgNameFont->height + 7);
    TextLinkPtr link;
    int cursor = 0;
    inVideo->getState(link, cursor, button.center().x(), button.center().y(), inItem);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("VideoSaveLink"));
    // Emptied so that a link left over from the previous point cannot pass as the answer for the
    // next.
    link.reset();
    outVideo->getState(link, cursor, 30, 6 + 20, outItem);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("VideoOpenLink"));

    EXPECT_EQ(inVideo->statusText(), QStringLiteral("9.2 KB"));
    inVideo->video()->file.status = -1;
    // A failure takes the place of the size in the status text, although the size is still known.
    EXPECT_EQ(inVideo->statusText(), QStringLiteral("Failed"));
    // For the user's own message the given name is not used.
    EXPECT_EQ(outVideo->previewPhrase(QStringLiteral("Ann"), true, false), QStringLiteral("You sent a video"));
}

// A missing title is replaced only when there is a performer to go with it. A title stands alone
// without a dash, and with neither the result is empty.
TEST(MediaNames, ASongIsNamedByItsPerformerAndTitle) {
    EXPECT_EQ(songName(QStringLiteral("Nina"), QStringLiteral("Blue")), QString::fromUtf8("Nina – Blue"));
    EXPECT_EQ(songName(QStringLiteral("Nina"), QString()), QString::fromUtf8("Nina – Unknown Track"));
    EXPECT_EQ(songName(QString(), QStringLiteral("Blue")), QStringLiteral("Blue"));
    EXPECT_TRUE(songName(QString(), QString()).isEmpty());
}

// Base for the tests in which a click or a paint reaches outside the part: opening files, playing
// sound or starting downloads.
class AudioDocumentParts : public MediaParts {
protected:
    void SetUp() override {
        MediaParts::SetUp();
        setMediaShell(&shell);
        setMediaPlayer(&player);
    }
    // Undoes SetUp in reverse. The shared animated picture refers to a message item, so it is
    // stopped before anything else is taken away.
    void TearDown() override {
        animatedGif().stop();
        setMediaShell(nullptr);
        setMediaPlayer(nullptr);
        MediaParts::TearDown();
    }
    // Adds the message and lays its chat out at a width of 800, so the item returned has its final
    // size and can be drawn or asked for links at once.
    HistoryItem* added(Xmpp::Message* message) {
        Histories::addNewMessage(message, MessageAddMode::Appended);
        History* history = Histories::find(message->with());
        history->resize(800);
        return historyItem(message->with(), message->uniqueId());
    }
    // The picture is thrown away; the call is made for what drawing sets off, such as an automatic
    // download.
    static void paint(HistoryItem* item) {
        // An image of height 0 would be null and could not be painted on, hence at least 1.
        QImage image(800, qMax(item->height, 1), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        item->draw(p, 0);
    }

    RecordingShell shell;
    RecordingPlayer player;
    PictureFixtures pictures;
};

TEST_F(AudioDocumentParts, SmallVoiceMessagesDownloadWhenFirstShown) {
    // A voice message that gives no size is not known to be small.
    const struct {
        int size;
        bool downloads;
    } cases[] = {{1048575, true}, {1048576, false}, {0, false}};
    // The limit is 1048576 bytes (1 MiB), itself excluded: one byte less downloads, the limit
    // itself does not.
    for (const auto& c : cases) {
        Xmpp::Message* message = media(QStringLiteral("voice-%1").arg(c.size), Xmpp::Message::Audio, 0, 0);
        Xmpp::Attachment attachment = message->attachment();
        attachment.size = c.size;
        attachment.audioLength = 65;
        message->setAttachment(attachment);
        HistoryItem* item = added(message);
        auto* voice = static_cast<HistoryAudio*>(item->getMedia());
        ASSERT_TRUE(voice);
        EXPECT_EQ(voice->height, 74);
        // Adding the message and laying it out must not start anything; only being drawn does, so
        // messages that are never scrolled into view cost no traffic.
        EXPECT_FALSE(voice->audio()->downloader);
        paint(item);
        EXPECT_EQ(bool(voice->audio()->downloader), c.downloads) << c.size;
        // Ends a started download before the next case, and does no harm where none was started.
        voice->audio()->cancel(false);
    }
}

// Its file came in an earlier run (downloaded, or recorded and sent): the
// local file table keeps it, and a record made afresh plays from it; once
// the file is gone the message is fetched again.
TEST_F(AudioDocumentParts, AVoiceMessageWhoseFileIsKeptPlaysFromItWithoutADownload) {
    QTemporaryDir folder;
    // Both rounds enter a file in the table and differ only in whether it is still on disk when
    // the message is made.
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        const QString id = kept ? QStringLiteral("voice-kept") : QStringLiteral("voice-removed");
        const QString path = folder.filePath(id + QStringLiteral(".aac"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(9523, 'v')), 9523);
        // Closed so that all the bytes are on disk before the path is entered in the table.
        file.close();
        Local::setLocalFilePath(id, LocalFileRecord::fromPath(path));
        if (!kept) {
            // Removed only after it was entered, so the table still names a file that is no longer
            // there.
            ASSERT_TRUE(QFile::remove(path));
        }
        HistoryItem* item = added(media(id, Xmpp::Message::Audio, 0, 0));
        auto* voice = static_cast<HistoryAudio*>(item->getMedia());
        ASSERT_TRUE(voice);
        // A missing file gives an empty path rather than the stale one from the table.
        EXPECT_EQ(voice->audio()->localFile(false).path, kept ? path : QString());
        EXPECT_EQ(voice->status().icon, kept ? HistoryAudio::PlayIcon : HistoryAudio::DownloadIcon);
        paint(item);
        // At 9523 bytes the message is small enough to download on first paint, so only the kept
        // file can be what holds the download back.
        EXPECT_EQ(bool(voice->audio()->downloader), !kept);
        voice->audio()->cancel(false);
    }
}

// The state of one record is changed step by step, and the status is computed anew each time
// rather than kept.
TEST_F(AudioDocumentParts, APlayingVoiceMessageShowsWhereItIs) {
    Xmpp::Message* message = media(QStringLiteral("voice-play"), Xmpp::Message::Audio, 0, 0);
    Xmpp::Attachment attachment = message->attachment();
    attachment.audioLength = 65;
    message->setAttachment(attachment);
    auto* voice = static_cast<HistoryAudio*>(added(message)->getMedia());
    AudioRecord* record = voice->audio();
    record->duration = 65;
    EXPECT_EQ(voice->status().icon, HistoryAudio::DownloadIcon);
    // Bytes in memory count as having the message, so the icon changes to play without a file.
    record->data = QByteArray("voice bytes");
    EXPECT_EQ(voice->status().text, QStringLiteral("01:05"));
    EXPECT_EQ(voice->status().icon, HistoryAudio::PlayIcon);
    // The player names the message it is on by record and id; the part shows a position only when
    // that is its own.
    player.voice = AudioMsgUid(record, record->id);
    // The position is counted in samples: 12 seconds at 48000 a second, shown as 00:12.
    player.position = 12 * 48000;
    player.state = AudioPlayerPlaying;
    EXPECT_EQ(voice->status().text, QStringLiteral("00:12 / 01:05"));
    EXPECT_EQ(voice->status().icon, HistoryAudio::PauseIcon);
    // Pausing keeps the position on show and only turns the icon back to play.
    player.state = AudioPlayerPaused;
    EXPECT_EQ(voice->status().text, QStringLiteral("00:12 / 01:05"));
    EXPECT_EQ(voice->status().icon, HistoryAudio::PlayIcon);
    // The position is still set, but a stopped message shows its full length again.
    player.state = AudioPlayerStoppedAtEnd;
    EXPECT_EQ(voice->status().text, QStringLiteral("01:05"));
    record->file.status = -1;
    // A failure goes before everything else, even though the bytes are still there.
    EXPECT_EQ(voice->status().text, QStringLiteral("Failed"));
}

// Follows a received and a sent document from no file, through a download, to a file on disk, and
// checks at each stage which link lies under the same points.
TEST_F(AudioDocumentParts, ADocumentRowItsSideButtonAndActionRow) {
    Xmpp::Message* nameless = media(QStringLiteral("doc-nameless"), Xmpp::Message::File, 0, 0);
    auto* empty = static_cast<HistoryDocument*>(added(nameless)->getMedia());
    EXPECT_TRUE(empty->name().isEmpty());
    // The name itself stays empty, but the width is reserved for the word shown in its place, plus
    // 10.
    EXPECT_EQ(empty->nameWidth(), historyFileNameFont->metrics.horizontalAdvance(QStringLiteral("Document")) + 10);

    Xmpp::Message* sent = media(QStringLiteral("doc-out"), Xmpp::Message::File, 0, 0, QStringLiteral("u2"),
                                Xmpp::Message::Send);
    Xmpp::Message* received = media(QStringLiteral("doc-in"), Xmpp::Message::File, 0, 0);
    for (Xmpp::Message* m : {sent, received}) {
        Xmpp::Attachment attachment = m->attachment();
        attachment.srcUri = QStringLiteral("report.pdf");
        m->setAttachment(attachment);
    }
    HistoryItem* outItem = added(sent);
    HistoryItem* inItem = added(received);
    auto* out = static_cast<HistoryDocument*>(outItem->getMedia());
    auto* in = static_cast<HistoryDocument*>(inItem->getMedia());
    // Wider by the side button; both leave room for their actions by the
    // time, which is wider for a sent one with its status.
    EXPECT_GE(in->maxWidth, 250 + 14 + MediaCommon::sideButtonWidth());
    EXPECT_GE(out->maxWidth, 13 + 13 + 2 + outItem->infoWidth() +
                                 historyMsgDateFont->metrics.horizontalAdvance(QStringLiteral("Save as..")) + 12 +
                                 historyMsgDateFont->metrics.horizontalAdvance(QStringLiteral("Show in Folder")));
    // Padding of 13 above and below the 48 pixel square, then 30 for the action row: 104 in all.
    EXPECT_EQ(out->height, 13 + 48 + 13 + 30);
    EXPECT_EQ(out->previewText(), QStringLiteral("[ File : ") + out->name() + QStringLiteral(" ]"));

    // The row opens the file down to the action row.
    TextLinkPtr link;
    int cursor = 0;
    // 31 pixels above the bottom is just over the action row, which takes the last 30.
    out->getState(link, cursor, 20, out->height - 31, outItem);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("DocumentOpenLink"));
    link.reset();
    // Two pixels lower the point is inside the action row, and the row's open link must not reach
    // into it.
    out->getState(link, cursor, 20, out->height - 29, outItem);
    EXPECT_FALSE(link);

    // The side button: Download, then Cancel while loading, then Open With.
    const QRect button = MediaCommon::sideButtonRect(in->width, in->height, 0);
    // Asks afresh at the middle of the button each time, with an empty link, so each answer
    // belongs to the document's state at that moment.
    auto buttonLink = [&] {
        TextLinkPtr at;
        int c = 0;
        in->getState(at, c, button.center().x(), button.center().y(), inItem);
        return at ? QString(at->type()) : QString();
    };
    EXPECT_EQ(in->sideLabel(), MediaCommon::SideDownload);
    EXPECT_EQ(buttonLink(), QStringLiteral("DocumentSaveLink"));
    // Starts the loader, which is what turns the button into a cancel button.
    in->document()->save(pictures.path(QStringLiteral("report.pdf")));
    EXPECT_EQ(in->sideLabel(), MediaCommon::SideCancel);
    EXPECT_EQ(buttonLink(), QStringLiteral("DocumentCancelLink"));
    in->document()->cancel(false);
    in->document()->file.location =
        LocalFileRecord::fromPath(pictures.write(QStringLiteral("report.pdf"), QByteArray("%PDF-1.4")));
    EXPECT_EQ(in->sideLabel(), MediaCommon::SideOpenWith);
    // The label changes but the link type does not: the save link itself offers programs once the
    // file is here.
    EXPECT_EQ(buttonLink(), QStringLiteral("DocumentSaveLink"));

    // With the file here, the action row saves as and shows the folder.
    out->document()->file.location = in->document()->file.location;
    const QString saveAs = QStringLiteral("Save As...");
    const StyleFont& font = historyMsgDateFont;
    // The actions are laid out from the right, ending before the time and, for a sent message, its
    // status.
    const int right = out->width - 13 - 2 - outItem->infoWidth();
    link.reset();
    // Half the text's width in from its right edge, so the middle of the first action.
    out->getState(link, cursor, right - font->metrics.horizontalAdvance(saveAs) / 2, out->height - 5, outItem);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("DocumentSaveAsLink"));
    link.reset();
    // Past the whole first action and the gap of 12, then 5 pixels into the action to its left.
    out->getState(link, cursor, right - font->metrics.horizontalAdvance(saveAs) - 12 - 5, out->height - 5, outItem);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("DocumentOpenInFolderLink"));
}

// The sender states a thumbnail's sides; the thumbnail that arrives is
// scaled by its own, and a stated side of any size neither overflows nor
// asks for a picture larger than the chat shows.
TEST_F(AudioDocumentParts, AFileOrVideoThumbnailIsScaledByItsOwnSidesWhateverTheSenderStated) {
    std::vector<HeldLoader*> loaders;
    // Replaces the real loaders, so nothing goes over the network and the test decides when each
    // picture arrives.
    cloudImageLoaderFactory() = [&loaders](const QString&, const QString&, qint32, bool, const QString&) {
        loaders.push_back(new HeldLoader(pngOf(100, 100)));
        return loaders.back();
    };
    // Sides of 2 to the power of 30 overflow an int as soon as they are multiplied by 2, and the
    // flat ones would shrink a thumbnail to a strip if it were scaled by them. The last is an
    // ordinary video for comparison.
    const QSize stated[] = {{2000, 2}, {1 << 30, 2}, {2, 1 << 30}, {640, 360}};
    int n = 0;
    for (const QSize& side : stated) {
        for (const Xmpp::Message::ChatMessageType type : {Xmpp::Message::File, Xmpp::Message::Video}) {
            SCOPED_TRACE(
                QStringLiteral("%1 x %2, type %3").arg(side.width()).arg(side.height()).arg(int(type)).toStdString());
            Xmpp::Message* m = media(QStringLiteral("stated-%1").arg(n++), type, side.width(), side.height());
            Xmpp::Attachment attachment = m->attachment();
            attachment.srcUri = QStringLiteral("report.pdf");
            m->setAttachment(attachment);
            HistoryItem* item = added(m);
            for (HeldLoader* loader : loaders) {
                loader->arrive();
            }
            // Emptied so that the next round does not touch loaders that have already delivered.
            loaders.clear();
            QImage image(800, qMax(item->height, 1), QImage::Format_ARGB32_Premultiplied);
            // A plain background, so that the pixels counted below can come only from the
            // thumbnail.
            image.fill(Qt::white);
            {
                // Kept in a block of its own so that the painter has finished before the pixels
                // are read.
                QPainter p(&image);
                item->draw(p, 0);
            }
            // The square thumbnail fills its square of the row.
            int shown = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    shown += image.pixel(x, y) == QColor(Qt::darkCyan).rgb();
                }
            }
            // Somewhat under the full 48 by 48 square, which leaves room for edges that are not
            // the pure colour. A strip from the stated 2000 by 2 would fall far short.
            EXPECT_GE(shown, 44 * 44);
        }
    }
    // The factory refers to a local list, so it has to be removed before the test returns.
    cloudImageLoaderFactory() = {};
}

// A screen of device pixel ratio 2 holds the sprites at twice their size:
// the rows of files, videos and voice messages keep their interface sizes.
TEST_F(AudioDocumentParts, OnAHighDensityScreenFileVideoAndVoiceRowsKeepTheirSizes) {
    struct Sizes {
        int minHeight[3];
        int maxWidth[3];
    };
    const Xmpp::Message::ChatMessageType types[] = {Xmpp::Message::File, Xmpp::Message::Video,
                                                    Xmpp::Message::Audio};
    // Makes the three rows from nothing at the given scale. The scale is part of the message ids,
    // so the second run gets new items rather than ones measured before.
    auto measure = [&](int scale) {
        // The styles have to be in place before an item is added, because its part is measured
        // then.
        startStylesAt(scale);
        Sizes sizes{};
        for (int i = 0; i < 3; ++i) {
            Xmpp::Message* m = media(QStringLiteral("dense-%1-%2").arg(scale).arg(i), types[i], 0, 0,
                                     QStringLiteral("u2"), Xmpp::Message::Send);
            Xmpp::Attachment attachment = m->attachment();
            attachment.srcUri = QStringLiteral("report.pdf");
            attachment.audioLength = 5;
            m->setAttachment(attachment);
            HistoryMedia* part = added(m)->getMedia();
            sizes.minHeight[i] = part->minHeight;
            sizes.maxWidth[i] = part->maxWidth;
        }
        return sizes;
    };
    const Sizes plain = measure(k100);
    const Sizes dense = measure(kHighDensity);
    startStylesAt(k100);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dense.minHeight[i], plain.minHeight[i]) << "type " << int(types[i]);
        EXPECT_EQ(dense.maxWidth[i], plain.maxWidth[i]) << "type " << int(types[i]);
    }
}

// Whether a picture plays inside depends on a hovered message, a file with a GIF's signature, at
// least one frame and a size under the limit. The test breaks one condition at a time and expects
// the file to be opened by the desktop instead.
TEST_F(AudioDocumentParts, AnAnimatedPictureOpenedFromItsLinkPlaysInsideWithin420Pixels) {
    const QString gif = pictures.gif(QStringLiteral("wide.gif"), 600, 300, 3, 10);
    ASSERT_FALSE(gif.isEmpty());
    HistoryItem* item = added(media(QStringLiteral("doc-gif"), Xmpp::Message::File, 0, 0));
    auto* document = static_cast<HistoryDocument*>(item->getMedia());
    document->document()->file.location = LocalFileRecord::fromPath(gif);

    // Without a message link under the mouse it opens outside.
    DocumentOpenLink::openDocument(document->document());
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("open ") + gif});
    // This is how the opening code learns in which message to play the picture.
    App::setHoverLinkItemId(item->id());
    DocumentOpenLink::openDocument(document->document());
    // Still only the first call: playing inside asks nothing of the desktop.
    EXPECT_EQ(shell.calls.size(), 1);
    ASSERT_TRUE(animatedGif().playing());
    EXPECT_EQ(animatedGif().item(), item);
    document->measure(item);
    EXPECT_EQ(document->maxWidth, 600);
    // The part is now the picture: 600 by 300 brought to a width of 420 gives a height of 210.
    EXPECT_EQ(document->resize(800, item), 210);
    EXPECT_EQ(document->width, 420);
    // In a row of 300 the row is the narrower bound, so the height is 150.
    EXPECT_EQ(document->countHeight(item, 300), 150);
    TextLinkPtr link;
    int cursor = 0;
    // The whole playing picture carries the open link, so clicking it is what stops it.
    document->getState(link, cursor, 100, 100, item);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("DocumentOpenLink"));
    // A second open stops it.
    DocumentOpenLink::openDocument(document->document());
    EXPECT_FALSE(animatedGif().playing());

    // Named .gif but without a GIF's signature: asked by the name whether it
    // can read it, Qt's reader would already decode it onto whatever screen
    // it announces. By its content it is no picture and opens outside.
    const QString unsignedGif =
        pictures.write(QStringLiteral("unsigned.gif"), QByteArray("QQQQQQ") + PictureFixtures::read(gif).mid(6));
    document->document()->file.location = LocalFileRecord::fromPath(unsignedGif);
    shell.calls.clear();
    DocumentOpenLink::openDocument(document->document());
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("open ") + unsignedGif});
    EXPECT_FALSE(animatedGif().playing());

    // A GIF's screen without a frame in it cannot play inside: it opens
    // outside like any other file rather than doing nothing.
    const QString frameless = pictures.write(QStringLiteral("frameless.gif"),
                                             QByteArray("GIF89a") + QByteArray::fromHex("01000100800000000000ffffff3b"));
    document->document()->file.location = LocalFileRecord::fromPath(frameless);
    shell.calls.clear();
    DocumentOpenLink::openDocument(document->document());
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("open ") + frameless});
    EXPECT_FALSE(animatedGif().playing());

    // From 100 MiB on a file is never read as a picture.
    const QString big = pictures.write(QStringLiteral("big.gif"), PictureFixtures::read(gif));
    // Lengthens a copy of the working GIF with zero bytes to exactly 100 MiB. Its beginning is
    // still a valid picture, so only the size can be what rules it out.
    ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), 104857600), 0);
    document->document()->file.location = LocalFileRecord::fromPath(big);
    shell.calls.clear();
    DocumentOpenLink::openDocument(document->document());
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("open ") + big});
    EXPECT_FALSE(animatedGif().playing());
    // One byte below the limit the same file plays again, which shows the limit itself is
    // excluded.
    ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), 104857599), 0);
    document->document()->file.location = LocalFileRecord::fromPath(big);
    shell.calls.clear();
    DocumentOpenLink::openDocument(document->document());
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_TRUE(animatedGif().playing());
    // The hovered message is kept for the whole process and would otherwise still be set for the
    // next test.
    App::setHoverLinkItemId(QString());
}

TEST_F(AudioDocumentParts, AnMp3DocumentIsASongWithItsTags) {
    const QString mp3 = pictures.path(QStringLiteral("tune.mp3"));
    QProcess ffmpeg;
    // Makes a real file of three seconds with an artist and a title, so the tags are read as from
    // any song. It needs the ffmpeg program on the path.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=3"), QStringLiteral("-metadata"),
                  QStringLiteral("artist=Nina"), QStringLiteral("-metadata"), QStringLiteral("title=Blue Hour"),
                  QStringLiteral("-y"), mp3});
    // Also false when the program could not be started, so a machine without ffmpeg fails here
    // with a message rather than further down.
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().constData();
    Xmpp::Message* message = media(QStringLiteral("doc-song"), Xmpp::Message::File, 0, 0);
    Xmpp::Attachment attachment = message->attachment();
    attachment.mimeType = QStringLiteral("audio/mpeg");
    message->setAttachment(attachment);
    // The record is made under the message's id and given its file before the message is added, so
    // the part can read the tags when it is created.
    DocumentRecord* record = App::documentFromAttachment(attachment, message->uniqueId(), false, 1);
    record->file.location = LocalFileRecord::fromPath(mp3);
    record->mimeType = QStringLiteral("audio/mpeg");
    auto* song = static_cast<HistoryDocument*>(added(message)->getMedia());
    ASSERT_TRUE(record->song);
    EXPECT_EQ(record->kind, 2);
    // Performer and title from the tags take the place of the file name.
    EXPECT_EQ(song->name(), QString::fromUtf8("Nina – Blue Hour"));
    EXPECT_EQ(record->song->duration, 3);
    // For a song the status shows its length instead of its size.
    EXPECT_EQ(song->statusText(), QStringLiteral("00:03"));
    DocumentOpenLink::openDocument(record);
    // A song goes to the player, where other files go to the desktop.
    EXPECT_EQ(player.calls, QStringList{QStringLiteral("play song doc-song")});

    // The chat's shared media lists it with the songs, a file that is no
    // song with the files; it leaves the list it was filed in.
    added(media(QStringLiteral("doc-plain"), Xmpp::Message::File, 0, 0));
    History* history = Histories::find(message->with());
    // Index 2 holds the songs and index 3 the other files, each as a list of message ids.
    EXPECT_EQ(history->overview[2], QList<QString>{QStringLiteral("doc-song")});
    EXPECT_EQ(history->overview[3], QList<QString>{QStringLiteral("doc-plain")});
    // Destroying the item must also take its id out of the list of songs, without touching the
    // list of files.
    destroyHistoryItem(historyItem(message->with(), QStringLiteral("doc-song")));
    EXPECT_TRUE(history->overview[2].isEmpty());
    EXPECT_EQ(history->overview[3], QList<QString>{QStringLiteral("doc-plain")});
}

}  // namespace
