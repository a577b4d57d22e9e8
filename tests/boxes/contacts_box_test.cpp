// The contacts chooser against the organisation data set: the search
// as the directory receives it, and the chosen people handed on in each
// mode.
#include "box_input.h"
#include "boxes/chat_opening.h"
#include "boxes/contacts_box.h"
#include "boxes/invite_to_group_box.h"
#include "gui/box_button.h"
#include "gui/flat_input.h"
#include "kxmpp/stream/client_rig.h"
#include "organization_fixture.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LiveContacts : public LiveOrganisation {
protected:
    void SetUp() override {
        LiveOrganisation::SetUp();
        ASSERT_TRUE(waitUntil([] { return Xmpp::XmppPeerStorage::instance()->isContact(QStringLiteral("u2001")); }));
        // A group of the account with Bruno in it.
        ASSERT_TRUE(Xmpp::XmppPeerStorage::instance()->fillGroup(QStringLiteral("u1001_7"), [](Xmpp::Group &group) {
            group.setNickname(QStringLiteral("Night shift"));
            group.setOwner(QStringLiteral("u1001"));
            group.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002"), QStringLiteral("u1003")});
        }));
    }
    static void click(ContactsBox &box, const QString &name) {
        box.itemEvent(box.listView(), box.shownNames().indexOf(name), Click);
    }
};

TEST_F(LiveContacts, TheChooserSearchesUsersAndGroupsWithoutThePublicSwitch) {
    ContactsBox box(ContactsBox::Chooser);
    QStringList opened;
    box.openChat = [&](const QString &name) { opened << name; };
    appear(box);
    QSignalSpy closed(&box, &LayeredWidget::closed);
    EXPECT_TRUE(box.shownNames().contains(QStringLiteral("u1002")));
    EXPECT_FALSE(box.shownNames().contains(QStringLiteral("u1001")));

    typeInto(box.filter(), QStringLiteral("Person 2-29"));
    QTest::qWait(ContactsBox::searchDelayMs - 300);
    EXPECT_TRUE(directoryQueries().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return directoryQueries().size() == 2 && !box.searching(); }, 10000));
    EXPECT_EQ(directoryQueries(),
              (QStringList{"users 0 1000 Person 2-29 0", "groups 1 1000 Person 2-29 0"}));
    // Found in the directory: the people of Quality numbered 29 and 290 to 298.
    EXPECT_EQ(box.shownNames().size(), 10);
    EXPECT_EQ(box.shownNames().value(0), QStringLiteral("u50029"));

    // A found colleague enters the store, but is no contact and gets no chat,
    // whose answers would never be filed; a contact's opens.
    click(box, QStringLiteral("u50029"));
    EXPECT_TRUE(Xmpp::XmppPeerStorage::instance()->user(QStringLiteral("u50029")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(closed.count(), 0);
    typeInto(box.filter(), QString());
    ASSERT_TRUE(waitUntil([&] { return box.shownNames().contains(QStringLiteral("u1002")); }, 10000));
    click(box, QStringLiteral("u1002"));
    EXPECT_EQ(opened, QStringList{"u1002"});
    EXPECT_EQ(closed.count(), 1);
}

// Each search shows what its own answer found: a colleague the last text
// found too stays in the rows of the narrower one, and one the new text does
// not find goes.
TEST_F(LiveContacts, ANarrowerSearchShowsThePeopleTheWiderOneFoundToo) {
    ContactsBox box(ContactsBox::Chooser);
    appear(box);
    const auto searchFor = [&](const QString &text) {
        const int asked = directoryQueries().size();
        typeInto(box.filter(), text);
        return waitUntil([&] { return directoryQueries().size() == asked + 2 && !box.searching(); }, 10000);
    };
    ASSERT_TRUE(searchFor(QStringLiteral("Person 2-29")));
    ASSERT_TRUE(box.shownNames().contains(QStringLiteral("u50298")));
    ASSERT_TRUE(searchFor(QStringLiteral("Person 2-298")));
    EXPECT_EQ(box.shownNames(), QStringList{"u50298"});
    ASSERT_TRUE(searchFor(QStringLiteral("Person 2-29")));
    EXPECT_EQ(box.shownNames().size(), 10);
}

// The boxes open only chats whose messages the account files.
TEST_F(LiveContacts, ABoxOpensOnlyAChatTheAccountHolds) {
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    ASSERT_TRUE(store->fillUser(QStringLiteral("u50003"), [](Xmpp::User &user) { user.setNickname("Person 2-3"); }));
    ASSERT_TRUE(store->fillGroup(QStringLiteral("u1002_4"), [](Xmpp::Group &group) {
        group.setOwner(QStringLiteral("u1002"));
        group.setMembers({QStringLiteral("u1002")});
    }));
    const struct {
        const char *name;
        bool held;
    } cases[] = {
        {"u1002", true},     // a contact
        {"u1001", false},    // the account itself, which has no chat
        {"u50003", false},   // a colleague known from the directory only
        {"u1001_7", true},   // a group the account is in
        {"u1002_4", false},  // a group found, not joined
        {"u7777", false},    // nobody the store knows
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isChatHeldWith(QString::fromLatin1(c.name)), c.held) << c.name;
    }
}

