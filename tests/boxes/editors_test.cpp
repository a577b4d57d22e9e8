// The editor boxes against the local organisation server: what the user
// types reaches the server's state, refusals keep the box open.
#include "box_input.h"
#include "boxes/change_password_box.h"
#include "boxes/label_chosen_box.h"
#include "boxes/profile_editor_boxes.h"
#include "boxes/property_set_box.h"
#include "boxes/subscriptions_box.h"
#include "gui/box_button.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "lang/langtext.h"
#include "live_box_fixture.h"
#include "support/test_environment.h"
#include "xmpp/model/recordfields.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST_F(LiveBoxes, PropertySetBoxAsksTheCheckOnlyWhileConnected) {
    QStringList checked;
    // Captured by reference below, so flipping this variable later changes the verdict of the
    // check the box already holds.
    bool answer = false;
    PropertySetBox box(QStringLiteral("Change Group Name"), QStringLiteral("input your group name"),
                       QStringLiteral("Team"), [&](const QString &text, PropertySetBox *shown) {
                           checked << text;
                           if (!answer) {
                               shown->showError(QStringLiteral("<b>taken</b>"));
                           }
                           return answer;
                       });
    appear(box);
    // Attached before the first input, so the counts below cover the whole dialogue: 0 after the
    // refused attempts, 1 after the accepted one.
    QSignalSpy closed(&box, &LayeredWidget::closed);

    // With the connection gone, Enter must end in the timeout text before the callback is reached.
    // The empty `checked` list proves that order, which the error text alone would not.
    signOut();
    typeInto(box.field(), QStringLiteral("Team A"));
    pressEnter(box.field());
    EXPECT_EQ(box.errorText(), langText(lng_velk_error_server_tiemout));
    EXPECT_TRUE(checked.isEmpty());
    // The refused attempt leaves the typed text in the field, so the click that follows submits
    // "Team A" without it being typed again.
    ASSERT_TRUE(signIn());

    // A false check keeps the box open with the check's error, as it stands.
    clickOn(box.confirmButton());
    EXPECT_EQ(checked, QStringList{QStringLiteral("Team A")});
    EXPECT_EQ(box.errorText(), QStringLiteral("<b>taken</b>"));
    // Focus is only meaningful in an active window. Where the platform does not activate the
    // test's window, the second operand lets the check pass.
    EXPECT_TRUE(box.field()->hasFocus() || !box.isActiveWindow());
    EXPECT_EQ(closed.count(), 0);

    answer = true;
    // The first connected attempt went through the button and this one goes through Enter, so both
    // ways of confirming are seen to run the check. Acceptance also has to wipe the "taken" text
    // left by the attempt before.
    pressEnter(box.field());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(box.errorText().isEmpty());
}

TEST_F(LiveBoxes, AliasReachesTheServerAndRefusalsKeepTheBoxOpen) {
    // The contact list arrives asynchronously after sign-in. Without this wait the cases for u1002
    // would depend on how fast it comes, and could be taken for the unknown-user case that u9999
    // stands for.
    ASSERT_TRUE(waitUntil([] { return Xmpp::XmppPeerStorage::instance()->isContact(QStringLiteral("u1002")); }));
    struct Case {
        const char *user;
        const char *typed;
        LanguageKey error;  // lngkeys_cnt: accepted
    };
    // The first text is 17 characters long and is refused for its length. The last is 16 as typed
    // and 13 once the spaces around it are trimmed, and the trimmed form is what the server must
    // hold.
    const Case cases[] = {
        {"u1002", "Bruno, sixteen ch", lng_set_alias_too_long},
        {"u9999", "Nobody", lng_set_alias_error},
        {"u1002", "  Bruno at work ", lngkeys_cnt},
    };
    for (const Case &c : cases) {
        // A new box for each case keeps the error text and the close count of one case out of the
        // next.
        SetUserAliasBox box(QString::fromLatin1(c.user), QString());
        appear(box);
        QSignalSpy closed(&box, &LayeredWidget::closed);
        typeInto(box.field(), QString::fromUtf8(c.typed));
        pressEnter(box.field());
        // Refusals are read straight after Enter, with no wait, so the box has to decide them
        // without a round trip to the server. Only the accepted alias goes on to the timed wait
        // below.
        if (c.error != lngkeys_cnt) {
            EXPECT_EQ(box.errorText(), langText(c.error)) << c.typed;
            EXPECT_EQ(closed.count(), 0) << c.typed;
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 15000)) << qPrintable(box.errorText());
        // The result is read from the server's own table, not from the client's store, which could
        // hold the alias without its having been sent. The size is asserted first because the next
        // line indexes element 0.
        const QJsonArray rows = rowsWhere(QStringLiteral("aliases"), QStringLiteral("contact"), QStringLiteral("u1002"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].toObject().value("alias").toString(), QStringLiteral("Bruno at work"));
    }
}

