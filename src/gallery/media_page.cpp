/*
 * Builds three sample chats, a contact, a group and a channel, and paints them below each other
 * into one picture, once plain and once selected. Each row of the sample table passes through the
 * same steps: fillRecord() creates the media record for the message id, storeSample() creates the
 * message, the attachment is completed, and the history receives the message. Record and
 * attachment are tied together by the id and by a key made from it. Cloud pictures come from a
 * replaced loader factory, which is put back before the function returns.
 */
#include "media_page.h"

#include "history_scene.h"

#include "app/media_records.h"
#include "gui/cloud_image_loader.h"
#include "gui/image.h"
#include "history/history.h"
#include "history/records/media_records.h"
#include "xmpp/model/attachment.h"
#include "xmpp/model/channel.h"
#include "xmpp/store/peerstore.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

// The only article here with a digest, a time and a channel name. It is shown in all three chats,
// as k1, g8 and c2.
const char kOneArticle[] =
    "[{\"article_id\":\"n1\",\"title\":\"The new office opens on Monday with a long title to wrap across lines\","
    "\"digest\":\"Everything about the move: the floors, the desks and the coffee.\",\"title_img_key\":\"77,n1\","
    "\"channel_inner_id\":\"9\",\"update_time\":1700000000,\"channel_name\":\"Tarno News\"}]";
// Only the first of the three has a picture, and the last one also forbids forwarding, so one
// message mixes the different kinds of row.
const char kThreeArticles[] =
    "[{\"article_id\":\"n2\",\"title\":\"Quarterly results\",\"title_img_key\":\"77,n2\",\"channel_inner_id\":\"9\"},"
    "{\"article_id\":\"n3\",\"title\":\"Security training dates for every department\",\"channel_inner_id\":\"9\"},"
    "{\"article_id\":\"n4\",\"title\":\"Lunch menu\",\"channel_inner_id\":\"9\",\"allow_forwarding\":false}]";

// A picture of that size: a diagonal gradient with a frame, so that its
// scaling and placement show.
QPixmap picture(int width, int height, QColor from, QColor to) {
    // A new QPixmap has undefined contents, so the gradient fill has to cover all of it before
    // anything else is drawn.
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    p.fillRect(pixmap.rect(), gradient);
    // The frame grows with the picture so that it still shows after scaling down: 1600 wide gives
    // a pen of 26, while 60 wide would give 1 and is raised to 2.
    p.setPen(QPen(Qt::white, qMax(2, width / 60)));
    p.drawRect(pixmap.rect().adjusted(4, 4, -5, -5));
    p.drawLine(0, 0, width, height);
    return pixmap;
}

// One row of the page: the message itself and the values for its record and attachment. The
// defaults suit plain texts, cards, shares and votes, which need no more than the sample.
struct MediaSample {
    Sample sample;
    // For videos and documents a width of 0 means no thumbnail, as in m6 and f1. Image samples
    // need a real size, because their picture is always drawn.
    int width = 0;
    int height = 0;
    qint64 size = 0;
    QColor from, to;
    // Copied to the file status of audio, document and video records. Rows a3 and m7 set -1, the
    // others keep 1.
    int status = 1;
    // Documents: the file name; a name ending in "!" has its file here.
    const char* fileName = nullptr;
    // Texts with a link preview: its address and its picture's store key.
    const char* articleUrl = nullptr;
    const char* articlePicture = nullptr;
};

const char kShare[] =
    "{\"vk_share_web_url\":\"https://docs.tarno.test/sheets/budget-2027\",\"vk_share_web_title\":"
    "\"Budget 2027: every department's plan in one sheet\",\"vk_share_web_des\":\"Edited by finance, open to all "
    "staff until Friday noon.\",\"vk_share_app_name\":\"Tarno Docs\",\"vk_share_app_icon\":\"77,sheet\","
    "\"vk_share_web_thumb\":\"77,docs\"}";
// A share whose address has the javascript scheme instead of a web one, and which names neither
// icon nor thumb.
const char kScriptShare[] =
    "{\"vk_share_web_url\":\"javascript:alert(1)\",\"vk_share_web_title\":\"Win a prize\","
    "\"vk_share_web_des\":\"Click to claim\",\"vk_share_app_name\":\"Prizes\"}";
// u1003 is among the users the scene adds, so this card names a known contact; u4242 in the next
// one is not added anywhere on this page.
const char kKnownCard[] =
    "{\"name\":\"u1003\",\"nickname\":\"Chiara Russo\",\"velkid\":\"chiara.russo\"}";
