// The attention rows of pictures, videos, voice messages and files on the
// real stores and media records at 100 %, with the desktop and the player
// recorded.
#include "history_fixture.h"

#include "attention_rows.h"

#include "core/qt_printers.h"
#include "gui/popup_menu.h"
#include "history/media_shell.h"
#include "history/media_texts.h"
#include "style/style_constants.h"
#include "history/records/media_records.h"
#include "historyUI/attention_media_nodes.h"
#include "historyUI/attention_node_factory.h"
#include "lang/langtext.h"
#include "media_recorders.h"
#include "style_test_support.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

using Xmpp::Message;

// media() files a message with an attachment and the tests build rows on it, while the two
// recorders stand in for the desktop and the player. What a row asks of the desktop ends up in
// shell_, where a test can read it or prepare the answer.
class AttentionMediaTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        // The shell and the player are set for the whole program, not for one row, so they have to
        // be in place before a test builds its first row.
        setMediaShell(&shell_);
        setMediaPlayer(&player_);
        shell_.downloads = downloads_.path();
    }
    void TearDown() override {
        // The recorders are members and die with the fixture. The global pointers are cleared
        // first, so that nothing reaches a destroyed recorder during or after the base class's
        // teardown.
        setMediaShell(nullptr);
        setMediaPlayer(nullptr);
        HistoryTest::TearDown();
    }

    // Builds an attachment whose keys and file name all come from the id: "doc" gives "doc-key",
    // "doc-thumb" and "doc.bin". Different ids therefore also keep the attachments apart. The
    // width, height and size are passed on as stated, even 0 or -1, because some tests are about
    // just such values.
    Message* media(const QString& id, Message::ChatMessageType type, int width, int height, qint64 size = 9523,
                   const QString& with = QStringLiteral("u2_1"), Message::MessageDir dir = Message::Recv) {
        Message* m = stored(id, with, at(5, 10), dir, dir == Message::Send ? QStringLiteral("u1001") : QStringLiteral("u2"));
        m->setState(Message::Success);
        m->setType(type);
        Xmpp::Attachment attachment;
        attachment.key = id + QStringLiteral("-key");
        attachment.thumbKey = id + QStringLiteral("-thumb");
        attachment.width = width;
        attachment.height = height;
        // The size is narrowed to int here; the largest one used, 5000000, fits.
        attachment.size = int(size);
        attachment.srcUri = id + QStringLiteral(".bin");
        m->setAttachment(attachment);
        return m;
    }

    RecordingShell shell_;
    RecordingPlayer player_;
    // The directory is removed with its contents when the fixture is destroyed, so files a test
    // saves do not outlive it.
    QTemporaryDir downloads_;
};

TEST_F(AttentionMediaTest, PicturesFitTheirRowWithinTheirBounds) {
    // The upper bound of 420 px wins over the lower one of 100 px. 50 x 20 is enlarged five times
    // so that its short side reaches 100; 200 x 600 shrinks by 0.7 to 140 x 420; 300 x 3000
    // shrinks to 42 x 420 and stays narrower than 100.
    const struct {
        int width, height, row;
        const char* with;
        QSize shown;
    } cases[] = {
        {2000, 1000, 600, "u2_1", {420, 210}},  // 600 - 86 - 70 = 444 > 420
        {50, 20, 900, "u2", {250, 100}},
        {200, 600, 900, "u2", {140, 420}},
        {0, 0, 900, "u2", {100, 100}},          // unknown size: 1 x 1, raised to the 100 px minimum
        {60000, 1, 900, "u2", {420, 1}},        // a very wide picture keeps at least 1 px
        {300, 3000, 300, "u2", {42, 420}},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::unique_ptr<HistoryItemImage> image =
            attentionRow<HistoryItemImage>(media(QStringLiteral("p%1").arg(n++), Message::Image, c.width, c.height, 9523,
                                         QString::fromLatin1(c.with)));
        const int height = image->layoutHeight(c.row);
        EXPECT_EQ(image->displaySize(), c.shown) << c.width << "x" << c.height;
        EXPECT_EQ(image->bubbleWidth(), c.shown.width());
        // The row is never lower than 30 + 8 = 38 px, which the 1 px strip shows; the 420 x 210
        // picture gives 210 + 8 = 218.
        EXPECT_EQ(height, qMax(c.shown.height(), 30) + 8);
    }
}

