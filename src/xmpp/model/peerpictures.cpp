/*
 * Passes requests for peer pictures to the installed source and gives null pictures while there is
 * none. Only cloud() keeps a cache: it holds weak pointers, so a picture lives as long as someone
 * outside uses it, and a later request for the same pair loads it anew.
 */
#include "xmpp/model/peerpictures.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QWeakPointer>

#include <atomic>

namespace Xmpp {

namespace {

std::atomic<PeerImageSource *> installed{nullptr};

// Entries whose picture nobody holds any more are swept now and then, so
// that keys seen once do not pile up.
constexpr int kSweepEvery = 256;

// The mutex guards both the table and the counter.
struct CloudCache {
    QMutex mutex;
    QHash<QPair<QString, QString>, QWeakPointer<PeerImage>> images;
    int insertionsSinceSweep = 0;
};

CloudCache &cloudCache()
{
    static CloudCache cache;
    return cache;
}

}  // namespace

void setPeerImageSource(PeerImageSource *source)
{
    installed.store(source);
    // Without this, cloud() would go on returning the former source's pictures for as long as they
    // are held.
    CloudCache &cache = cloudCache();
    QMutexLocker lock(&cache.mutex);
    cache.images.clear();
}

namespace PeerPictures {

const char kMaleAvatar[] = ":/ava/art/avatar_male_150.png";
const char kFemaleAvatar[] = ":/ava/art/avatar_female_150.png";
const char kGroupAvatar[] = ":/ava/art/avatar_group_150.png";
const char kChannelAvatar[] = ":/ava/art/channel_def_avatar.png";
const char kBotAvatar[] = ":/ava/art/bot_def_avatar.png";

PeerImagePtr blank()
{
    PeerImageSource *source = installed.load();
    return source ? source->blank() : PeerImagePtr();
}

// Compares pointers, so a source must return the same object from each blank() call.
bool isBlank(const PeerImagePtr &image) { return image == blank(); }

bool haveSource() { return installed.load() != nullptr; }

PeerImagePtr resource(const QString &path)
{
    PeerImageSource *source = installed.load();
    return source ? source->resource(path) : PeerImagePtr();
}

PeerImagePtr cloud(const QString &id, const QString &key)
{
    PeerImageSource *source = installed.load();
    if (!source)
        return PeerImagePtr();
    CloudCache &cache = cloudCache();
    // The lock stays held during the source's cloud() call, so two threads cannot both load one
    // pair. The source must not call back into this cache from there, as the mutex is not
    // recursive.
    QMutexLocker lock(&cache.mutex);
    QWeakPointer<PeerImage> &slot = cache.images[qMakePair(id, key)];
    PeerImagePtr image = slot.toStrongRef();
    if (!image) {
        image = source->cloud(id, key);
        slot = image;
        // The 256th load since the last sweep drops the expired entries. The new entry survives
        // because image still holds it; slot is not used after this point, since erasing may
        // invalidate it.
        if (++cache.insertionsSinceSweep >= kSweepEvery) {
            cache.insertionsSinceSweep = 0;
            for (auto it = cache.images.begin(); it != cache.images.end();)
                it = it.value().isNull() ? cache.images.erase(it) : it + 1;
        }
    }
    return image;
}

// Counts expired entries too until a sweep removes them.
int cachedCloudPictures()
{
    CloudCache &cache = cloudCache();
    QMutexLocker lock(&cache.mutex);
    return cache.images.size();
}

PeerImagePtr fromPixmap(const QPixmap &pixmap, const QByteArray &format)
{
    PeerImageSource *source = installed.load();
    return source ? source->fromPixmap(pixmap, format) : PeerImagePtr();
}

}  // namespace PeerPictures

}  // namespace Xmpp