TEST_F(LiveContacts, CallAndInviteModesHandTheChosenPeopleOn) {
    struct Call {
        QString id, subject;
        QStringList callees;
        bool video;
        QString text;
    };
    QVector<Call> calls;
    QStringList invites;
    {
        ContactsBox box(ContactsBox::CallMembers, QStringLiteral("u1001_7"), QStringLiteral("call-7"));
        box.startCall = [&](const QString &id, const QString &subject, const QStringList &callees, bool video,
                            const QString &text) { calls.append({id, subject, callees, video, text}); };
        appear(box);
        EXPECT_EQ(box.shownNames(), (QStringList{"u1002", "u1003"}));
        clickOn(box.confirmButton());
        EXPECT_TRUE(calls.isEmpty()) << "nobody chosen";
        click(box, QStringLiteral("u1003"));
        click(box, QStringLiteral("u1002"));
        click(box, QStringLiteral("u1002"));
        EXPECT_EQ(box.chosenNames(), QStringList{"u1003"});
        clickOn(box.confirmButton());
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].id, QStringLiteral("call-7"));
        EXPECT_EQ(calls[0].subject, QStringLiteral("Night shift"));
        EXPECT_EQ(calls[0].callees, (QStringList{"u1001", "u1003"}));
        EXPECT_FALSE(calls[0].video);
        EXPECT_TRUE(calls[0].text.isEmpty());
    }
    ContactsBox box(ContactsBox::Invite, QStringLiteral("u1001_7"));
    box.inviteMembers = [&](const QString &group, const QStringList &ids) { invites << group + ":" + ids.join(','); };
    appear(box);
    // Only contacts not yet in the group; the field filters them by name.
    EXPECT_EQ(box.shownNames(), QStringList{"u2001"});
    typeInto(box.filter(), QStringLiteral("nobody"));
    EXPECT_TRUE(box.shownNames().isEmpty());
    typeInto(box.filter(), QStringLiteral("Dmitri"));
    click(box, QStringLiteral("u2001"));
    clickOn(box.confirmButton());
    EXPECT_EQ(invites, QStringList{"u1001_7:u2001"});
    QTest::qWait(ContactsBox::searchDelayMs + 200);
    EXPECT_TRUE(directoryQueries().isEmpty()) << "only the chooser asks the directory";
}

// The invitation box sends the invitation itself: the picked contact is a
// member on the server, the others are not.
TEST_F(LiveContacts, TheInvitationBoxInvitesThePickedContactsOnTheServer) {
    ASSERT_TRUE(server->seed(QJsonObject{{"groups", QJsonObject{{"u1001_9", QJsonObject{{"name", "Night shift"},
                                                                                      {"owner", "u1001"},
                                                                                      {"members", QJsonArray{"u1003"}}}}}}}));
    ASSERT_TRUE(Xmpp::XmppPeerStorage::instance()->fillGroup(QStringLiteral("u1001_9"), [](Xmpp::Group &group) {
        group.setNickname(QStringLiteral("Night shift"));
        group.setOwner(QStringLiteral("u1001"));
        group.setMembers({QStringLiteral("u1001"), QStringLiteral("u1003")});
    }));
    InviteToGroupPeerSelectBox box(QStringLiteral("u1001_9"), 364);
    appear(box);
    EXPECT_EQ(box.width(), 364);
    EXPECT_EQ(box.shownNames(), (QStringList{"u1002", "u2001"}));
    click(box, QStringLiteral("u2001"));
    clickOn(box.confirmButton());
    const auto members = [&] {
        QStringList accounts;
        for (const QJsonValue &row : server->rows(QStringLiteral("group_members"))) {
            if (row.toObject().value("group_id").toString() == QStringLiteral("u1001_9")) {
                accounts << row.toObject().value("account").toString();
            }
        }
        accounts.sort();
        return accounts;
    };
    EXPECT_TRUE(waitUntil([&] { return members().contains(QStringLiteral("u2001")); }, 15000)) << qPrintable(members().join(','));
    EXPECT_FALSE(members().contains(QStringLiteral("u1002")));
}

}  // namespace