TEST_F(LiveBoxes, NicknameIsSentAndAnEmptyOneIsRefused) {
    ChangeSelfNicknameBox box(QStringLiteral("Aurora"), account());
    appear(box);
    QSignalSpy closed(&box, &LayeredWidget::closed);
    // Spaces alone count as empty, so the text has to be trimmed before it is tested.
    typeInto(box.field(), QStringLiteral("   "));
    pressEnter(box.field());
    EXPECT_EQ(box.errorText(), langText(lng_set_nickname_empty));
    // These are 16 characters and are refused; the 8 of "Aurora B" are accepted.
    typeInto(box.field(), QStringLiteral("Aurora Borealis!"));
    pressEnter(box.field());
    EXPECT_EQ(box.errorText(), langText(lng_set_nickname_too_long));
    typeInto(box.field(), QStringLiteral("Aurora B"));
    pressEnter(box.field());
    // Unlike the alias box, this one closes at once instead of waiting for the server's answer.
    // The change may still be on its way, which is why the server's rows are polled afterwards.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(waitUntil([&] {
        for (const QJsonValue &row : rowsWhere(QStringLiteral("profiles"), QStringLiteral("account"), account())) {
            if (row.toObject().value("nickname").toString() == QStringLiteral("Aurora B")) {
                return true;
            }
        }
        return false;
    }));
}

TEST_F(LiveBoxes, LabelsAreEditedInPlaceAndTheListReachesTheServer) {
    QStringList labels{QStringLiteral("old")};
    // The box is given the caller's own list and writes the edited one back into it on
    // confirmation. The list must therefore outlive the box, as the order of these two
    // declarations ensures.
    LabelChosenBox box(labels);
    appear(box);
    QSignalSpy changed(&box, &LabelChosenBox::labelsChanged), closed(&box, &LayeredWidget::closed);
    struct Case {
        QString typed;
        LanguageKey error;  // lngkeys_cnt: added
    };
    // The cases build on each other in one box, so their order matters: "Sixth" is refused only
    // because the four labels before it joined "old" and made five.
    const Case cases[] = {
        {QStringLiteral("  "), lng_set_label_empty},
        {QString(21, QLatin1Char('l')), lng_set_label_too_long},
        {QStringLiteral("Design"), lngkeys_cnt},
        {QStringLiteral("QA"), lngkeys_cnt},
        {QStringLiteral("Ops"), lngkeys_cnt},
        {QStringLiteral("Café"), lngkeys_cnt},
        {QStringLiteral("Sixth"), lng_set_label_too_many},
    };
    for (const Case &c : cases) {
        typeInto(box.field(), c.typed);
        pressEnter(box.field());
        // An accepted label must also clear the error before it: "Design" follows the refusal of
        // 21 characters and expects an empty text. The typed length is printed to tell the cases
        // apart.
        EXPECT_EQ(box.errorText(), c.error == lngkeys_cnt ? QString() : langText(c.error)) << c.typed.size();
    }
    EXPECT_EQ(box.shownLabels().size(), 5);
    // Nothing reaches the caller's list before saving.
    EXPECT_EQ(labels, QStringList{QStringLiteral("old")});
    // Index 0 is "old", the label the box started with. Removing it leaves the four added ones in
    // the order they were typed, and that order is compared all the way to the server.
    clickOn(box.deleteLink(0));
    const QStringList expected{QStringLiteral("Design"), QStringLiteral("QA"), QStringLiteral("Ops"),
                               QStringLiteral("Café")};
    EXPECT_EQ(box.shownLabels(), expected);
    clickOn(box.confirmButton());
    EXPECT_EQ(closed.count(), 1);
    // One signal covers the whole edit; adding four labels and deleting one does not emit five.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(labels, expected);
    EXPECT_TRUE(waitUntil([&] {
        for (const QJsonValue &row : rowsWhere(QStringLiteral("public_fields"), QStringLiteral("account"), account())) {
            // An account can have rows for other public fields too, so those are skipped rather
            // than taken for a mismatch.
            const QJsonObject field = row.toObject();
            if (field.value("field").toString() != QStringLiteral("label")) {
                continue;
            }
            // The server keeps the sent text as a JSON string.
            const QString sent = QJsonDocument::fromJson("[" + field.value("value").toString().toUtf8() + "]")
                                     .array()
                                     .at(0)
                                     .toString();
            // Two layers of encoding come off here. The stored value is a bare JSON string, which
            // QJsonDocument does not take as a root, so the brackets make it a one-element array.
            // The string inside is the text of the list itself, which stringListFromJson decodes.
            // Until the new list arrives the comparison is false and the wait goes on.
            return Xmpp::stringListFromJson(sent) == expected;
        }
        return false;
    }));
}