// Above 100 % a side stated near the largest int keeps the largest scaled
// side, so the picture is the widest strip its row allows, never 1 px wide.
TEST_F(AttentionMediaTest, APictureStatedWiderThanAnyScaleStaysAStripAtEveryScale) {
    int n = 0;
    for (const int scale : {k125, k150, k200}) {
        SCOPED_TRACE(scale);
        startStylesAt(scale);
        // At 125 % the stated width would be 2500000000, more than an int holds, so plain scaling
        // would overflow. The row of 4000 px leaves the picture's own bound as the limit.
        std::unique_ptr<HistoryItemImage> image = attentionRow<HistoryItemImage>(
            media(QStringLiteral("wide%1").arg(n++), Message::Image, 2000000000, 1000, 9523, QStringLiteral("u2")));
        image->layoutHeight(4000);
        // The bound is read after the styles were started, so it is the one of the current scale.
        EXPECT_EQ(image->displaySize(), QSize(int(historyPhotoMaxSize), 1));
    }
    // The other tests expect pixel sizes at 100 %, so the scale is put back.
    startStylesAt(k100);
}

TEST_F(AttentionMediaTest, APictureSentAsAReplyGetsABubbleAroundItAndItsQuote) {
    Message* original = media(QStringLiteral("orig"), Message::Text, 0, 0);
    // The quoted message is filed before the reply's row is built, since the reply refers to it
    // only by its id.
    original->setContent(QStringLiteral("Which one?"));
    Message* reply = media(QStringLiteral("pic"), Message::Image, 200, 150);
    // This is a copy: the id of the quoted message takes effect only once the changed attachment
    // is set on the message again.
    Xmpp::Attachment attachment = reply->attachment();
    attachment.rMsgUid = QStringLiteral("orig");
    reply->setAttachment(attachment);
    reply->setReplyInfo(true);
    std::unique_ptr<HistoryItemImage> image = attentionRow<HistoryItemImage>(reply);
    image->layoutHeight(900);
    EXPECT_EQ(image->displaySize(), QSize(200, 150));
    // The bubble is as wide as the wider of the picture and the quote, plus 14 px. Without a
    // quote, as in the test of the bounds, it is exactly as wide as the picture.
    EXPECT_EQ(image->bubbleWidth(), qMax(200, image->replyBlockWidth()) + 14);
    EXPECT_EQ(image->bubbleHeight(),
              150 + 6 + 7 + 6 + image->replyBlockHeight() + historyMsgNameFont->height);
    paintRow(image.get(), 900);
    EXPECT_GT(image->pictureRect().top(), image->bubbleRect().top() + image->replyBlockHeight());
    // Outside the picture none of its entries.
    const QStringList inside = menuOf(image.get(), image->pictureRect().center());
    EXPECT_TRUE(inside.contains(langText(lng_context_open_image)));
    EXPECT_TRUE(inside.contains(langText(lng_context_copy_image)));
    // 3 px below the bubble's upper edge lies inside the bubble but above the picture.
    const QPoint aboveThePicture(image->pictureRect().center().x(), image->bubbleRect().top() + 3);
    const QStringList outside = menuOf(image.get(), aboveThePicture);
    // An empty menu would pass the three checks that follow, so this first makes sure that the
    // point does hit the row.
    EXPECT_FALSE(outside.isEmpty());
    for (int key : {lng_context_open_image, lng_context_save_image, lng_context_copy_image}) {
        EXPECT_FALSE(outside.contains(langText(key))) << key;
    }
}

TEST_F(AttentionMediaTest, SmallVoiceMessagesDownloadWhenPaintedLargeOnesWait) {
    // 900 KB is 921600 bytes and starts by itself, 2 MB does not; the limit lies somewhere between
    // the two.
    const struct {
        qint64 size;
        bool downloads;
    } cases[] = {{900 * 1024, true}, {2 * 1024 * 1024, false}, {0, false}, {-1, false}};
    // A voice message that gives no size, or one below 0, is not known to be
    // small: nothing would bound its download.
    for (const auto& c : cases) {
        std::unique_ptr<HistoryItemAudio> voice =
            attentionRow<HistoryItemAudio>(media(QStringLiteral("v%1").arg(c.size), Message::Audio, 0, 0, c.size));
        ASSERT_TRUE(voice->audio());
        voice->layoutHeight(600);
        EXPECT_EQ(voice->bubbleWidth(), 276);
        // Laying the row out must not start a download, since heights are also asked for rows that
        // nobody sees. Only the paint that follows may do so.
        EXPECT_FALSE(voice->audio()->downloader);
        paintRow(voice.get(), 600);
        EXPECT_EQ(bool(voice->audio()->downloader), c.downloads) << c.size;
        if (c.downloads) {
            EXPECT_EQ(voice->statusLine(), formatTransferProgressText(0, c.size));
            EXPECT_TRUE(menuOf(voice.get(), voice->contentRect().center())
                            .contains(langText(lng_context_cancel_download)));
        }
        // Ends the download the paint may have started before the row goes away; the cases without
        // one pass through here as well.
        voice->audio()->cancel(false);
    }
}

