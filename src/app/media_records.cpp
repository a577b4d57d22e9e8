/*
 * Holds one registry per media kind, a map from id to an owned record, and turns message
 * attachments into filled records. The photo, video and document from-attachment calls make
 * pictures, offer them to the matching set call, which decides what the record takes, and then
 * hand the record the cloud images it really shows. Photos also pass through a recent list that
 * drops the pictures of the one set longest ago. The registries and that list live in one static
 * object, so code that deletes photo records must empty the list too.
 */
#include "app/media_records.h"

#include "app/media_setup.h"
#include "app/message_item_registry.h"
#include "app/services.h"
#include "core/logs.h"
#include "core/text_checks.h"
#include "gui/image.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "painting/scaled.h"
#include "storage/localfilekeys.h"
#include "xmpp/model/attachment.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace App {

namespace {

// With 50 photos listed, setting one that is not listed makes the oldest forget its pictures.
constexpr int kLoadedPhotos = 50;
// Stands in, after scaling, for an attachment side given as 0.
constexpr int kUnknownSide = 320;

// Records sit on the heap behind the map, so the raw pointers handed out stay valid while other
// ids are added, until the registry is cleared.
template <typename Record>
using Registry = std::map<QString, std::unique_ptr<Record>>;

// recentPhotos and recentIndex hold bare pointers into photos and must change together.
struct Registries {
    Registry<PhotoRecord> photos;
    Registry<VideoRecord> videos;
    Registry<AudioRecord> audios;
    Registry<DocumentRecord> documents;
    Registry<AttachmentRecord> attachments;
    Registry<WebPageRecord> webPages;
    // Oldest first.
    std::list<PhotoRecord*> recentPhotos;
    // Finds a photo's list node without a search. List iterators survive splices and the removal
    // of other nodes, so stored ones stay good.
    std::unordered_map<PhotoRecord*, std::list<PhotoRecord*>::iterator> recentIndex;
};

Registries& registries() {
    static Registries held;
    return held;
}

// Calls make just when the id is missing. The set calls rely on this: they raise their created
// flag inside make. The registry keeps ownership of the result.
template <typename Record, typename Make>
Record* findOrCreate(Registry<Record>& registry, const QString& id, Make make) {
    auto found = registry.find(id);
    if (found == registry.end()) {
        found = registry.emplace(id, std::unique_ptr<Record>(make())).first;
    }
    return found->second.get();
}

// Keeps picture pointers in records from being null. documentSet compares against this same blank
// pointer to tell that there is no thumbnail.
Image* orBlank(Image* image) {
    return image ? image : blankImage();
}

// One smaller side is enough: 100×80 against an offered 90×120 gives true, because 80 < 120.
bool narrowerOrLower(const Image* own, const Image* offered) {
    return own->width() < offered->width() || own->height() < offered->height();
}

// Makes the photo the newest in the recent list. One already listed moves without pushing another
// out.
void touchPhoto(PhotoRecord* photo) {
    Registries& held = registries();
    auto listed = held.recentIndex.find(photo);
    if (listed != held.recentIndex.end()) {
        // Splicing relinks the same node, so the iterator in recentIndex needs no update.
        held.recentPhotos.splice(held.recentPhotos.end(), held.recentPhotos, listed->second);
        return;
    }
    // Room is made before the insert: 50 listed become 49, then 50 again. The oldest loses its
    // pictures but stays registered, so pointers to it remain valid.
    if (int(held.recentPhotos.size()) >= kLoadedPhotos) {
        PhotoRecord* oldest = held.recentPhotos.front();
        oldest->forget();
        held.recentIndex.erase(oldest);
        held.recentPhotos.pop_front();
    }
    held.recentIndex.emplace(photo, held.recentPhotos.insert(held.recentPhotos.end(), photo));
}

// Releasing a kept record empties its map entry without deleting the object, so clear() frees the
// others alone. From then on the holder of the kept pointer owns it, and a later lookup of that id
// makes a separate record.
template <typename Record>
void clearKeeping(Registry<Record>& registry, const std::vector<Record*>& kept) {
    for (auto& entry : registry) {
        if (std::find(kept.begin(), kept.end(), entry.second.get()) != kept.end()) {
            entry.second.release();
        }
    }
    registry.clear();
}

// Touches no photo, so it may also run after the photo records have been deleted.
void forgetRecentPhotos() {
    registries().recentPhotos.clear();
    registries().recentIndex.clear();
}

// The pictures one from-attachment call made. The cloud images among them
// belong to the record that took them; the record keeps its earlier
// pictures otherwise, and the new ones are freed at once instead of
// leaking with a download nobody waits for.
class MadePictures {
public:
    ~MadePictures() { qDeleteAll(cloud_); }

