// The picture of a group: the uploaded one when the group has it, else up
// to five members' pictures cut to circles on a transparent square. While
// the room hides its members, only the owner and the managers see them.
#include "xmpp/model/group.h"

#include "xmpp/model/peernotifier.h"
#include "xmpp/model/peerseams.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"

#include <QPainter>
#include <QPixmap>

namespace Xmpp {

namespace {

constexpr int kCanvasSize = 150;
// The canvas is 50 units wide (150 / 3), and the layout positions and picture sizes are given in
// these units.
constexpr int kUnitPixels = 3;
// Picture size in units for 2, 3, 4 and 5 members.
constexpr int kPictureUnits[4] = {22, 20, 18, 16};
constexpr int kMostDrawn = 5;

PeerImagePtr defaultUserPicture() { return PeerPictures::resource(QString::fromLatin1(PeerPictures::kMaleAvatar)); }

}  // namespace

// Indexed by member count minus 2, then by slot, then x and y in units. The third of three members
// has {26, 22}, so it is drawn at (78, 66) with a side of 20 * 3 = 60 and ends at (138, 126),
// inside the canvas. Slots past the count are not read.
const int Group::kAvatarLayout[4][5][2] = {
    {{6, 6}, {22, 22}, {0, 0}, {0, 0}, {0, 0}},
    {{15, 2}, {4, 22}, {26, 22}, {0, 0}, {0, 0}},
    {{6, 6}, {6, 26}, {26, 6}, {26, 26}, {2, 2}},
    {{2, 12}, {8, 29}, {17, 2}, {26, 29}, {32, 12}},
};

bool Group::hiddenForAccount() const
{
    const QString me = Session::currentUsername();
    return m_memberHide && m_owner != me && !m_groupManagers.contains(me);
}

void Group::resetPictureAndRefresh(const QString &oldKey)
{
    onGuiThread([this, oldKey] {
        resetPicture();
        updatePicture(oldKey);
    });
}

// oldKey is the avatar key before the change; when it differs from m_avatar the picture is
// replaced even if the present one is complete.
void Group::updatePicture(const QString &oldKey)
{
    PeerNotifier *notifier = PeerNotifier::instance();
    const auto uploaded = [this] { return PeerPictures::cloud(name(), m_avatar); };
    if (hiddenForAccount()) {
        // With the same key a picture already there is kept; a blank one is replaced all the same.
        if (!PeerPictures::isBlank(avatarImage()) && oldKey == m_avatar)
            return;
        setAvatarImage(m_avatar.isEmpty() ? PeerPictures::resource(QString::fromLatin1(PeerPictures::kGroupAvatar))
                                          : uploaded());
        notifier->notifyPhotoChanged(this);
        return;
    }
    bool changed = false;
    if (oldKey != m_avatar) {
        setAvatarImage(m_avatar.isEmpty() ? composeAvatar() : uploaded());
        changed = true;
    }
    if (PeerPictures::isBlank(avatarImage())) {
        if (!m_avatar.isEmpty()) {
            setAvatarImage(uploaded());
            notifier->notifyPhotoChanged(this);
            return;
        }
    } else if (avatarComplete() || !m_avatar.isEmpty()) {
        if (changed)
            notifier->notifyPhotoChanged(this);
        return;
    }
    // Reached only without an uploaded key, for a blank or incomplete picture. If the key has just
    // become empty, composeAvatar has already run once, and a second run that finds the same
    // members loaded returns blank, so the changed branch still has to notify.
    const PeerImagePtr composed = composeAvatar();
    if (!PeerPictures::isBlank(composed)) {
        setAvatarImage(composed);
        notifier->notifyPhotoChanged(this);
    } else if (changed) {
        notifier->notifyPhotoChanged(this);
    }
}

PeerImagePtr Group::composeAvatar()
{
    const QStringList members = m_members;
    const int n = members.size();
    if (n == 0)
        return PeerPictures::resource(QString::fromLatin1(PeerPictures::kGroupAvatar));
    if (n == 1) {
        User *user = PeerServices::findUser(members.first());
        setAvatarComplete(user != nullptr);
        return user ? user->currentAvatar()
                    : PeerPictures::resource(QString::fromLatin1(PeerPictures::kGroupAvatar));
    }
    const int count = qMin(n, kMostDrawn);
    // The members drawn last time that are not drawn now, and the reverse:
    // nothing to draw when the two sets are equal.
    QStringList difference = avatarParts();
    QStringList parts;
    QVector<PeerImagePtr> pictures;
    int loaded = 0;
    for (int i = 0; i < count; ++i) {
        User *user = PeerServices::findUser(members.at(i));
        // An unknown user gets a default picture in the slot but is not counted as loaded, so with
        // 3 of 4 members loaded the result stays incomplete and a later updatePicture tries again.
        pictures.append(user ? user->currentAvatar() : defaultUserPicture());
        if (!user)
            continue;
        const PeerImagePtr &picture = pictures.last();
        if (picture && !picture->loaded())
            picture->load();
        if (!picture || !picture->loaded())
            continue;
        ++loaded;
        parts.append(user->name());
        if (difference.contains(user->name()))
            difference.removeAll(user->name());
        else
            difference.append(user->name());
    }
    setAvatarParts(parts);
    // Only names are compared, so the same members in another order draw nothing new.
    if (difference.isEmpty() || !PeerPictures::haveSource())
        return PeerPictures::blank();

    QPixmap canvas(kCanvasSize, kCanvasSize);
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is encoded.
        QPainter painter(&canvas);
        const int side = kPictureUnits[count - 2] * kUnitPixels;
        for (int i = 0; i < count; ++i) {
            if (!pictures.at(i))
                continue;
            const int *position = kAvatarLayout[count - 2][i];
            painter.drawPixmap(position[0] * kUnitPixels, position[1] * kUnitPixels,
                               pictures.at(i)->circled(side, side));
        }
    }
    // Members past the fifth do not count: with 7 members, count is 5 and five loaded pictures
    // make it complete.
    setAvatarComplete(loaded == count);
    return PeerPictures::fromPixmap(canvas, "PNG");
}

}  // namespace Xmpp