TEST_F(LiveBoxes, JoinApplicationReachesTheGroupAndARefusalShows) {
    struct Case {
        const char *group;
        bool taken;
    };
    // The group belongs to u2002, so the signed-in account is an outsider and its application can
    // be taken.
    ASSERT_TRUE(server->seed(
        QJsonObject{{"groups", QJsonObject{{"u2002_7", QJsonObject{{"name", "Support desk"}, {"owner", "u2002"}}}}}}));
    // u1001 is a member of its own group: the server refuses.
    for (const Case &c : {Case{"u1001_1", false}, Case{"u2002_7", true}}) {
        JoinGroupBox box(QString::fromLatin1(c.group));
        appear(box);
        QSignalSpy closed(&box, &LayeredWidget::closed), sent(&box, &JoinGroupBox::applicationSent);
        typeInto(box.field(), QStringLiteral("let me in"));
        clickOn(box.confirmButton());
        // Either outcome ends the wait. Waiting for the close alone would use up the full 15
        // seconds in the refused case, where the box stays open and only shows an error.
        ASSERT_TRUE(waitUntil([&] { return closed.count() == 1 || !box.errorText().isEmpty(); }, 15000));
        EXPECT_EQ(closed.count(), c.taken ? 1 : 0) << c.group;
        EXPECT_EQ(sent.count(), c.taken ? 1 : 0) << c.group;
        if (c.taken) {
            const QJsonArray rows =
                rowsWhere(QStringLiteral("group_applications"), QStringLiteral("group_id"), QString::fromLatin1(c.group));
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0].toObject().value("requester").toString(), account());
            EXPECT_EQ(rows[0].toObject().value("reason").toString(), QStringLiteral("let me in"));
        }
    }
}

// u2002, not yet a contact, waits on Debian's slixmpp: the request and its
// comment reach it as they were typed.
TEST_F(LiveBoxes, AContactRequestReachesTheUserWithItsComment) {
    // Addresses are made on the signed-in server's domain, as after a sign-in.
    XmppServerInfo::instance()->xmppDomain = server->domain();
    QProcess peer;
    // Error output of the script lands in the same stream as its normal output, so a Python
    // traceback shows up in the failure messages that print `said`.
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {TestEnvironment::sourceDir() + QStringLiteral("/tests/boxes/slixmpp_subscription.py"),
                QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                QString::number(server->port()), QStringLiteral("--jid"),
                QStringLiteral("u2002@%1/slixmpp").arg(server->domain()), QStringLiteral("--password"),
                QStringLiteral("demo-2002"), QStringLiteral("--ca"), server->certificatePath(), QStringLiteral("--peer"),
                QStringLiteral("u1001@") + server->domain()});
    ASSERT_TRUE(peer.waitForStarted(10000));
    QByteArray said;
    // The output is accumulated because one read may bring only part of the word. Nothing is sent
    // until the peer has reported ready, so the request finds it listening.
    ASSERT_TRUE(waitUntil([&] { return (said += peer.readAll()).contains("ready"); }, 40000)) << said.constData();

    SubscribeUserBox box(QStringLiteral("u2002"));
    appear(box);
    EXPECT_EQ(box.confirmButton()->text(), langText(lng_subscribe_user_submit_application));
    QSignalSpy closed(&box, &LayeredWidget::closed), sent(&box, &SubscribeUserBox::requestSent);
    typeInto(box.field(), QStringLiteral("  Ada from Engineering, about the launch  "));
    clickOn(box.confirmButton());
    // The box closes and signals at once, before the request has left the client. These two checks
    // therefore say nothing about delivery; the peer's output below does.
    EXPECT_EQ(closed.count(), 1);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString(), QStringLiteral("u2002"));
    // The event loop runs while waiting: the request is still to be written.
    ASSERT_TRUE(waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 40000));
    // The wait above watches only the state of the process, so everything printed after "ready" is
    // collected here, once it has ended.
    said += peer.readAll();
    EXPECT_EQ(peer.exitCode(), 0) << said.constData();
    // The comment was typed with two spaces on each side. The newline right after "launch" shows
    // that the trailing ones were trimmed before sending.
    EXPECT_TRUE(said.contains("subscribe u1001@" + server->domain().toUtf8() + " Ada from Engineering, about the launch\n"))
        << said.constData();
}

