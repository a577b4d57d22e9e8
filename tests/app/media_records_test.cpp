// The media record registries: one record per id, the fill rules of the set
// calls, the pictures of a message's attachment (local copies, cloud
// images and what each asks the store for), the 50 loaded photos, shared
// web pages, the release of pictures and the clearing at log-out.
#include "app/media_records.h"
#include "app/media_setup.h"
#include "app/peer_picture_source.h"
#include "core/text_checks.h"
#include "gui/cloud_image_loader.h"
#include "gui/image.h"
#include "history/records/media_records.h"
#include "picture_fixtures.h"
#include "storage/localdatabase.h"
#include "storage/localfilekeys.h"
#include "storage_fixture.h"
#include "style_test_support.h"
#include "xmpp/model/attachment.h"
#include "xmpp/model/peerpictures.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

// The arguments of one call to the loader factory. The fixture fills it by position, so the order
// of the fields must stay that of the factory's parameters.
struct LoaderAsk {
    QString id, key;
    qint32 size;
    bool secure;
    QString encryptHead;
};

// A loader that never finishes and never has data, so cloud images stay unloaded and nothing is
// fetched. It counts itself in the fixture's counter, which turns a leaked or doubly created image
// into a wrong number. It holds that counter by reference and so must not outlive the fixture.
class RecordingLoader : public CloudImageLoader {
public:
    explicit RecordingLoader(int& live) : live_(live) { ++live_; }
    ~RecordingLoader() override { --live_; }
    bool done() const override { return false; }
    QByteArray imageData() const override { return QByteArray(); }
    bool loadLocal() override { return false; }
    void start() override {}
    QPixmap pixmap() override { return QPixmap(); }
    QByteArray imageFormat() const override { return QByteArray(); }

private:
    int& live_;
};

// Builds an attachment whose full picture and thumbnail differ in key and size (40000 against
// 900), so a recorded request tells which of the two was asked for. The other values reappear in
// the records: the last part of the path as a document's file name, the audio length 7 as a
// duration.
Xmpp::Attachment picture(int width, int height) {
    Xmpp::Attachment attachment;
    attachment.key = QStringLiteral("full-key");
    attachment.thumbKey = QStringLiteral("thumb-key");
    attachment.size = 40000;
    attachment.thumbSize = 900;
    attachment.width = width;
    attachment.height = height;
    attachment.encryptHead = QStringLiteral("head");
    attachment.srcUri = QStringLiteral("/upload/2026/report.pdf");
    attachment.audioLength = 7;
    return attachment;
}

class MediaRecords : public StorageFolderTest {
protected:
    void SetUp() override {
        StorageFolderTest::SetUp();
        // The storage folder of the base class has to exist before the database is opened in it,
        // and a failed opening ends the set-up at once.
        ASSERT_TRUE(Local::openDb(QStringLiteral("u1001@tarnovelix.test"), QByteArray(32, '\x42')));
        startStylesAt(k100);
        // The lambda holds this fixture, so TearDown has to take it out of the process-wide
        // factory before the fixture is gone.
        cloudImageLoaderFactory() = [this](const QString& id, const QString& key, qint32 size, bool secure,
                                           const QString& head) {
            asks_.push_back({id, key, size, secure, head});
            return new RecordingLoader(liveLoaders_);
        };
    }
    void TearDown() override {
        // Records and cached local pictures go first, so that the images release their loaders.
        // Only then can the count below reach zero.
        App::clearStorage();
        clearLocalImages();
        App::mediaHooks() = App::MediaHooks();
        // Loaders are freed by deferred deletion, and no event loop runs between the steps of a
        // test. Without this call the freed loaders would still be counted.
        settle();
        // Runs after each test of the fixture and so serves as a leak check for all of them.
        EXPECT_EQ(liveLoaders_, 0);
        cloudImageLoaderFactory() = {};
        Local::closeDb();
        StorageFolderTest::TearDown();
    }
    // Loaders leave on the event loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Requests in the order they were made; a test that counts from a certain point clears the
    // list first.
    std::vector<LoaderAsk> asks_;
    int liveLoaders_ = 0;
    PictureFixtures pictures_;
};

