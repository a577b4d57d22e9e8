#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QSharedPointer>
#include <QString>

namespace Xmpp {

// A picture shown for a peer, as the image cache of the widget toolkit
// gives it. Used on the GUI thread only: loading and cutting make pixmaps.
class PeerImage
{
public:
    virtual ~PeerImage() = default;
    virtual bool loaded() const = 0;
    // Starts a non-blocking load; loaded() turns true once it arrived.
    virtual void load() = 0;
    // The picture cut to a circle of the given size.
    virtual QPixmap circled(int width, int height) const = 0;
    // The picture with rounded corners; a source that has no such form
    // gives its circle.
    virtual QPixmap rounded(int width, int height) const { return circled(width, height); }
};
using PeerImagePtr = QSharedPointer<PeerImage>;

// Where peer pictures come from; the widget toolkit installs its image cache.
class PeerImageSource
{
public:
    virtual ~PeerImageSource() = default;
    // The process-wide image that marks "no picture yet".
    virtual PeerImagePtr blank() = 0;
    // A built-in picture by resource path (":/ava/art/avatar_male_150.png").
    virtual PeerImagePtr resource(const QString &path) = 0;
    // A picture of the object store, loaded on first need.
    virtual PeerImagePtr cloud(const QString &id, const QString &key) = 0;
    // A picture made from a pixmap, with the format name it is saved in.
    virtual PeerImagePtr fromPixmap(const QPixmap &pixmap, const QByteArray &format) = 0;
};

// Not owned; null to remove. Without a source every picture is null, which
// reads as the blank image.
void setPeerImageSource(PeerImageSource *source);

namespace PeerPictures {
PeerImagePtr blank();
PeerImagePtr resource(const QString &path);
// One picture per (id, key) while anyone holds it: painting many peers that
// show the same key starts one download, not one per call.
PeerImagePtr cloud(const QString &id, const QString &key);
// Entries of that cache, for tests.
int cachedCloudPictures();
PeerImagePtr fromPixmap(const QPixmap &pixmap, const QByteArray &format);
bool isBlank(const PeerImagePtr &image);
// False until the image cache is installed: nothing is drawn before.
bool haveSource();

// The built-in pictures of the peer kinds.
extern const char kMaleAvatar[];
extern const char kFemaleAvatar[];
extern const char kGroupAvatar[];
extern const char kChannelAvatar[];
extern const char kBotAvatar[];
}  // namespace PeerPictures

}  // namespace Xmpp