TEST_F(LiveBoxes, TheDepartmentGroupReachesTheServerAndTheCaller) {
    QStringList done;
    SetDepartmentGroupBox box(QStringLiteral("Backend"), [&](const QString &group) { done << group; });
    appear(box);
    EXPECT_EQ(box.text(), QStringLiteral("Backend"));
    QSignalSpy closed(&box, &LayeredWidget::closed);
    // 49 characters are one too many; nothing is sent.
    typeInto(box.field(), QString(49, QLatin1Char('g')));
    pressEnter(box.field());
    EXPECT_EQ(box.errorText(), langText(lng_department_setting_too_long));
    // A refusal keeps the box open and tells nobody.
    ASSERT_TRUE(server->setIqFault(faults::error(QStringLiteral("/protocol/xmpp/iq/userpublicinfo"))));
    typeInto(box.field(), QStringLiteral("Platform"));
    pressEnter(box.field());
    // Any text ends this wait, so it relies on the too-long message of the previous attempt being
    // cleared when the new one starts. A stale message would end it early and fail the comparison
    // that follows.
    ASSERT_TRUE(waitUntil([&] { return !box.errorText().isEmpty(); }, 15000));
    EXPECT_EQ(box.errorText(), langText(lng_velk_error_server_tiemout));
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(closed.count(), 0);
    // The fault has to be lifted first, or the valid name below would be refused like the last
    // one.
    ASSERT_TRUE(server->clearFaults());

    // 48 characters, the spaces around them trimmed, are taken.
    const QString longest = QStringLiteral("Platform, storage and the build farm team, Kyiv.");
    // Guards the literal: an edit that changed its length would quietly stop testing the limit.
    // With the 49 characters refused above, 48 pins the boundary from both sides.
    ASSERT_EQ(longest.size(), 48);
    // With two spaces before and one after, 51 characters are typed. Acceptance shows that
    // trimming comes before the length check.
    typeInto(box.field(), QStringLiteral("  ") + longest + QStringLiteral(" "));
    pressEnter(box.field());
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 15000)) << qPrintable(box.errorText());
    // A single entry means that the callback ran for the accepted attempt alone, and with the
    // trimmed name.
    EXPECT_EQ(done, QStringList{longest});
    const QJsonArray rows = rowsWhere(QStringLiteral("department_groups"), QStringLiteral("account"), account());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("department_group").toString(), longest);
}

// The channels box lists the account's channels; a typed key finds another
// on the server, whose click subscribes, and a subscribed row opens its chat.
TEST_F(LiveBoxes, TheChannelBoxFindsSubscribesAndOpensAChannel) {
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    ASSERT_TRUE(server->seed(QJsonObject{{"channels", QJsonObject{{"c3", QJsonObject{{"name", "Canteen menu"},
                                                                                   {"description", "What is cooking"},
                                                                                   {"organization", "Tarnovelix"},
                                                                                   {"manager", "u1002"}}}}}}));
    // The box is built only once the store knows the subscription, so that c1 is there to be
    // listed from the start.
    ASSERT_TRUE(waitUntil([&] { return store->isSubscribedChannel(QStringLiteral("c1")); }, 15000));
    ChannelBox box;
    QStringList opened;
    box.openChat = [&](const QString &name) { opened << name; };
    appear(box);
    QSignalSpy closed(&box, &LayeredWidget::closed);
    EXPECT_EQ(box.shownNames(), QStringList{"c1"});

    typeInto(box.filter(), QStringLiteral("Canteen"));
    // Right after typing only the local rows are filtered: c1 does not match and the server has
    // not answered yet, so the list is empty. The row of c3 comes with the answer.
    EXPECT_TRUE(box.shownNames().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return box.shownNames() == QStringList{"c3"}; }, 15000))
        << qPrintable(box.shownNames().join(','));
    // Being found must not subscribe the account; that takes the click below.
    EXPECT_FALSE(store->isSubscribedChannel(QStringLiteral("c3")));
    // Row 0 is c3, the only row left. The same click on the same row is made twice in this test:
    // now it subscribes and leaves the box open, later it opens the chat and closes the box.
    box.itemEvent(box.listView(), 0, Click);
    ASSERT_TRUE(waitUntil([&] { return store->isSubscribedChannel(QStringLiteral("c3")); }, 15000));
    EXPECT_EQ(closed.count(), 0);
    // The store has just reported the subscription; this confirms that the server recorded it as
    // well. The account may have other subscriptions, so one matching row is enough.
    bool stored = false;
    for (const QJsonValue &row : rowsWhere(QStringLiteral("subscriptions"), QStringLiteral("account"), account())) {
        stored = stored || row.toObject().value("peer").toString() == QStringLiteral("c3");
    }
    EXPECT_TRUE(stored);

    box.itemEvent(box.listView(), 0, Click);
    EXPECT_EQ(opened, QStringList{"c3"});
    EXPECT_EQ(closed.count(), 1);

    // The bots' box lists the account's bot and filters it by name.
    ASSERT_TRUE(waitUntil([&] { return store->isSubscribedBot(QStringLiteral("bot_helpdesk")); }, 15000));
    BotBox bots;
    appear(bots);
    EXPECT_EQ(bots.shownNames(), QStringList{"bot_helpdesk"});
    typeInto(bots.filter(), QStringLiteral("helpdesk"));
    EXPECT_EQ(bots.shownNames(), QStringList{"bot_helpdesk"});
}