TEST_F(MediaRecords, AnIdAlwaysGivesTheSameRecordOfItsKind) {
    // One id serves for all six kinds, as each kind is looked up separately.
    const QString id = QStringLiteral("m1");
    EXPECT_EQ(App::photoRecordById(id), App::photoRecordById(id));
    EXPECT_EQ(App::videoRecordById(id), App::videoRecordById(id));
    EXPECT_EQ(App::audioRecordById(id), App::audioRecordById(id));
    EXPECT_EQ(App::documentRecordById(id), App::documentRecordById(id));
    EXPECT_EQ(App::attachmentRecordById(id), App::attachmentRecordById(id));
    WebPageRecord* page = App::webPageById(id);
    EXPECT_EQ(page, App::webPageById(id));
    EXPECT_EQ(page->kind, 3);
    EXPECT_EQ(page->displayed, -1);
    PhotoRecord* photo = App::photoRecordById(id);
    EXPECT_EQ(photo->date, 0);
    // A new record points at the shared blank image and not at null, so its picture can be used
    // before anything is set.
    EXPECT_EQ(photo->full, blankImage());
    EXPECT_EQ(App::videoRecordById(id)->thumb, blankImage());
}

TEST_F(MediaRecords, APhotoFillsOnceFromTheFirstDatedSetAndAudioRefillsOnEveryNewDate) {
    std::unique_ptr<Image> first(imageFromPixmap(QPixmap(4, 4), "PNG"));
    std::unique_ptr<Image> second(imageFromPixmap(QPixmap(4, 4), "PNG"));
    // Date 0 marks a record as unfilled. The call creates the record and returns it, but stores
    // neither date nor pictures.
    PhotoRecord* photo = App::photoSet(QStringLiteral("p"), 0, first.get(), first.get(), first.get());
    EXPECT_EQ(photo->date, 0);
    EXPECT_EQ(App::photoSet(QStringLiteral("p"), 0, first.get(), first.get(), first.get()), photo);
    EXPECT_EQ(App::photoRecordById(QStringLiteral("q"))->full, blankImage());
    App::photoSet(QStringLiteral("q"), 0, first.get(), first.get(), first.get());
    EXPECT_EQ(App::photoRecordById(QStringLiteral("q"))->full, blankImage()) << "date 0 stores nothing";
    App::photoSet(QStringLiteral("q"), 100, first.get(), first.get(), first.get());
    // The record was filled at date 100, so the newer date 200 changes nothing: date and picture
    // stay those of the first dated call.
    App::photoSet(QStringLiteral("q"), 200, second.get(), second.get(), second.get());
    EXPECT_EQ(App::photoRecordById(QStringLiteral("q"))->date, 100);
    EXPECT_EQ(App::photoRecordById(QStringLiteral("q"))->full, first.get());

    App::FileValues voice;
    voice.key = QStringLiteral("v1");
    voice.date = 100;
    voice.size = 3000;
    // Audio follows another rule than photos. The call with date 200 replaces key v1 by v2 and
    // duration 3 by 4, and only a call with date 0 is ignored.
    AudioRecord* audio = App::audioSet(QStringLiteral("a"), voice, QString(), 3);
    voice.key = QStringLiteral("v2");
    voice.date = 200;
    App::audioSet(QStringLiteral("a"), voice, QStringLiteral("audio/amr"), 4);
    EXPECT_EQ(audio->date, 200);
    EXPECT_EQ(audio->duration, 4);
    EXPECT_EQ(audio->file.cloudKey.second, QStringLiteral("v2"));
    voice.date = 0;
    voice.key = QStringLiteral("v3");
    App::audioSet(QStringLiteral("a"), voice, QString(), 5);
    EXPECT_EQ(audio->duration, 4) << "date 0 changes nothing";
}

