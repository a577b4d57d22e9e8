/*
 * Checks which picture a group shows: an uploaded one, a composition of its first members'
 * pictures, the picture of a lone member, or a default. Tests add users, hand their ids to a group
 * through setMembers() and call currentAvatar(), which composes when needed. The result is
 * identified by its description or by the colour at the centre of each member's place. Signals and
 * composition counts show whether work was repeated.
 */
#include "peer_fixture.h"

#include "xmpp/model/group.h"
#include "xmpp/model/peernotifier.h"

#include <QImage>
#include <QSignalSpy>

using Xmpp::Group;

namespace {

// The spy listens to the shared notifier and so records photo changes of any peer. Tests that
// count them clear it right before the step they measure.
class GroupPictureTest : public PeerTest
{
protected:
    // A stored group without uploaded picture whose members u1..un exist
    // with cloud pictures "k1".."kn".
    Group &groupOf(int members, const QStringList &missing = {})
    {
        // An id in missing stays in the member list but gets no user: groupOf(3, {u2}) has the
        // members u1, u2 and u3, of which only u1 and u3 can be found.
        QStringList ids;
        for (int i = 1; i <= members; ++i) {
            const QString id = QStringLiteral("u%1").arg(i);
            ids.append(id);
            if (!missing.contains(id))
                addUser(id, QStringLiteral("k%1").arg(i));
        }
        group_.setMembers(ids);
        return group_;
    }
    static QImage canvasOf(const Xmpp::PeerImagePtr &picture)
    {
        return TestPictures::image(picture)->pixmap.toImage();
    }
    // The colour at the centre of the i-th picture of a composition of c.
    static QColor centreColour(const QImage &canvas, int c, int i)
    {
        // Valid for c from 2 to 5 and i from 0 to c - 1. The side shrinks as members are added: 66
        // pixels for two, 60 for three, 54 for four and 48 for five. Layout positions are scaled
        // by the same factor 3, and half a side leads to the centre.
        const int side = (22 - 2 * (c - 2)) * 3;
        const int *position = Group::kAvatarLayout[c - 2][i];
        return canvas.pixelColor(position[0] * 3 + side / 2, position[1] * 3 + side / 2);
    }