const char kUnknownCard[] =
    "{\"name\":\"u4242\",\"nickname\":\"Someone with a rather long nickname\",\"velkid\":\"vk-4242\"}";
const char kBotCard[] = "{\"name\":\"bot_helpdesk\",\"nickname\":\"Help Desk\",\"velkid\":\"helpdesk\"}";
// The second option is present but empty, while the long vote below has no option fields at all.
const char kVote[] = "{\"vote_id\":41,\"vote_subject\":\"Where should the team lunch be on Friday?\","
                     "\"vote_option1\":\"The canteen\",\"vote_option2\":\"\"}";
const char kLongVote[] =
    "{\"vote_id\":42,\"vote_subject\":\"Which of the three proposals for the new office layout should the "
    "building committee take forward next quarter, given the budget?\"}";
const char kReview[] = "{\"review_id\":7,\"review_subject\":\"Quarterly review of the support rota\"}";

// The object store's pictures of the page, there at once.
class SamplePictureLoader : public CloudImageLoader {
public:
    // Encodes the picture once, so that imageData() and pixmap() give the same image and the bytes
    // agree with the "png" of imageFormat().
    explicit SamplePictureLoader(const QPixmap& pixmap) : pixmap_(pixmap) {
        QBuffer buffer(&bytes_);
        buffer.open(QIODevice::WriteOnly);
        pixmap.save(&buffer, "PNG");
    }
    // The loader counts as finished from the start, so start() has nothing to do and no request is
    // made.
    bool done() const override { return true; }
    QByteArray imageData() const override { return bytes_; }
    bool loadLocal() override { return true; }
    void start() override {}
    QPixmap pixmap() override { return pixmap_; }
    QByteArray imageFormat() const override { return "png"; }

private:
    QPixmap pixmap_;
    QByteArray bytes_;
};

// Creates the record that belongs to the sample's message id. It runs before the message reaches a
// history, so the record exists by then.
void fillRecord(const MediaSample& m, qint64 ms, const QString& copy) {
    const QString id = QString::fromLatin1(m.sample.id);
    if (m.sample.type == Xmpp::Message::Image) {
        Image* full = imageFromPixmap(picture(m.width, m.height, m.from, m.to), "PNG");
        // One picture serves as all three sizes of the photo, and is therefore adopted once, not
        // three times.
        PhotoRecord* photo = App::photoSet(id, ms, full, full, full);
        photo->adopt(full);
        return;
    }
    App::FileValues values;
    // attachmentOf() builds the same key, for example m5-key for m5, so the two have to change
    // together.
    values.key = id + QStringLiteral("-key");
    values.size = m.size;
    values.date = ms;
    if (m.width > 0) {
        values.thumb = imageFromPixmap(picture(m.width, m.height, m.from, m.to), "PNG");
    }
    if (m.sample.type == Xmpp::Message::Audio) {
        AudioRecord* audio = App::audioSet(id, values, QStringLiteral("audio/amr"), 65);
        audio->file.status = m.status;
        // Only a voice message with status 1 gets bytes; a3 has -1 and stays without data.
        if (m.status == 1) {
            audio->data = QByteArray("voice");
        }
        // No record adopts the thumbnail in this branch, so it is freed here. The audio rows have
        // width 0 and create none, and deleting null does nothing.
        delete values.thumb;
        return;
    }
    if (m.sample.type == Xmpp::Message::File) {
        QString name = QString::fromUtf8(m.fileName);
        // The mark has to be read before it is removed: "notes.txt!" becomes the name "notes.txt"
        // with a local file, while "agenda.docx" gets no location.
        const bool here = name.endsWith(QLatin1Char('!'));
        name.remove(QLatin1Char('!'));
        DocumentRecord* document = App::documentSet(id, values, name);
        if (values.thumb) {
            document->adopt(values.thumb);
        }
        document->file.status = m.status;
        if (here) {
            document->file.location = LocalFileRecord::fromPath(copy);
        }
        return;
    }
    // Reached by each type that has not returned above, so cards, shares, votes and articles pass
    // through here as well as videos.
    VideoRecord* video = App::videoSet(id, values, m.width, m.height, 42);
    if (values.thumb) {
        video->adopt(values.thumb);
    }
    video->file.status = m.status;
}

// The message's own attachment (with its quote) and the file's fields.
Xmpp::Attachment attachmentOf(const MediaSample& m, Xmpp::Attachment attachment) {
    // The attachment arrives as a copy of the message's own, and only the file fields are
    // overwritten. Starting from an empty one would lose the quote that storeSample() put there.
    attachment.key = QString::fromLatin1(m.sample.id) + QStringLiteral("-key");
    attachment.width = m.width;
    attachment.height = m.height;
    attachment.size = int(m.size);
    if (m.fileName) {
        // The mark is stripped here too, so that the message and its document record carry the
        // same name.
        attachment.srcUri = QString::fromUtf8(m.fileName).remove(QLatin1Char('!'));
    }
    return attachment;
}

}  // namespace