TEST_F(MediaRecords, ACompleteDocumentTakesOnlyALargerThumbnail) {
    App::FileValues values;
    values.date = 100;
    values.thumb = App::cloudImage(QStringLiteral("d"), QStringLiteral("t"), 1, false, QString(), 90, 90);
    DocumentRecord* document = App::documentSet(QStringLiteral("d"), values, QStringLiteral("a.pdf"));
    // Setting the thumbnail doesn't make the record its owner; adopt does. Until then the caller
    // has to free the image.
    document->adopt(values.thumb);
    // The cases run in order on one document and build on each other. The thumbnail starts at 90 x
    // 90, becomes 320 x 180 in the third case, and the fourth offers that same size again, which
    // is refused because equal isn't larger.
    struct Case {
        const char* what;
        int width, height;
        bool blank, taken;
    } cases[] = {
        {"80 x 80 is smaller", 80, 80, false, false},
        {"the blank image", 0, 0, true, false},
        {"320 x 180 is wider", 320, 180, false, true},
        {"320 x 180 again is not larger", 320, 180, false, false},
    };
    for (const Case& c : cases) {
        Image* own = document->thumb;
        // Owns the offered image, so a refused one is freed at the end of the round. For the blank
        // image it stays empty, because that image is shared and must not be freed here.
        std::unique_ptr<Image> offered(
            c.blank ? nullptr : App::cloudImage(QStringLiteral("d"), QStringLiteral("t"), 1, false, QString(),
                                                c.width, c.height));
        values.thumb = c.blank ? blankImage() : offered.get();
        // The date is newer than the document's 100 and the name below differs, yet both must
        // stay: a filled document accepts nothing but a larger thumbnail.
        values.date = 300;
        App::documentSet(QStringLiteral("d"), values, QStringLiteral("b.pdf"));
        EXPECT_EQ(document->thumb != own, c.taken) << c.what;
        EXPECT_EQ(document->date, 100) << c.what;
        EXPECT_EQ(document->fileName, QStringLiteral("a.pdf")) << c.what;
        if (c.taken) {
            // The record now points at this image, so ownership has to move to it before the
            // unique_ptr would free it.
            document->adopt(offered.release());
        }
    }
    EXPECT_EQ(document->thumb->width(), 320);
}

TEST_F(MediaRecords, The51stPhotoMakesTheLeastRecentlyTouchedOneForget) {
    std::vector<std::unique_ptr<Image>> held;
    std::vector<PhotoRecord*> photos;
    for (int i = 0; i < 51; ++i) {
        held.emplace_back(imageFromPixmap(QPixmap(2, 2), "PNG"));
        Image* image = held.back().get();
        if (i == 50) {
            // The first one was touched again, so the second is the oldest.
            App::photoSet(photos[0]->id, 1, nullptr, nullptr, nullptr);
        }
        photos.push_back(App::photoSet(QString::number(i), 1, image, image, image));
    }
    // With the last photo 51 are loaded, one above the limit. The order of use is then 1, 2, up to
    // 49, 0, 50, so photo 1 alone forgets its picture.
    EXPECT_FALSE(photos[0]->full->forgot());
    EXPECT_TRUE(photos[1]->full->forgot());
    EXPECT_FALSE(photos[2]->full->forgot());
    EXPECT_FALSE(photos[50]->full->forgot());

    // Forgetting drops the loaded pixels of all the photos but removes no record, so pointers to
    // records held elsewhere stay valid.
    App::forgetMedia();
    for (PhotoRecord* photo : photos) {
        EXPECT_TRUE(photo->full->forgot());
    }
    EXPECT_EQ(App::photoRecordById(QStringLiteral("7")), photos[7]) << "the records stay";
    // The blank image is shared by records of several kinds and must survive the release.
    EXPECT_FALSE(blankImage()->forgot());
}

