// The general boxes that need no server, driven as a user drives them.
#include "box_input.h"
#include "boxes/about_box.h"
#include "boxes/confirm_link_box.h"
#include "boxes/download_path_box.h"
#include "boxes/members_read_box.h"
#include "boxes/property_set_box.h"
#include "boxes/simple_fold_list_box.h"
#include "boxes/upgrade_boxes.h"
#include "app/update_restart.h"
#include "core/app_version.h"
#include "boxes/waiting_box.h"
#include "gui/box_button.h"
#include "gui/flat_input.h"
#include "gui/flat_label.h"
#include "gui/link_button.h"
#include "gui/radiobutton.h"
#include "gui/text/link_actions.h"
#include "gui/text/text_links.h"
#include "gui_test_support.h"
#include "lang/langtext.h"
#include "storage/settingsvalues.h"
#include "support/modal_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Takes the links the program opens instead of the desktop.
class LinkCatcher : public QObject {
    Q_OBJECT

public:
    // The receiver is found by its slot's name, a string the compiler does not check: renaming
    // open() without changing this literal would leave the links uncaught. The handlers belong to
    // the whole process, one for each scheme, so two catchers alive at once would take them from
    // each other.
    LinkCatcher() {
        for (const char *scheme : {"https", "http"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    // Hands both schemes back, so that an address opened by a later test does not come here.
    ~LinkCatcher() override {
        for (const char *scheme : {"https", "http"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }
    // In the order opened. The tests check the whole list or its size, so an address opened twice
    // fails just as one not opened does.
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

class GeneralBoxes : public ::testing::Test {
protected:
    // Runs before each test's body, so the styles are ready when the first box is built.
    void SetUp() override { startGuiAt(1); }
};

TEST_F(GeneralBoxes, WaitingBoxClosesOnlyWhenTheExportFinishes) {
    WaitingBox box;
    QSignalSpy closed(&box, &LayeredWidget::closed);
    box.show();
    box.stepAppearance(1.);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent returns only after the box has handled the key, so the zero below is read once
    // Escape has had its chance.
    QApplication::sendEvent(&box, &escape);
    EXPECT_EQ(closed.count(), 0);
    // No event loop runs between this line and the check, so the box has to close within the
    // signal itself; a close put off to a later event would not be counted yet.
    emit box.exportHistoryFinish();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(GeneralBoxes, PropertySetBoxWithoutASessionSaysTheServiceIsDown) {
    // Counts the calls of the callback, which returns true from its first call on. Zero after
    // Enter therefore means that the box stopped before asking it.
    int checks = 0;
    PropertySetBox box(QStringLiteral("Set label"), QStringLiteral("Label"), QStringLiteral("old"),
                       [&](const QString &, PropertySetBox *) { return ++checks > 0; });
    QSignalSpy closed(&box, &LayeredWidget::closed);
    box.show();
    box.stepAppearance(1.);
    EXPECT_EQ(box.text(), QStringLiteral("old"));
    // Enter has to end in the error text with the box still open; only the click on Cancel further
    // down closes it.
    pressEnter(box.field());
    EXPECT_EQ(box.errorText(), langText(lng_velk_error_server_tiemout));
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(closed.count(), 0);
    clickOn(box.cancelButton());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(GeneralBoxes, DownloadPathBoxSavesTheChoiceAndCancelKeepsTheOld) {
    QTemporaryDir chosen;
    // A reference to the program's live setting, not a copy: writing it sets a case up, and
    // reading it shows what the box stored. It outlives the test, hence the clear() at the end.
    QString &setting = Local::settings().downloadPath;
    // The setting takes three kinds of value here: empty for the default folder, "tmp" for the
    // temporary one, and otherwise the path of a chosen folder. before is written ahead of the
    // box, after is what must stand there once the box has closed.
    struct Case {
        const char *what;
        const char *before;
        int radio;  // 0 default, 1 temporary, 2 folder
        bool pickFolder;
        bool save;
        QString after;
    };
    const Case cases[] = {
        {"temporary, saved", "", 1, false, true, QStringLiteral("tmp")},
        {"default, saved", "tmp", 0, false, true, QString()},
        {"a folder, saved", "", 2, true, true, chosen.path()},
        {"a folder, cancelled", "tmp", 2, true, false, QStringLiteral("tmp")},
        // The folder dialog cancelled: the choice returns to the setting.
        {"no folder picked", "tmp", 2, false, true, QStringLiteral("tmp")},
    };
    for (const Case &c : cases) {
        // Written before the box is built, so that nothing the previous case left behind decides
        // what this box starts from.
        setting = QString::fromLatin1(c.before);
        DownloadPathBox box;
        QSignalSpy closed(&box, &LayeredWidget::closed);
        box.show();
        box.stepAppearance(1.);
        Radiobutton *radio = c.radio == 0 ? box.defaultRadio() : c.radio == 1 ? box.tempRadio() : box.folderRadio();
        bool answered = false;
        if (c.radio == 2) {
            // Arranged before the click, because the dialog runs an event loop of its own and this
            // function gets no turn while it is open. An empty path stands for a dialog that is
            // cancelled.
            answerFileDialog(c.pickFolder ? chosen.path() : QString(), nullptr, &answered);
        }
        clickOn(radio);
        // The folder question comes once the click is done.
        if (c.radio == 2) {
            // Without this wait the click on Save or Cancel could come before the dialog has been
            // answered.
            EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000)) << c.what;
        }
        if (c.pickFolder) {
            // Checked before the box is closed: a picked folder shows its link at once, also in
            // the case that is cancelled afterwards.
            EXPECT_TRUE(box.folderLink()->isVisibleTo(&box)) << c.what;
        }
        // The cast gives both branches of the conditional one common type, the base class that
        // clickOn can take.
        clickOn(c.save ? static_cast<QWidget *>(box.saveButton()) : box.cancelButton());
        EXPECT_EQ(closed.count(), 1) << c.what;
        // The setting may hold the platform's own separators, while QTemporaryDir::path() uses
        // forward slashes, so both sides are brought to the same form.
        EXPECT_EQ(QDir::fromNativeSeparators(setting), c.after) << c.what;
    }
    setting.clear();
}

// The folder dialog runs its own event loop, in which the layer may let the
// box go (a notice shows in its place, the session ends): a folder picked
// after that is no one's, and the setting stays.
TEST_F(GeneralBoxes, DownloadPathBoxGoneWhileItsFolderDialogRunsKeepsTheSetting) {
    QTemporaryDir stored, picked;
    QString &setting = Local::settings().downloadPath;
    for (const bool byRadio : {true, false}) {
        SCOPED_TRACE(byRadio ? "asked by the folder choice" : "asked by the folder link");
        // The radio button is tried with no folder stored, the link with one, so the value that
        // has to survive differs between the two passes.
        setting = byRadio ? QString() : stored.path();
        // On the heap because the dialog's handler deletes it in mid-click. The QPointer turns
        // null at that moment, which the check after the wait relies on.
        QPointer<DownloadPathBox> box = new DownloadPathBox;
        appear(*box);
        bool answered = false;
        whenDialogShown<QFileDialog>([&](QFileDialog *dialog) {
            dialog->setDirectory(picked.path());
            // Queued, so it can run only after this handler has returned, and by then the box is
            // deleted. A direct accept() would close the dialog while the box still exists and
            // miss the case under test.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            delete box.data();
            answered = true;
        });
        clickOn(byRadio ? static_cast<QWidget *>(box->folderRadio()) : box->folderLink());
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
        EXPECT_TRUE(box.isNull());
        // A result written after the box had gone would show here as picked.path().
        EXPECT_EQ(setting, byRadio ? QString() : stored.path());
    }
    setting.clear();
}

TEST_F(GeneralBoxes, ConfirmLinkBoxShowsTheWholeAddressAndOpensOnlyOnConfirm) {
    const QString url = QStringLiteral("https://tarno.test/a?next=<b>x</b>&[a href=evil]");
    // The brackets a browser gets escaped show escaped; the label's own tags
    // show as they stand.
    const QString shown = QStringLiteral("https://tarno.test/a?next=%3Cb%3Ex%3C/b%3E&[a href=evil]");
    for (bool confirm : {false, true}) {
        // A new catcher for each pass, so the confirmed pass starts from an empty list.
        LinkCatcher links;
        ConfirmLinkBox box(url);
        box.show();
        box.stepAppearance(1.);
        const FlatLabel *label = box.findChild<FlatLabel *>();
        ASSERT_TRUE(label);
        // Only the end is compared, because the label puts its own wording before the address.
        EXPECT_TRUE(label->text().endsWith(shown)) << label->text().toStdString();
        clickOn(confirm ? box.confirmButton() : box.cancelButton());
        EXPECT_EQ(links.opened, confirm ? QList<QUrl>{QUrl(url)} : QList<QUrl>{}) << confirm;
    }
}

// The box shows the address exactly as it goes to the browser: a host of
// look-alike letters in its ASCII form, and no character that turns or
// hides what follows it.
TEST_F(GeneralBoxes, ConfirmLinkBoxShowsTheAddressThatOpens) {
    // U+0430 is the Cyrillic letter that looks like a Latin a, so that host must show in its xn--
    // form. U+202E turns the text after it right to left; its UTF-8 bytes E2 80 AE show as
    // %E2%80%AE. U+200B has no width and is dropped from a host name, which leaves
    // tarno.test.evil.test, a name under evil.test.
    const struct {
        QString url;
        QString shown;
    } cases[] = {
        {QStringLiteral("https://\u0430pple.com/login"), QStringLiteral("https://xn--pple-43d.com/login")},
        {QStringLiteral("https://tarno.test/report\u202Efdp.exe"), QStringLiteral("https://tarno.test/report%E2%80%AEfdp.exe")},
        {QStringLiteral("https://tarno.test\u200B.evil.test/"), QStringLiteral("https://tarno.test.evil.test/")},
    };
    for (const auto &c : cases) {
        LinkCatcher links;
        ConfirmLinkBox box(c.url);
        box.show();
        box.stepAppearance(1.);
        const FlatLabel *label = box.findChild<FlatLabel *>();
        ASSERT_TRUE(label);
        const QString text = label->text();
        // The line break is part of the comparison: the address must start a line of its own, so a
        // longer address that merely ends in the expected text does not pass.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n") + c.shown)) << text.toStdString();
        clickOn(box.confirmButton());
        // Asserted rather than expected, because front() below needs an element.
        ASSERT_EQ(links.opened.size(), 1);
        EXPECT_EQ(links.opened.front().toString(QUrl::FullyEncoded), c.shown) << c.shown.toStdString();
    }
}

// The point over the label's link to url, found by moving the pointer
// along its lines; null when no such link shows.
QPoint linkAt(FlatLabel *label, const QString &url) {
    // Tries every third pixel, from 1, line by line, and returns the first hit; a link less than
    // three pixels wide or high could be stepped over. Since no tried point is (0, 0), the null
    // point returned at the end cannot be mistaken for a hit.
    for (int y = 1; y < label->height(); y += 3) {
        for (int x = 1; x < label->width(); x += 3) {
            Pointer::move(label, QPoint(x, y));
            if (label->ownLink() && label->ownLink()->text() == url) {
                return QPoint(x, y);
            }
        }
    }
    return {};
}

TEST_F(GeneralBoxes, TheAboutBoxShowsTheVersionAndWhereHelpIsAndClosesOnDone) {
    // What the program hands the desktop to open, for this test only.
    struct OpenedAddresses {
        // The hook holds a pointer to this object, so it must not outlive it. Clearing it in the
        // destructor also covers an ASSERT that leaves the test early, and being declared before
        // the box, the object is still there while the box is destroyed.
        OpenedAddresses() {
            linkActions().openUrl = [this](const QUrl &url) {
                urls << url;
                return true;
            };
        }
        ~OpenedAddresses() { linkActions().openUrl = nullptr; }
        QList<QUrl> urls;
    } opened;
    AboutBox box;
    QSignalSpy closed(&box, &LayeredWidget::closed);
    box.show();
    box.stepAppearance(1.);
    const QList<FlatLabel *> labels = box.findChildren<FlatLabel *>();
    // Both labels are indexed below, the version as 0 and the text with the help link as 1, so a
    // different count has to end the test here.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Desktop V") + QLatin1String(Core::kAppVersion));
    EXPECT_TRUE(labels[1]->text().endsWith(QStringLiteral("Visit Ostrevin FAQ for more info.")))
        << labels[1]->text().toStdString();
    // Under the logo, one above the other, each centred; Done below them,
    // inside the box.
    EXPECT_GT(labels[0]->y(), box.logoRect().bottom());
    EXPECT_GT(labels[1]->y(), labels[0]->geometry().bottom());
    for (const FlatLabel *label : labels) {
        // Whole pixels allow a difference of one: a label 100 wide, centred in a box 300 wide,
        // covers 100 to 199, and QRect::center() gives 149 against 150.
        EXPECT_LE(qAbs(label->geometry().center().x() - box.width() / 2), 1);
    }
    EXPECT_GT(box.doneButton()->y(), labels[1]->geometry().bottom());
    EXPECT_LT(box.doneButton()->geometry().bottom(), box.height());

    const QString faq = QStringLiteral("https://core.ostrevin.org/faq");
    // The link covers only part of the label, so the click needs a point known to lie on it.
    const QPoint over = linkAt(labels[1], faq);
    ASSERT_FALSE(over.isNull());
    Pointer::press(labels[1], over);
    Pointer::release(labels[1], over);
    // The browser is asked once the click has been handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.urls.isEmpty(); }, 20000));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(faq)});
    EXPECT_EQ(closed.count(), 0) << "a link leaves the box open";
    clickOn(box.doneButton());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(GeneralBoxes, UpgradeBoxesRunTheUpgradeOnlyFromTheirButton) {
    int actions = 0;
    {
        // The inner scope ends this box before the next one is shown; the counter is shared by
        // both, so it must still be 0 there.
        UpgradeBox box(QString(), [&] { ++actions; });
        box.show();
        box.stepAppearance(1.);
        clickOn(box.cancelButton());
        EXPECT_EQ(actions, 0);
    }
    UpgradeBox given(QStringLiteral("Version 2.3 is ready."), [&] { ++actions; });
    given.show();
    given.stepAppearance(1.);
    clickOn(given.confirmButton());
    EXPECT_EQ(actions, 1);

    // Without an action of its own, or forced: the restart flag, as no
    // update is ready; Escape leaves the forced box where it is.
    App::restartRequests() = App::RestartRequests();
    UpgradeBox plain;
    plain.show();
    plain.stepAppearance(1.);
    clickOn(plain.confirmButton());
    EXPECT_TRUE(App::restartRequests().restartRequested);
    EXPECT_FALSE(App::restartRequests().updateRestartRequested);

    // Set back once more, or the flag raised by the plain box would answer for the forced one.
    App::restartRequests() = App::RestartRequests();
    ForceUpgradeBox forced;
    QSignalSpy closed(&forced, &LayeredWidget::closed);
    forced.show();
    forced.stepAppearance(1.);
    EXPECT_EQ(forced.cancelButton(), nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&forced, &escape);
    // The second way to close, called directly. The checks after it cover Escape and this call
    // together: neither may close the box or ask for a restart.
    forced.onCloseRequested();
    EXPECT_EQ(closed.count(), 0);
    EXPECT_FALSE(App::restartRequests().restartRequested);
    clickOn(forced.confirmButton());
    EXPECT_TRUE(App::restartRequests().restartRequested);
    // The flags are global, so they are left clear for the tests that follow.
    App::restartRequests() = App::RestartRequests();
}

TEST_F(GeneralBoxes, ReadStatusBoxCountsEachSideUnderItsBurnKind) {
    const QStringList read{QStringLiteral("u1002"), QStringLiteral("u1003")}, unread{QStringLiteral("u2001")};
    struct Case {
        int burnType;
        LanguageKey done, notDone;
    };
    for (const Case &c : {Case{0, lng_read_message_members, lng_unread_message_members},
                          Case{1, lng_burn_message_members, lng_not_burn_message_members}}) {
        // The unread list comes before the read one. Both have the same type, so swapping them
        // would compile; the different lengths, 1 and 2, make the titles show it.
        MembersReadGroupMessageBox box(QStringLiteral("u1001_1"), c.burnType, unread, read);
        EXPECT_EQ(box.doneTitle(), langText(c.done) + QStringLiteral(" (2)"));
        EXPECT_EQ(box.notDoneTitle(), langText(c.notDone) + QStringLiteral(" (1)"));
        // Names the peer store does not know show as their accounts.
        EXPECT_EQ(box.doneNames(), read);
        EXPECT_EQ(box.notDoneNames(), unread);
        QSignalSpy closed(&box, &LayeredWidget::closed);
        box.show();
        box.stepAppearance(1.);
        clickOn(box.okButton());
        EXPECT_EQ(closed.count(), 1);
    }
}

// The server builds both lists: each member counts once, and one who read
// the message has read it whatever the other list says.
TEST_F(GeneralBoxes, ReadStatusBoxCountsAMemberListedMoreThanOnceOnce) {
    const QString ada = QStringLiteral("u1002"), bob = QStringLiteral("u1003"), cy = QStringLiteral("u2001");
    // Traced: the read list of five shrinks to ada and bob, in the order they first appear. From
    // the unread list ada goes, being among the readers, and the three entries of cy become one.
    // The titles therefore say 2 and 1, not 5 and 4.
    MembersReadGroupMessageBox box(QStringLiteral("u1001_1"), 0, {cy, ada, cy, cy}, {ada, bob, ada, bob, ada});
    EXPECT_EQ(box.doneNames(), QStringList({ada, bob}));
    EXPECT_EQ(box.notDoneNames(), QStringList({cy}));
    EXPECT_EQ(box.doneTitle(), langText(lng_read_message_members) + QStringLiteral(" (2)"));
    EXPECT_EQ(box.notDoneTitle(), langText(lng_unread_message_members) + QStringLiteral(" (1)"));
}

TEST_F(GeneralBoxes, GroupListNamesTheClickedGroupAndCloses) {
    const QStringList groups{QStringLiteral("u1001_1"), QStringLiteral("u1001_8"), QStringLiteral("u2002_7")};
    SimpleFoldListBox box(groups);
    QSignalSpy chosen(&box, &SimpleFoldListBox::groupChosen), closed(&box, &LayeredWidget::closed);
    box.show();
    box.stepAppearance(1.);
    EXPECT_EQ(box.groups(), groups);
    // Rows count from 0, so this is the row of u1001_8.
    const QPoint second = box.rowRect(1).center();
    Pointer::press(box.list(), second);
    Pointer::release(box.list(), second);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("u1001_8"));
    EXPECT_EQ(closed.count(), 1);
    // A release below the last row chooses nothing.
    SimpleFoldListBox again(groups);
    QSignalSpy none(&again, &SimpleFoldListBox::groupChosen);
    again.show();
    again.stepAppearance(1.);
    Pointer::release(again.list(), again.rowRect(5).center());
    EXPECT_EQ(none.count(), 0);
}

}  // namespace

#include "general_boxes_test.moc"
