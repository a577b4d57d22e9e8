// The photo and video parts of message items and the size and duration
// texts every screen shows.

#include "history_fixture.h"

#include "app/media_records.h"
#include "gui/image.h"
#include "history/history_message.h"
#include "history/media_common.h"
#include "history/media_photo.h"
#include "history/media_texts.h"
#include "history/media_video.h"
#include "history/records/media_records.h"
#include "style/style_constants.h"
#include "xmpp/model/attachment.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(MediaTexts, SizesProgressAndDurations) {
    const std::pair<qint64, const char*> sizes[] = {
        {0, "0 B"},          {512, "512 B"},          {1023, "1023 B"},       {1024, "1.0 KB"},
        {1535, "1.4 KB"},    {1048575, "1023.9 KB"},  {1048576, "1.0 MB"},    {12897484, "12.2 MB"},
        {-5, "-5 B"},        {5368709120LL, "5120.0 MB"},
    };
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
    for (const auto& c : progress) {
        EXPECT_EQ(formatTransferProgressText(c.done, c.total), QString::fromLatin1(c.text)) << c.done;
    }
    const std::pair<qint64, const char*> gigabytes[] = {
        {512, "512.0B"},      {1023, "1023.0B"},           {1024, "1.0KB"},
        {1536, "1.5KB"},      {2147483648LL, "2.0GB"},     {5497558138880LL, "5120.0GB"},
    };
    for (const auto& [size, text] : gigabytes) {
        EXPECT_EQ(formatSizeTextGb(size), QString::fromLatin1(text)) << size;
    }
    const std::pair<qint64, const char*> durations[] = {
        {0, "00:00"}, {7, "00:07"}, {59, "00:59"}, {65, "01:05"}, {3600, "1:00:00"}, {3725, "1:02:05"},
    };
    for (const auto& [seconds, text] : durations) {
        EXPECT_EQ(formatDurationText(seconds), QString::fromLatin1(text)) << seconds;
    }
    EXPECT_EQ(formatDurationAndSize(12, 9523), QStringLiteral("00:12, 9.2 KB"));
    EXPECT_EQ(durationSeparator(), QStringLiteral(" / "));
}

class MediaParts : public HistoryTest {
protected:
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
        attachment.size = 9523;
        message->setAttachment(attachment);
        return message;
    }
};

TEST_F(MediaParts, APhotoIsSizedWithinItsBoundsAndTheRow) {
    const struct {
        int width, height, row;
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
    App::photoSet(QStringLiteral("photo-empty"), 1, empty, empty, empty);
    HistoryPhoto none(media(QStringLiteral("photo-empty"), Xmpp::Message::Image, 0, 0), QString(), nullptr);
    none.measure(nullptr);
    EXPECT_EQ(none.maxWidth, 100);
    EXPECT_EQ(none.minHeight, 100);
    EXPECT_EQ(none.resize(600, nullptr), 100);
    EXPECT_EQ(none.pixWidth(), 1);
    EXPECT_EQ(none.pixHeight(), 1);
    EXPECT_EQ(none.previewText(), QStringLiteral("[ Photo ]"));
    delete empty;
}

TEST_F(MediaParts, AReceivedVideoInAGroupGrowsByItsNameLineAndSideButton) {
    Xmpp::Message* in = media(QStringLiteral("video-in"), Xmpp::Message::Video, 640, 360, QStringLiteral("u2_1"));
    Xmpp::Message* out =
        media(QStringLiteral("video-out"), Xmpp::Message::Video, 640, 360, QStringLiteral("u2_1"), Xmpp::Message::Send);
    for (Xmpp::Message* m : {in, out}) {
        Histories::addNewMessage(m, MessageAddMode::Appended);
    }
    History* group = Histories::find(QStringLiteral("u2_1"));
    group->resize(800);
    HistoryItem* inItem = historyItem(QStringLiteral("u2_1"), QStringLiteral("video-in"));
    HistoryItem* outItem = historyItem(QStringLiteral("u2_1"), QStringLiteral("video-out"));
    auto* inVideo = static_cast<HistoryVideo*>(inItem->getMedia());
    auto* outVideo = static_cast<HistoryVideo*>(outItem->getMedia());
    ASSERT_TRUE(inVideo && outVideo);
    EXPECT_EQ(inVideo->type(), HistoryMedia::Video);
    EXPECT_EQ(outVideo->maxWidth, 250);
    EXPECT_EQ(outVideo->height, 73);
    EXPECT_EQ(inVideo->maxWidth, 250 + 14 + MediaCommon::sideButtonWidth());
    EXPECT_EQ(inVideo->height, 73 + historyMsgNameFont->height + 7);
    EXPECT_GT(MediaCommon::sideButtonWidth(), 28);

    // The side button saves; the row opens.
    const QRect button = MediaCommon::sideButtonRect(inVideo->width, inVideo->height, historyMsgNameFont->height + 7);
    TextLinkPtr link;
    int cursor = 0;
    inVideo->getState(link, cursor, button.center().x(), button.center().y(), inItem);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("VideoSaveLink"));
    link.reset();
    outVideo->getState(link, cursor, 30, 6 + 20, outItem);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("VideoOpenLink"));

    EXPECT_EQ(inVideo->statusText(), QStringLiteral("9.2 KB"));
    inVideo->video()->file.status = -1;
    EXPECT_EQ(inVideo->statusText(), QStringLiteral("Failed"));
    EXPECT_EQ(outVideo->previewPhrase(QStringLiteral("Ann"), true, false), QStringLiteral("[Video]"));
}

}  // namespace