TEST_F(MediaRecords, AttachmentsAskTheStoreForTheirPicturesOrUseTheLocalCopy) {
    // A width of 0 is what a sender without picture measures leaves behind. The picture is then
    // given a width of 320 while the height stays 90; a video halves both, to 160 x 45, and a
    // document keeps 320 x 90.
    App::videoFromAttachment(picture(0, 90), QStringLiteral("v"), true, 100);
    App::documentFromAttachment(picture(0, 90), QStringLiteral("d"), false, 100);
    VideoRecord* video = App::videoRecordById(QStringLiteral("v"));
    DocumentRecord* document = App::documentRecordById(QStringLiteral("d"));
    EXPECT_EQ(video->width, 0) << "the record keeps the attachment's values";
    EXPECT_EQ(video->duration, 7);
    EXPECT_TRUE(video->file.encrypted);
    EXPECT_EQ(video->thumb->width(), 160) << "half the scaled 320";
    EXPECT_EQ(video->thumb->height(), 45);
    EXPECT_EQ(document->thumb->width(), 320);
    EXPECT_EQ(document->thumb->height(), 90);
    // The name is the last part of the attachment's path.
    EXPECT_EQ(document->fileName, QStringLiteral("report.pdf"));
    // One request each, and for the thumbnail: the full file of 40000 bytes isn't asked for just
    // because the record was made.
    ASSERT_EQ(asks_.size(), 2u);
    for (const LoaderAsk& ask : asks_) {
        EXPECT_EQ(ask.key, QStringLiteral("thumb-key"));
        EXPECT_EQ(ask.size, 900);
        EXPECT_EQ(ask.encryptHead, QStringLiteral("head"));
    }
    EXPECT_EQ(asks_[0].id, QStringLiteral("v"));
    // The flag follows the argument of the call, which was true for the video.
    EXPECT_TRUE(asks_[0].secure);

    // A photo with a local copy of its full picture asks only for the thumbnail.
    const QString local = pictures_.make(QStringLiteral("full.png"),
                                         {QStringLiteral("-size"), QStringLiteral("30x20"), QStringLiteral("xc:blue")});
    // The local copy is found by the photo's id, so the path has to be stored under "p" before the
    // record is made.
    Local::setLocalFilePath(QStringLiteral("p"), LocalFileRecord::fromPath(local));
    asks_.clear();
    PhotoRecord* photo = App::photoFromAttachment(QStringLiteral("p"), picture(640, 480), false, 100);
    EXPECT_EQ(photo->full->width(), 30);
    // The same pointer as from the image cache: the photo uses the cached picture and makes no
    // copy. Its size is therefore the file's 30 x 20 and not the 640 x 480 of the attachment.
    EXPECT_EQ(photo->full, imageFromFile(local));
    // Thumbnail and medium picture are one image, so the two need only one request.
    EXPECT_EQ(photo->thumb, photo->medium);
    EXPECT_EQ(photo->thumb->width(), 640);
    ASSERT_EQ(asks_.size(), 1u);
    EXPECT_EQ(asks_[0].key, QStringLiteral("thumb-key"));

    // Audio looks nothing up and makes no picture.
    AudioRecord* audio = App::audioFromAttachment(QStringLiteral("a"), picture(0, 0), true, 100, QString());
    EXPECT_EQ(audio->duration, 7);
    EXPECT_EQ(audio->size, 40000);
    // The count is unchanged from the photo's single request. The audio record takes the size of
    // the full file, 40000, and the duration 7 straight from the attachment.
    EXPECT_EQ(asks_.size(), 1u);
}

TEST_F(MediaRecords, ASecondCallForTheSameMessageKeepsTheFirstPicturesAndLeaksNone) {
    PhotoRecord* photo = App::photoFromAttachment(QStringLiteral("p"), picture(64, 48), false, 100);
    Image* full = photo->full;
    DocumentRecord* document = App::documentFromAttachment(picture(64, 48), QStringLiteral("d"), false, 100);
    Image* thumb = document->thumb;
    App::videoFromAttachment(picture(64, 48), QStringLiteral("v"), false, 100);
    const int loaders = liveLoaders_;
    // Two loaders for the photo (the full picture, and one shared by thumbnail and medium), one
    // for the document and one for the video.
    EXPECT_EQ(loaders, 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(App::photoFromAttachment(QStringLiteral("p"), picture(64, 48), false, 100), photo);
        App::documentFromAttachment(picture(64, 48), QStringLiteral("d"), false, 100);
        App::videoFromAttachment(picture(64, 48), QStringLiteral("v"), false, 100);
    }
    // Images that repeated calls made and dropped leave their loaders waiting for deferred
    // deletion, so the count is only meaningful after this.
    settle();
    EXPECT_EQ(photo->full, full);
    EXPECT_EQ(document->thumb, thumb);
    EXPECT_EQ(liveLoaders_, loaders);
}