    Image* picture(const QString& localKey, const QString& id, const QString& key, qint32 size, bool secure,
                   const QString& encryptHead, int width, int height) {
        // A local copy wins over a download. Its image does not enter cloud_, so this class
        // neither deletes it nor hands it over.
        const LocalFileRecord local = Local::localFilePath(localKey, true);
        if (!local.isEmpty()) {
            return imageFromFile(local.path);
        }
        Image* made = cloudImage(id, key, size, secure, encryptHead, width, height);
        cloud_.push_back(made);
        return made;
    }

    // Call it after the set call, with the pictures the record now holds. Earlier pictures among
    // them match nothing in cloud_ and are passed over.
    void keepShown(RecordPictures& record, std::initializer_list<Image*> shown) {
        for (auto it = cloud_.begin(); it != cloud_.end();) {
            if (std::find(shown.begin(), shown.end(), *it) != shown.end()) {
                record.adopt(*it);
                // Taken off the list once adopted, or the destructor would delete an image the
                // record shows.
                it = cloud_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    std::vector<Image*> cloud_;
};

// Gives the thumbnail its own local key beside the full file: "ab12" becomes "ab12thumb". The
// cloud id passed with it stays the plain id.
QString thumbKeyOf(const QString& id) {
    return id + QStringLiteral("thumb");
}

int sideOrScaled(int side) {
    return side != 0 ? side : scaled(kUnknownSide);
}

// Key and size are those of the main file, not of the thumbnail. The thumb pointer is only passed
// along; ownership does not move with it.
FileValues fileValues(const Xmpp::Attachment& attachment, bool secure, qint64 date, Image* thumb) {
    FileValues values;
    values.key = attachment.key;
    values.size = attachment.size;
    values.encrypted = secure;
    values.encryptHead = attachment.encryptHead;
    values.date = date;
    values.thumb = thumb;
    return values;
}

// Where the store keeps a record's file, and how it is enciphered.
template <typename Record>
void fillStoredFile(Record& record, const QString& id, const FileValues& values) {
    record.size = values.size;
    record.file.cloudKey = {id, values.key};
    record.file.encrypted = values.encrypted;
    record.file.encryptHead = values.encryptHead;
}

// For records with a thumbnail; audioSet writes the date itself and calls fillStoredFile directly.
void fillFile(ThumbnailedFile& record, const QString& id, const FileValues& values) {
    record.date = values.date;
    fillStoredFile(record, id, values);
}

}  // namespace

// Date 0 marks the record as unfilled, which lets a later photoSet with a date fill it. A lookup
// does not enter the recent list.
PhotoRecord* photoRecordById(const QString& id) {
    return findOrCreate(registries().photos, id, [&] {
        Image* blank = blankImage();
        return new PhotoRecord(id, 0, blank, blank, blank);
    });
}

VideoRecord* videoRecordById(const QString& id) {
    return findOrCreate(registries().videos, id, [&] { return new VideoRecord(id); });
}

AudioRecord* audioRecordById(const QString& id) {
    return findOrCreate(registries().audios, id, [&] { return new AudioRecord(id); });
}

DocumentRecord* documentRecordById(const QString& id) {
    return findOrCreate(registries().documents, id, [&] { return new DocumentRecord(id); });
}

AttachmentRecord* attachmentRecordById(const QString& id) {
    return findOrCreate(registries().attachments, id, [&] { return new AttachmentRecord(id, QString(), QString()); });
}

WebPageRecord* webPageById(const QString& id) {
    return findOrCreate(registries().webPages, id, [&] {
        return new WebPageRecord(id, shareKind(QString()), QString(), QString(), QString(), QString(), QString(),
                                 QString(), -1);
    });
}

// A new record takes everything, even with date 0. A known one takes the date and pictures once,
// when its own date is 0 and the offered one is not; otherwise the offered pictures are ignored
// and stay the caller's concern.
PhotoRecord* photoSet(const QString& id, qint64 date, Image* thumb, Image* medium, Image* full) {
    bool created = false;
    PhotoRecord* photo = findOrCreate(registries().photos, id, [&] {
        created = true;
        return new PhotoRecord(id, date, orBlank(thumb), orBlank(medium), orBlank(full));
    });
    if (!created && photo->date == 0 && date != 0) {
        photo->date = date;
        photo->thumb = orBlank(thumb);
        photo->medium = orBlank(medium);
        photo->full = orBlank(full);
    }
    // Runs even when nothing was taken, since being set again counts as use.
    touchPhoto(photo);
    return photo;
}

VideoRecord* videoSet(const QString& id, const FileValues& values, int width, int height, int duration) {
    bool created = false;
    VideoRecord* video = findOrCreate(registries().videos, id, [&] {
        created = true;
        return new VideoRecord(id);
    });
    // A record created with date 0 is filled now and once more by the first dated call; later
    // calls change nothing.
    if (created || (video->date == 0 && values.date != 0)) {
        fillFile(*video, id, values);
        video->width = width;
        video->height = height;
        video->duration = duration;
        video->thumb = orBlank(values.thumb);
    }
    return video;
}

// Unlike a photo or video, a dated document can still change its thumbnail afterwards, when a
// larger one is offered.
DocumentRecord* documentSet(const QString& id, const FileValues& values, const QString& fileName) {
    bool created = false;
    DocumentRecord* document = findOrCreate(registries().documents, id, [&] {
        created = true;
        return new DocumentRecord(id);
    });
    Image* offered = orBlank(values.thumb);
    if (created || (document->date == 0 && values.date != 0)) {
        fillFile(*document, id, values);
        document->fileName = fileName;
    } else {
        Image* blank = blankImage();
        // A blank offer never replaces anything. Over a 90×90 thumbnail, an offered 160×120 is
        // taken because 90 < 160, while another 90×90 is refused.
        const bool better = offered != blank && (document->thumb == blank || narrowerOrLower(document->thumb, offered));
        if (!better) {
            return document;
        }
    }
    // If both are the same picture, dropping it would give up the one about to be shown. The old
    // one is dropped while the field still names it.
    if (document->thumb != offered) {
        document->drop(document->thumb);
        document->thumb = offered;
    }
    return document;
}

AudioRecord* audioSet(const QString& id, const FileValues& values, const QString& mimeType, int duration) {
    bool created = false;
    AudioRecord* audio = findOrCreate(registries().audios, id, [&] {
        created = true;
        // A copy already on disk is played from, not fetched again.
        auto* made = new AudioRecord(id);
        made->takeKnownCopy();
        return made;
    });
    // Looser than the other set calls: any non-zero date that differs refills the record, so 100
    // followed by 200 takes the new values, while 200 again or 0 leaves them.
    if (created || (values.date != 0 && values.date != audio->date)) {
        audio->date = values.date;
        fillStoredFile(*audio, id, values);
        audio->mimeType = mimeType;
        audio->duration = duration;
    }
    return audio;
}

// fillStoredFile reads neither date nor thumb, so just the size, cloud key, encryption flag and
// head change.
template <typename Record>
void takeStoredPlace(Record& record, const Xmpp::Attachment& attachment, bool secure) {
    fillStoredFile(record, record.id, fileValues(attachment, secure, record.date, nullptr));
}

// The template's body is visible in this file alone, so other files can link it just for the kinds
// instantiated here. A further record kind needs its own line.
template void takeStoredPlace(VideoRecord&, const Xmpp::Attachment&, bool);
template void takeStoredPlace(DocumentRecord&, const Xmpp::Attachment&, bool);
template void takeStoredPlace(AudioRecord&, const Xmpp::Attachment&, bool);

PhotoRecord* photoFromAttachment(const QString& id, const Xmpp::Attachment& attachment, bool secure, qint64 date) {
    auto known = registries().photos.find(id);
    // The reverse of photoSet's filling rule, and it must stay in step with it: known date 0 with
    // offered date 500 goes on to make pictures, while 0 with 0, or any dated record, stops here.
    if (known != registries().photos.end() && (known->second->date != 0 || date == 0)) {
        // Nothing would be taken: only the recent list moves.
        PhotoRecord* photo = known->second.get();
        return photoSet(id, date, photo->thumb, photo->medium, photo->full);
    }
    MadePictures made;
    Image* thumb = made.picture(thumbKeyOf(id), id, attachment.thumbKey, attachment.thumbSize, secure,
                                attachment.encryptHead, attachment.width, attachment.height);
    Image* full = made.picture(id, id, attachment.key, attachment.size, secure, attachment.encryptHead,
                               attachment.width, attachment.height);
    // The thumbnail serves as the medium picture too, so keepShown below needs to name just thumb
    // and full.
    PhotoRecord* photo = photoSet(id, date, thumb, thumb, full);
    // Reads the pictures back from the record rather than passing the new ones, so that those
    // photoSet refused are not adopted.
    made.keepShown(*photo, {photo->thumb, photo->full});
    return photo;
}

VideoRecord* videoFromAttachment(const Xmpp::Attachment& attachment, const QString& id, bool secure, qint64 date) {
    auto known = registries().videos.find(id);
    // The same test as for photos, but videos have no recent list, so the record is returned at
    // once.
    if (known != registries().videos.end() && (known->second->date != 0 || date == 0)) {
        return known->second.get();
    }
    MadePictures made;
    // The thumbnail is sized at half the video: 640×480 gives 320×240, and a side of 0 gives half
    // of scaled(320). The record itself gets the attachment's unchanged sides.
    Image* thumb = made.picture(thumbKeyOf(id), id, attachment.thumbKey, attachment.thumbSize, secure,
                                attachment.encryptHead, sideOrScaled(attachment.width) / 2,
                                sideOrScaled(attachment.height) / 2);
    VideoRecord* video = videoSet(id, fileValues(attachment, secure, date, thumb), attachment.width,
                                  attachment.height, attachment.audioLength);
    made.keepShown(*video, {video->thumb});
    return video;
}

DocumentRecord* documentFromAttachment(const Xmpp::Attachment& attachment, const QString& id, bool secure,
                                       qint64 date) {
    // No early return for a known document, because documentSet may still take a larger thumbnail
    // for it.
    MadePictures made;
    // A file without a thumbnail shows its kind's icon.
    Image* thumb = attachment.thumbKey.isEmpty()
                       ? nullptr
                       : made.picture(thumbKeyOf(id), id, attachment.thumbKey, attachment.thumbSize, secure,
                                      attachment.encryptHead, sideOrScaled(attachment.width),
                                      sideOrScaled(attachment.height));
    // The part after the last slash: "a/b/report.pdf" gives "report.pdf". Without a slash the
    // whole text is the name; a trailing slash gives an empty one.
    const QString fileName = attachment.srcUri.section(QLatin1Char('/'), -1);
    DocumentRecord* document = documentSet(id, fileValues(attachment, secure, date, thumb), fileName);
    // Filled apart from documentSet, so even a document that took nothing else gets its missing
    // type, and a known type is not overwritten.
    if (document->mimeType.isEmpty()) {
        document->mimeType = attachment.mimeType;
    }
    made.keepShown(*document, {document->thumb});
    return document;
}

AudioRecord* audioFromAttachment(const QString& id, const Xmpp::Attachment& attachment, bool secure, qint64 date,
                                 const QString& mimeType) {
    return audioSet(id, fileValues(attachment, secure, date, nullptr), mimeType, attachment.audioLength);
}

// Text that is not a JSON object parses to an empty one, and a missing or non-string field reads
// as an empty string, so broken content still yields a record, with blank fields.
WebPageRecord* webPageFromShare(const QString& id, const QString& content) {
    const QJsonObject share = QJsonDocument::fromJson(content.toUtf8()).object();
    const auto text = [&share](const char* name) {
        return share.value(QLatin1String(name)).toString().trimmed();
    };
    return new WebPageRecord(id, shareKind(QStringLiteral("profile")), text("vk_share_web_url"),
                             text("vk_share_app_icon"), text("vk_share_app_name"), text("vk_share_web_title"),
                             text("vk_share_web_des"), text("vk_share_web_thumb"), -1);
}

WebPageRecord* webPageFromArticle(const QString& id, const Xmpp::Attachment& attachment) {
    return new WebPageRecord(id, shareKind(QStringLiteral("profile")), attachment.aUrl, attachment.aImgUrl,
                             articleSiteName(attachment.aUrl), attachment.aTitle, attachment.aDesc, QString(), -1);
}

// Matches anywhere in the address and minds case. The first test wins when both words occur.
QString articleSiteName(const QString& url) {
    if (url.contains(QLatin1String("weixin"))) {
        return langText(lng_msg_article_site_wechat);
    }
    if (url.contains(QLatin1String("sina"))) {
        return langText(lng_msg_article_site_sina);
    }
    return langText(lng_msg_article_site_unknow);
}

Image* cloudImage(const QString& id, const QString& key, qint32 size, bool secure, const QString& encryptHead,
                  int width, int height) {
    return createCloudImage(id, key, size, secure, encryptHead, width, height);
}

void forgetMedia() {
    LOG_INFO(QStringLiteral("forget media"));
    // After the loops no photo has pictures left to limit, so the recent list starts afresh. The
    // loops cover whole registries, since records made by id alone are not in that list.
    forgetRecentPhotos();
    Registries& held = registries();
    for (auto& photo : held.photos) {
        photo.second->forget();
    }
    for (auto& video : held.videos) {
        video.second->forget();
    }
    for (auto& document : held.documents) {
        document.second->forget();
    }
}

void clearStorage() {
    // Runs while all the records still exist; they are deleted below.
    historyClearMsgs();
    Registries& held = registries();
    // The player's slots keep their records, which become the player's:
    // what plays keeps playing, and no slot is left with a freed record.
    const PlayerHeldRecords player = mediaHooks().playerRecords ? mediaHooks().playerRecords() : PlayerHeldRecords();
    held.photos.clear();
    held.videos.clear();
    clearKeeping(held.documents, player.songs);
    clearKeeping(held.audios, player.voices);
    held.webPages.clear();
    // The list still points at the photos deleted above; left as it was, the next touchPhoto could
    // call forget() on a freed record.
    forgetRecentPhotos();
}

void clearHistories() {
    // Just one branch clears the records here, because clearAll() reaches clearStorage by itself.
    if (HistorySeam* history = services().history) {
        history->clearAll();
    } else {
        clearStorage();
    }
}

}  // namespace App