int writeMediaPage(const QString& folder, int scalePercent) {
    GalleryScene scene;
    if (!scene.ready()) {
        return 1;
    }
    // What stands in for the downloaded copies.
    QTemporaryDir downloads;
    // The documents marked with "!" share this one small file as their local copy, whatever size
    // their row states.
    const QString copy = downloads.filePath(QStringLiteral("copy"));
    {
        QFile file(copy);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("a downloaded copy");
        }
    }
    const QColor leaf(0x5d, 0xa0, 0x3c), ink(0x22, 0x33, 0x55);
    // The lambda refers to leaf and ink on this stack frame, so the factory must not outlive the
    // function. The key "77,docs" gets a 28 by 28 picture, and each other key one of 480 by 320.
    cloudImageLoaderFactory() = [&](const QString&, const QString& key, qint32, bool, const QString&) {
        const bool small = key == QLatin1String("77,docs");
        return new SamplePictureLoader(small ? picture(28, 28, leaf, ink) : picture(480, 320, leaf, ink));
    };
    // The channel is registered before the loop stores the messages c1 and c2 that belong to it.
    Xmpp::Channel channel(QStringLiteral("channel_9"));
    channel.setNickname(QStringLiteral("Tarno News"));
    Xmpp::XmppPeerStorage::instance()->addChannel(channel, false);
    using M = Xmpp::Message;
    const QColor sky(0x4d, 0x9d, 0xe0), sea(0x1d, 0x4e, 0x89), sun(0xf2, 0xb1, 0x34), rust(0xc0, 0x4b, 0x2b);
    // The order matters: m1 and g1 come before the rows that quote them, since storeSample() looks
    // the quoted message up. Within a chat it is also the order in which messages are appended.
    const MediaSample samples[] = {
        {{"m1", "u1002", "u1002", "Here is the plan for the week."}},
        {{"m2", "u1002", "u1002", "", M::Image}, 1600, 900, 0, sky, sea},
        {{"m3", "u1002", "u1001", "", M::Image, M::Success, M::peerRead}, 300, 1200, 0, sun, rust},
        {{"m4", "u1002", "u1002", "", M::Image, M::Success, M::Read, false, false, false, "m1"}, 800, 800, 0, sea, sun},
        {{"m5", "u1002", "u1002", "", M::Video}, 640, 360, 12897484, rust, sky},
        {{"m6", "u1002", "u1001", "", M::Video, M::Success, M::peerRead}, 0, 0, 3145728, {}, {}},
        {{"m7", "u1002", "u1002", "", M::Video}, 0, 0, 52000, {}, {}, -1},
        {{"m8", "u1002", "u1001", "", M::Video, M::Success, M::Sent, false, false, false, "m1"}, 360, 640, 700000,
         sky, sun},
        {{"a1", "u1002", "u1002", "", M::Audio}, 0, 0, 20480, {}, {}},
        {{"a2", "u1002", "u1001", "", M::Audio, M::Success, M::peerRead}, 0, 0, 20480, {}, {}, 1},
        {{"a3", "u1002", "u1002", "", M::Audio}, 0, 0, 2097152, {}, {}, -1},
        {{"f1", "u1002", "u1002", "", M::File}, 0, 0, 483328, {}, {}, 1, "Quarterly report with a long name.pdf"},
        {{"f2", "u1002", "u1001", "", M::File, M::Success, M::peerRead}, 0, 0, 90112, {}, {}, 1, "notes.txt!"},
        {{"f3", "u1002", "u1002", "", M::File}, 320, 200, 1200000, sea, sun, 1, "diagram.png!"},
        {{"k1", "u1002", "u1002", kOneArticle, M::ChannelArticle}},
        {{"p1", "u1002", "u1002", kKnownCard, M::Card}},
        {{"p2", "u1002", "u1001", kUnknownCard, M::Card, M::Success, M::peerRead}},
        {{"w1", "u1002", "u1002", "https://intranet.tarno.test/news/canteen"}, 0, 0, 0, {}, {}, 1, nullptr,
         "https://intranet.tarno.test/news/canteen", "77,canteen"},
        {{"w2", "u1002", "u1001", "http://sina.example/x"}, 0, 0, 0, {}, {}, 1, nullptr, "http://sina.example/x", ""},
        {{"s1", "u1002", "u1002", kShare, M::Share}},
        {{"s2", "u1002", "u1001", kScriptShare, M::Share, M::Success, M::peerRead}},
        {{"g1", "u1001_1", "u1003", "Photos from the launch:"}},
        {{"g6", "u1001_1", "u1003", "", M::File}, 0, 0, 52000, {}, {}, 1, "agenda.docx"},
        {{"g7", "u1001_1", "u1002", "", M::Audio, M::Success, M::Read, false, false, false, "g1"}, 0, 0, 9000, {}, {}},
        {{"g2", "u1001_1", "u1002", "", M::Image}, 1200, 800, 0, sun, sea},
        {{"g3", "u1001_1", "u1003", "", M::Video}, 400, 300, 2400000, sea, rust},
        {{"g4", "u1001_1", "u1002", "", M::Image, M::Success, M::Read, false, false, false, "g1"}, 500, 260, 0, rust,
         sky},
        {{"g5", "u1001_1", "u1001", "", M::Image, M::Success, M::groupAllRead}, 60, 60, 0, sky, sun},
        {{"g8", "u1001_1", "u1003", kOneArticle, M::ChannelArticle}},
        {{"v1", "u1001_1", "u1003", kVote, M::GroupVote}},
        {{"v2", "u1001_1", "u1001", kLongVote, M::GroupVote, M::Success, M::groupAllRead}},
        {{"v3", "u1001_1", "u1002", kReview, M::GroupReview}},
        {{"v4", "u1001_1", "u1002", kBotCard, M::Card}},
        {{"v5", "u1001_1", "u1003", kShare, M::Share}},
        {{"c1", "channel_9", "channel_9", kThreeArticles, M::ChannelArticle}},
        {{"c2", "channel_9", "channel_9", kOneArticle, M::ChannelArticle}},
    };
    qint64 ms = QDateTime(QDate::currentDate(), QTime(9, 0)).toMSecsSinceEpoch();
    for (const MediaSample& m : samples) {
        // Three minutes lie between rows, so the first is at 9:03 and the second at 9:06 of the
        // current day. The clock runs on across the chats.
        ms += 3 * 60 * 1000;
        if (m.sample.type != M::Text) {
            fillRecord(m, ms, copy);
        }
        Xmpp::Message* message = storeSample(m.sample, ms);
        // Texts with a link preview take this branch, and their article fields are added to the
        // existing attachment. Plain texts take neither branch and keep the attachment as it is.
        if (m.articleUrl) {
            Xmpp::Attachment article = message->attachment();
            article.aTitle = QStringLiteral("The canteen opens a second floor with a salad bar");
            article.aDesc = QStringLiteral("From Monday lunch is served on two floors; the upper one keeps quiet tables.");
            article.aUrl = QString::fromLatin1(m.articleUrl);
            article.aImgUrl = QString::fromLatin1(m.articlePicture);
            message->setAttachment(article);
        } else if (m.sample.type != M::Text) {
            message->setAttachment(attachmentOf(m, message->attachment()));
        }
        // Appended last, when the record and the attachment are both in place.
        Histories::addNewMessage(message, MessageAddMode::Appended);
    }
    const int width = galleryRowWidth();
    const QString suffix = QStringLiteral("-%1.png").arg(scalePercent);
    bool ok = true;
    for (const bool selected : {false, true}) {
        // Each of the three chats has at least one row in the table, and paintHistory() relies on
        // that because it uses the history without a null check.
        const QImage single = paintHistory(Histories::find(QStringLiteral("u1002")), width, selected);
        const QImage group = paintHistory(Histories::find(QStringLiteral("u1001_1")), width, selected);
        const QImage news = paintHistory(Histories::find(QStringLiteral("channel_9")), width, selected);
        // The page is as high as the three parts together: heights of 900, 700 and 200 give 1800,
        // with the group starting at 900 and the news at 1600.
        QImage page(width, single.height() + group.height() + news.height(), QImage::Format_ARGB32_Premultiplied);
        {
            // The inner scope ends the painter before the picture is saved.
            QPainter p(&page);
            p.drawImage(0, 0, single);
            p.drawImage(0, single.height(), group);
            p.drawImage(0, single.height() + group.height(), news);
        }
        const QString name = selected ? QStringLiteral("/media-selected") : QStringLiteral("/media");
        // The save comes first in the condition, so the selected page is still written when the
        // plain one failed, and one failure is enough for a result of 1.
        ok = savePicture(page, folder + name + suffix) && ok;
    }
    // Drops the lambda before the colours it refers to go out of scope.
    cloudImageLoaderFactory() = {};
    return ok ? 0 : 1;
}