    Group group_{QStringLiteral("u1_9")};
    QSignalSpy photos_{Xmpp::PeerNotifier::instance(), &Xmpp::PeerNotifier::peerPhotoChanged};
};

TEST_F(GroupPictureTest, MembersAreDrawnAtTheLayoutPositions)
{
    for (int c = 2; c <= 5; ++c) {
        SCOPED_TRACE(c);
        // Each pass uses the ids m1, m2 and so on again, so the users of the pass before are
        // removed first. The group is new as well and brings no picture along.
        users_.clear();
        lookup_.users.clear();
        Group group(QStringLiteral("u1_%1").arg(c));
        QStringList ids;
        for (int i = 1; i <= c; ++i) {
            ids.append(QStringLiteral("m%1").arg(i));
            addUser(ids.last(), QStringLiteral("key%1").arg(i));
        }
        group.setMembers(ids);
        const Xmpp::PeerImagePtr picture = group.currentAvatar();
        ASSERT_EQ(TestPictures::what(picture), QStringLiteral("pixmap"));
        const QImage canvas = canvasOf(picture);
        EXPECT_EQ(canvas.size(), QSize(150, 150));
        for (int i = 0; i < c; ++i)
            EXPECT_EQ(centreColour(canvas, c, i), TestPictures::colourOf(QStringLiteral("key%1").arg(i + 1))) << i;
        // The corner lies outside the members' pictures and must stay transparent, so the canvas
        // may not be filled with a background.
        EXPECT_EQ(canvas.pixelColor(1, 1).alpha(), 0);
        EXPECT_TRUE(group.avatarComplete());
        EXPECT_EQ(group.avatarParts(), ids);
    }
}

TEST_F(GroupPictureTest, SevenMembersShowTheFirstFive)
{
    // The layout for five is used, not one for seven, and u6 and u7 do not appear among the parts.
    Group &group = groupOf(7);
    const QImage canvas = canvasOf(group.currentAvatar());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(centreColour(canvas, 5, i), TestPictures::colourOf(QStringLiteral("k%1").arg(i + 1)));
    EXPECT_EQ(group.avatarParts(), (QStringList{"u1", "u2", "u3", "u4", "u5"}));
}

TEST_F(GroupPictureTest, MissingMemberIsDrawnAsTheDefaultAndKeepsThePictureIncomplete)
{
    Group &group = groupOf(3, {QStringLiteral("u2")});
    const QImage canvas = canvasOf(group.currentAvatar());
    EXPECT_EQ(centreColour(canvas, 3, 0), TestPictures::colourOf(QStringLiteral("k1")));
    // The missing u2 keeps its place, so u3 is still drawn at the third position.
    EXPECT_EQ(centreColour(canvas, 3, 1), TestPictures::colourOf(QString::fromLatin1(Xmpp::PeerPictures::kMaleAvatar)));
    EXPECT_EQ(centreColour(canvas, 3, 2), TestPictures::colourOf(QStringLiteral("k3")));
    EXPECT_FALSE(group.avatarComplete());
    EXPECT_EQ(group.avatarParts(), (QStringList{"u1", "u3"}));
    // The next paint finds the same members: nothing is drawn again.
    const int composed = pictures_.composed.load();
    group.currentAvatar();
    // Being incomplete is no reason to compose again as long as the members that can be found stay
    // the same.
    EXPECT_EQ(pictures_.composed.load(), composed);
}

TEST_F(GroupPictureTest, UnloadedPicturesAreAskedForAndComposedOnceTheyArrive)
{
    // Has to be set before the first currentAvatar(), which would otherwise find the pictures
    // loaded.
    pictures_.cloudLoadsAtOnce = false;
    Group &group = groupOf(2);
    group.currentAvatar();
    EXPECT_FALSE(group.avatarComplete());
    EXPECT_GT(TestPictures::image(lookup_.users.value(QStringLiteral("u1"))->currentAvatar())->loadRequests, 0);
    pictures_.finishLoads();
    // Cleared after the loads have finished, so the one signal counted below comes from composing
    // the full picture.
    photos_.clear();
    const QImage canvas = canvasOf(group.currentAvatar());
    EXPECT_TRUE(group.avatarComplete());
    EXPECT_EQ(centreColour(canvas, 2, 1), TestPictures::colourOf(QStringLiteral("k2")));
    EXPECT_EQ(photos_.count(), 1);
}

TEST_F(GroupPictureTest, UnchangedSecondRefreshIsSilent)
{
    Group &group = groupOf(4);
    group.currentAvatar();
    ASSERT_TRUE(group.avatarComplete());
    photos_.clear();
    // Refreshing with the value the group already has must not announce a change, however often it
    // is done.
    group.refreshAvatar(group.avatar());
    group.refreshAvatar(group.avatar());
    group.currentAvatar();
    EXPECT_EQ(photos_.count(), 0);
}

TEST_F(GroupPictureTest, OneMemberShowsItsPictureAndNoneTheGroupDefault)
{
    // Compositions start at two members; a single one is shown with its own cloud picture.
    Group &group = groupOf(1);
    EXPECT_EQ(TestPictures::what(group.currentAvatar()), QStringLiteral("cloud:u1:k1"));
    Group empty(QStringLiteral("u1_3"));
    EXPECT_EQ(TestPictures::what(empty.currentAvatar()), QString::fromLatin1(Xmpp::PeerPictures::kGroupAvatar));
}

TEST_F(GroupPictureTest, HiddenMembersByRole)
{
    // With members hidden, the composition is shown only if the signed-in u1001 is the owner or
    // among the managers. Others get the group default, unless a picture was uploaded, which is
    // shown regardless of role.
    const struct {
        const char *owner;
        QVariantMap managers;
        const char *avatar;
        const char *seen;
    } rows[] = {
        {"u9", {}, "", Xmpp::PeerPictures::kGroupAvatar},
        {"u9", {}, "up", "cloud:u1_9:up"},
        {"u1001", {}, "", "pixmap"},
        {"u9", {{"u1001", "u1001"}}, "", "pixmap"},
        {"u9", {{"u8", "u8"}}, "", Xmpp::PeerPictures::kGroupAvatar},
    };
    for (const auto &row : rows) {
        users_.clear();
        lookup_.users.clear();
        Group group(QStringLiteral("u1_9"));
        group.setOwner(QString::fromLatin1(row.owner));
        group.setGroupManagers(row.managers);
        group.setAvatar(QString::fromLatin1(row.avatar));
        group.setMemberHide(true);
        for (const char *id : {"u1", "u2"})
            addUser(QString::fromLatin1(id), QStringLiteral("k-") + QLatin1String(id));
        group.setMembers({"u1", "u2"});
        EXPECT_EQ(TestPictures::what(group.currentAvatar()), QString::fromLatin1(row.seen))
            << row.owner << " " << row.avatar;
    }
}

TEST_F(GroupPictureTest, UploadedPictureStaysWhenHidingChanges)
{
    // The signed-in account is neither owner nor manager here, so a composition could not stand in
    // for the uploaded picture. It has to survive updates that switch hiding on and then off
    // again.
    Group stored(QStringLiteral("u1_9"));
    stored.setOwner(QStringLiteral("u9"));
    stored.setAvatar(QStringLiteral("up"));
    EXPECT_EQ(TestPictures::what(stored.currentAvatar()), QStringLiteral("cloud:u1_9:up"));
    Group fresh(QStringLiteral("u1_9"));
    fresh.setMemberHide(true);
    fresh.setAvatar(QStringLiteral("up"));
    stored.updateFrom(fresh);
    EXPECT_EQ(TestPictures::what(stored.currentAvatar()), QStringLiteral("cloud:u1_9:up"));
    fresh.setMemberHide(false);
    stored.updateFrom(fresh);
    EXPECT_EQ(TestPictures::what(stored.currentAvatar()), QStringLiteral("cloud:u1_9:up"));
}

}  // namespace