TEST_F(AttentionMediaTest, TheFileButtonGoesDownloadCancelOpenWith) {
    std::unique_ptr<HistoryItemFile> file =
        attentionRow<HistoryItemFile>(media(QStringLiteral("doc"), Message::File, 0, 0, 40000));
    ASSERT_TRUE(file->document());
    EXPECT_EQ(file->name(), QStringLiteral("doc.bin"));
    paintRow(file.get(), 600);
    ASSERT_FALSE(file->buttonRect().isEmpty());
    // The button of a received file stands to the right of the bubble, not in it, so a click on it
    // is told apart from one on the content.
    EXPECT_GT(file->buttonRect().left(), file->bubbleRect().right());
    EXPECT_EQ(file->statusLine(), formatSizeText(40000));

    // Download: the save link asks where (the dialog is answered here).
    shell_.chosen = downloads_.filePath(QStringLiteral("doc.bin"));
    EXPECT_TRUE(file->clickAt(file->buttonRect().center()));
    ASSERT_TRUE(file->document()->loader);
    EXPECT_EQ(file->statusLine(), formatTransferProgressText(0, 40000));
    // The list is compared in full and in order. While the loader runs it offers to cancel, and
    // neither opening nor showing in the folder.
    EXPECT_EQ(menuOf(file.get(), file->contentRect().center()),
              QStringList({langText(lng_context_store_to_cloud), langText(lng_context_reply_msg),
                           langText(lng_context_cancel_download),
                           langText(lng_context_forward_file),
                           langText(lng_context_delete_file)}));
    // Cancel.
    EXPECT_TRUE(file->clickAt(file->buttonRect().center()));
    EXPECT_FALSE(file->document()->loader);
    // A cancelled download leaves no file behind. The step after this one relies on it, as it
    // creates the file itself.
    EXPECT_FALSE(QFile::exists(shell_.chosen));

    // On disk: "Open With" and the link strip.
    QFile saved(shell_.chosen);
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("x");
    saved.close();
    // No download ever finishes in this test, so the record is told directly where the file lies.
    // The next paint then lays out the link strip.
    file->document()->file.location = LocalFileRecord::fromPath(shell_.chosen);
    paintRow(file.get(), 600);
    EXPECT_FALSE(file->saveAsRect().isEmpty());
    EXPECT_LT(file->showInFolderRect().right(), file->saveAsRect().left());
    // Drops the calls recorded by the save dialog and the download, so that entry 0 is the one
    // made by the click. value(0) gives an empty string if there was none, so the check fails
    // without reading past the end.
    shell_.calls.clear();
    EXPECT_TRUE(file->clickAt(file->showInFolderRect().center()));
    EXPECT_EQ(shell_.calls.value(0), QStringLiteral("folder ") + shell_.chosen);
    EXPECT_TRUE(menuOf(file.get(), file->contentRect().center()).contains(langText(lng_context_show_in_folder)));

    // Outgoing files have no button.
    std::unique_ptr<HistoryItemFile> sent = attentionRow<HistoryItemFile>(
        media(QStringLiteral("sent"), Message::File, 0, 0, 40000, QStringLiteral("u2_1"), Message::Send));
    paintRow(sent.get(), 600);
    EXPECT_TRUE(sent->buttonRect().isEmpty());
}

TEST_F(AttentionMediaTest, AVideoShowsNoProgressBytesWhileItDownloads) {
    std::unique_ptr<HistoryItemVideo> video =
        attentionRow<HistoryItemVideo>(media(QStringLiteral("vid"), Message::Video, 640, 480, 5000000));
    ASSERT_TRUE(video->video());
    video->layoutHeight(600);
    EXPECT_EQ(video->bubbleWidth(), 276);
    paintRow(video.get(), 600);
    // After the paint the line still gives the plain size, where voice messages and files show how
    // much has been transferred.
    EXPECT_EQ(video->statusLine(), formatSizeText(5000000));
    video->video()->file.status = -1;
    // No paint lies between the change and this check: the line is worked out from the record's
    // status each time it is asked for.
    EXPECT_EQ(video->statusLine(), langText(lng_attach_failed));
    video->video()->file.status = 1;
}

}  // namespace