TEST_F(MediaRecords, SharedPagesAndArticles) {
    // Each case gives a share's JSON text and the fields expected from it. A missing or mistyped
    // field becomes empty and leaves the others alone; text that can't be read as an object leaves
    // them all empty.
    struct Case {
        const char* what;
        QString content;
        QString url, title, description;
    } cases[] = {
        {"every field, trimmed",
         QStringLiteral(R"({"vk_share_web_url":" https://a.test/x ","vk_share_web_title":"T",)"
                        R"("vk_share_web_des":"D","vk_share_app_name":"App"})"),
         QStringLiteral("https://a.test/x"), QStringLiteral("T"), QStringLiteral("D")},
        {"no url", QStringLiteral(R"({"vk_share_web_title":"T"})"), QString(), QStringLiteral("T"), QString()},
        {"a number where a text belongs", QStringLiteral(R"({"vk_share_web_url":5})"), QString(), QString(),
         QString()},
        {"not JSON", QStringLiteral("{\"vk_share_web_url\":"), QString(), QString(), QString()},
        {"an array", QStringLiteral("[1,2]"), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        // The caller owns this page, unlike the one from webPageById, which the registry keeps.
        std::unique_ptr<WebPageRecord> page(App::webPageFromShare(QStringLiteral("s"), c.content));
        // The kind is 2 even when the content couldn't be read, so a broken share still gives a
        // page and never null.
        EXPECT_EQ(page->kind, 2) << c.what;
        EXPECT_EQ(page->displayed, -1) << c.what;
        EXPECT_EQ(page->url, c.url) << c.what;
        EXPECT_EQ(page->title, c.title) << c.what;
        EXPECT_EQ(page->description, c.description) << c.what;
    }
    EXPECT_EQ(App::shareKind(QStringLiteral("photo")), 0);
    EXPECT_EQ(App::shareKind(QStringLiteral("video")), 1);
    EXPECT_EQ(App::shareKind(QStringLiteral("Profile")), 3);

    // The address contains both "sina" and "weixin", and weixin wins, so the order in which the
    // names are tried matters. The match respects case: the address in capitals falls through to
    // the default text, which is spelled "unknow".
    EXPECT_EQ(App::articleSiteName(QStringLiteral("https://sina.weixin.test/")), QStringLiteral("wechat"));
    EXPECT_EQ(App::articleSiteName(QStringLiteral("https://news.sina.test/")), QStringLiteral("sina"));
    EXPECT_EQ(App::articleSiteName(QStringLiteral("https://WEIXIN.test/")), QStringLiteral("unknow"));
    Xmpp::Attachment article;
    article.aUrl = QStringLiteral("https://mp.weixin.test/a");
    article.aTitle = QStringLiteral("Title");
    article.aImgUrl = QStringLiteral("https://img.test/i.png");
    std::unique_ptr<WebPageRecord> page(App::webPageFromArticle(QStringLiteral("r"), article));
    EXPECT_EQ(page->appName, QStringLiteral("wechat"));
    EXPECT_EQ(page->icon, article.aImgUrl);
    EXPECT_EQ(page->kind, 2);
    // The article's picture address goes to the icon alone.
    EXPECT_TRUE(page->thumbnail.isEmpty());
}

// The player's slots keep their records past a log-out: the voice message
// or song being played keeps playing, and a slot the player moved past never
// points at a freed record (a song that fails to start is opened from its
// record, a fading one reports with it).
TEST_F(MediaRecords, LogOutKeepsTheAttachmentsAndWhatThePlayerHolds) {
    AttachmentRecord* attachment = App::attachmentRecordById(QStringLiteral("vote-file"));
    PhotoRecord* photo = App::photoFromAttachment(QStringLiteral("p"), picture(64, 48), false, 100);
    App::FileValues values;
    values.date = 100;
    AudioRecord* playing = App::audioSet(QStringLiteral("playing"), values, QString(), 9);
    AudioRecord* earlier = App::audioSet(QStringLiteral("earlier"), values, QString(), 4);
    App::audioSet(QStringLiteral("other"), values, QString(), 2);
    DocumentRecord* song = App::documentSet(QStringLiteral("song"), values, QStringLiteral("song.mp3"));
    DocumentRecord* fading = App::documentSet(QStringLiteral("fading"), values, QStringLiteral("fading.mp3"));
    App::documentSet(QStringLiteral("report"), values, QStringLiteral("report.pdf"));
    // Clearing asks this hook which records the player still holds, two voices and two songs here,
    // the earlier or fading one first in each pair. The other audio record and the report aren't
    // named and go with the rest.
    App::mediaHooks().playerRecords = [=] { return PlayerHeldRecords{{earlier, playing}, {fading, song}}; };

    App::clearStorage();
    settle();
    EXPECT_EQ(liveLoaders_, 0) << "the photo's cloud images went with it";
    EXPECT_EQ(App::attachmentRecordById(QStringLiteral("vote-file")), attachment);
    // The player's now.
    std::unique_ptr<AudioRecord> keptVoices[] = {std::unique_ptr<AudioRecord>(playing),
                                                 std::unique_ptr<AudioRecord>(earlier)};
    // Clearing took the held records out of the registries without deleting them, so from here on
    // they have to be freed by their holder, which these pointers do.
    std::unique_ptr<DocumentRecord> keptSongs[] = {std::unique_ptr<DocumentRecord>(song),
                                                   std::unique_ptr<DocumentRecord>(fading)};
    EXPECT_EQ(keptVoices[0]->duration, 9);
    EXPECT_EQ(keptVoices[1]->duration, 4);
    EXPECT_EQ(keptSongs[0]->fileName, QStringLiteral("song.mp3"));
    EXPECT_EQ(keptSongs[1]->fileName, QStringLiteral("fading.mp3"));
    // A lookup creates a missing record, so date 0 shows that the id got a fresh one. This goes
    // for the held ids as well as for the dropped one.
    for (const QString& id : {QStringLiteral("playing"), QStringLiteral("earlier"), QStringLiteral("other")}) {
        EXPECT_EQ(App::audioRecordById(id)->date, 0) << id.toStdString();
    }
    for (const QString& id : {QStringLiteral("song"), QStringLiteral("fading"), QStringLiteral("report")}) {
        EXPECT_EQ(App::documentRecordById(id)->date, 0) << id.toStdString();
    }
    // The held record is still alive, so a fresh one can't have the same address and the
    // comparison is certain to tell them apart.
    EXPECT_NE(App::audioRecordById(QStringLiteral("playing")), playing);
    EXPECT_NE(App::documentRecordById(QStringLiteral("song")), song);
    EXPECT_NE(App::photoRecordById(QStringLiteral("p")), photo);
    EXPECT_EQ(App::photoRecordById(QStringLiteral("p"))->date, 0);
}

TEST_F(MediaRecords, PeerPicturesComeFromTheImageCache) {
    // PeerPictures gets its images through this process-wide source, which the last line of the
    // test takes out again.
    Xmpp::setPeerImageSource(&App::peerPictureSource());
    EXPECT_EQ(Xmpp::PeerPictures::blank(), Xmpp::PeerPictures::blank());
    EXPECT_TRUE(Xmpp::PeerPictures::isBlank(Xmpp::PeerPictures::blank()));
    const QString path = pictures_.make(QStringLiteral("ava.png"),
                                        {QStringLiteral("-size"), QStringLiteral("60x60"), QStringLiteral("xc:red")});
    const Xmpp::PeerImagePtr builtIn = Xmpp::PeerPictures::resource(path);
    // A picture from a path is there at once, unlike a cloud picture, which waits for its loader.
    EXPECT_TRUE(builtIn->loaded());
    EXPECT_EQ(builtIn->circled(40, 40).width(), 40);
    EXPECT_FALSE(Xmpp::PeerPictures::isBlank(builtIn));
    {
        // The inner scope ends the life of this shared pointer, so the check after it sees the
        // picture without a holder.
        const Xmpp::PeerImagePtr avatar = Xmpp::PeerPictures::cloud(QStringLiteral("u7"), QStringLiteral("ava-key"));
        ASSERT_EQ(asks_.size(), 1u);
        EXPECT_EQ(asks_[0].id, QStringLiteral("u7"));
        EXPECT_EQ(asks_[0].key, QStringLiteral("ava-key"));
        EXPECT_FALSE(asks_[0].secure);
        // While somebody holds the picture, the same id and key give the same one again and not a
        // second image.
        EXPECT_EQ(Xmpp::PeerPictures::cloud(QStringLiteral("u7"), QStringLiteral("ava-key")), avatar);
    }
    settle();
    EXPECT_EQ(liveLoaders_, 0) << "a picture nobody holds is freed";
    QPixmap red(10, 10);
    red.fill(Qt::red);
    // The middle pixel lies inside the circle, where the colour must be kept; a corner would be
    // cut away.
    EXPECT_EQ(Xmpp::PeerPictures::fromPixmap(red, "PNG")->circled(10, 10).toImage().pixelColor(5, 5),
              QColor(Qt::red));
    Xmpp::setPeerImageSource(nullptr);
}

}  // namespace