TEST_F(LiveBoxes, PasswordChangeSignsInWithTheNewOneOnly) {
    const QString fresh = QStringLiteral("fresh-password-1");
    struct Case {
        const char *old, *fresh, *repeated;
        LanguageKey error;
    };
    // The cases below keep raw pointers into these two arrays, so they need names and must live as
    // long as the table. Calling constData() on a temporary would leave the pointers dangling.
    const QByteArray right = password().toUtf8(), next = fresh.toUtf8();
    const Case refused[] = {
        {"", "whatever1", "whatever1", lng_change_password_invalid_old},
        {right.constData(), "", "", lng_change_password_new_empty},
        {right.constData(), "short", "short", lng_change_password_invalid_new},
        {right.constData(), next.constData(), "fresh-password-2", lng_change_password_invalid_new_confirm},
        {right.constData(), right.constData(), right.constData(), lng_change_password_invalid_new_old_same},
        {"wrong-password", next.constData(), next.constData(), lng_change_password_incorrect_old},
    };
    ChangePasswordBox box;
    appear(box);
    QSignalSpy closed(&box, &LayeredWidget::closed);
    // The fields are the old password, the new one and its repetition, in that order. All three
    // are refilled for each case, so nothing is carried over from the one before.
    auto fill = [&](const char *old, const char *fresh, const char *repeated) {
        typeInto(box.field(0), QString::fromUtf8(old));
        typeInto(box.field(1), QString::fromUtf8(fresh));
        typeInto(box.field(2), QString::fromUtf8(repeated));
    };
    for (const Case &c : refused) {
        fill(c.old, c.fresh, c.repeated);
        pressEnter(box.field(2));
        // No refusal is waited for, not even that of the wrong old password, so the box must
        // settle all six before anything is sent.
        EXPECT_EQ(box.errorText(), langText(c.error)) << c.old << " / " << c.fresh << " / " << c.repeated;
    }
    EXPECT_EQ(closed.count(), 0);

    fill(right.constData(), next.constData(), next.constData());
    clickOn(box.confirmButton());
    // The box stays open until the change is answered, so here the close itself is the sign of
    // success.
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 15000)) << qPrintable(box.errorText());
    // Nothing typed stays in the closed box.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(box.field(i)->text().isEmpty());
    }
    {
        // Two fresh sign-ins ask the server directly: the new password must work and the old one
        // must not, since a server accepting both would pass the first check alone. The block ends
        // both sessions before the password is put back.
        OrgRig withNew(*server, account(), fresh, QStringLiteral("check_new"));
        EXPECT_TRUE(withNew.signedIn());
        OrgRig withOld(*server, account(), password(), QStringLiteral("check_old"));
        EXPECT_FALSE(withOld.signedIn());
    }
    // The account's password goes back for the other tests.
    QSignalSpy restored(manager, &Xmpp::XmppManager::changePasswordResult);
    // password() still returns the original one, and the change goes through the manager instead
    // of the box. The spy is created before the call so that the result cannot be missed.
    ASSERT_TRUE(manager->changePassword(password()));
    ASSERT_TRUE(waitUntil([&] { return restored.count() == 1; }, 15000));
    // The signal reports failures too, so its arrival is not enough: the first argument has to be
    // true for the original password to be in force again.
    EXPECT_TRUE(restored.at(0).at(0).toBool());
}

}  // namespace
