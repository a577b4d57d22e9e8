// The login page's steps driven as a user drives them, offscreen, against
// the local organisation server.
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QInputMethodEvent>
#include <QTest>

#include "gui_test_support.h"
#include "style_test_support.h"

#include "gui/flat_button.h"
#include "gui/flat_checkbox.h"
#include "gui/flat_input.h"
#include "gui/iconed_button.h"
#include "gui/link_button.h"
#include "gui/phone_input.h"
#include "intro/intro_account_step.h"
#include "intro/intro_code_step.h"
#include "intro/intro_password_step.h"
#include "intro/intro_widget.h"
#include "intro/sign_in.h"
#include "intro_fixture.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/savedaccounts.h"

namespace {

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void type(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
}

// As an input method hands over what was composed.
void compose(QWidget* field, const QString& text) {
    field->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

}  // namespace

class IntroStepsTest : public IntroSuite {
protected:
    void SetUp() override {
        IntroSuite::SetUp();
        startScreens();
        window.resize(1000, 581);
        page = new IntroWidget(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    IntroAccountStep* accountStep() const {
        return static_cast<IntroAccountStep*>(page->stepWidget(IntroWidget::Step::Account));
    }
    IntroPasswordStep* passwordStep() const {
        return static_cast<IntroPasswordStep*>(page->stepWidget(IntroWidget::Step::Password));
    }
    IntroCodeStep* codeStep() const {
        return static_cast<IntroCodeStep*>(page->stepWidget(IntroWidget::Step::Code));
    }
    bool waitForError(IntroStep* step) const {
        return waitUntil([&] { return !step->errorText().isEmpty(); }, 30000);
    }

    QWidget window;
    IntroWidget* page = nullptr;
};

TEST_F(IntroStepsTest, TheAccountStepAsksForAnAccountAndGoesOnToThePassword) {
    ASSERT_EQ(page->currentStep(), IntroWidget::Step::Account);
    EXPECT_FALSE(page->findChild<IconedButton*>()->isVisible());
    click(accountStep()->submitButton());
    EXPECT_EQ(accountStep()->errorText(), langText(lng_intro_login_empty_velkid));
    EXPECT_EQ(page->currentStep(), IntroWidget::Step::Account);

    type(accountStep()->accountField(), QStringLiteral(" u1001 "));
    QTest::keyClick(accountStep()->accountField(), Qt::Key_Return);
    EXPECT_EQ(page->currentStep(), IntroWidget::Step::Password);
    EXPECT_EQ(page->account(), "u1001");
    EXPECT_TRUE(passwordStep()->passwordField()->hasFocus());

    click(passwordStep()->submitButton());
    EXPECT_EQ(passwordStep()->errorText(), langText(lng_empty_password));
    // Escape goes back with the account kept.
    QTest::keyClick(passwordStep()->passwordField(), Qt::Key_Escape);
    EXPECT_EQ(page->currentStep(), IntroWidget::Step::Account);
    EXPECT_EQ(accountStep()->accountField()->text(), " u1001 ");
}

// The phone form: the default country's code, the number's checks, and the
// application server naming the number's account.
TEST_F(IntroStepsTest, APhoneNumberIsCheckedAndItsAccountLookedUp) {
    click(accountStep()->modeLink());
    ASSERT_EQ(accountStep()->mode(), IntroAccountStep::Mode::Phone);
    EXPECT_EQ(accountStep()->codeField()->text(), "+86");
    EXPECT_EQ(accountStep()->phoneField()->pattern(), (QVector<int>{3, 4, 4}));

    struct Case {
        QString number;
        QString shown;
    };
    const QList<Case> refused = {
        {QString(), langText(lng_intro_login_empty_phone)},
        {QStringLiteral("123"), langText(lng_intro_login_invalid_phone)},
        {QStringLiteral("13900000000"), langText(lng_bad_phone_noreg)},
    };
    for (const Case& c : refused) {
        accountStep()->phoneField()->clear();
        type(accountStep()->phoneField(), c.number);
        click(accountStep()->submitButton());
        ASSERT_TRUE(waitForError(accountStep())) << qPrintable(c.number);
        EXPECT_EQ(accountStep()->errorText(), c.shown) << qPrintable(c.number);
        EXPECT_EQ(page->currentStep(), IntroWidget::Step::Account);
    }
    accountStep()->phoneField()->clear();
    type(accountStep()->phoneField(), QStringLiteral("138 0000 1001"));
    click(accountStep()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return page->currentStep() == IntroWidget::Step::Password; }, 20000))
        << qPrintable(accountStep()->errorText());
    EXPECT_EQ(page->account(), "u1001");
}

// Digits typed by an input method in full width, or in another script,
// are the number the field shows: it is looked up as that number.
TEST_F(IntroStepsTest, ANumberInOtherDigitsIsTheNumberShown) {
    click(accountStep()->modeLink());
    struct Case {
        QString code;
        QString number;
    };
    const QList<Case> cases = {
        {QStringLiteral("+86"),
         QStringLiteral("\uFF11\uFF13\uFF18\uFF10\uFF10\uFF10\uFF10\uFF11\uFF10\uFF10\uFF11")},
        {QStringLiteral("+\uFF18\uFF16"), QStringLiteral("138 \uFF10\uFF10\uFF10\uFF10 1001")},
        {QStringLiteral("+86"), QStringLiteral("\u0661\u0663\u0668\u0660\u0660\u0660\u0660\u0661\u0660\u0660\u0661")},
    };
    for (const Case& c : cases) {
        accountStep()->codeField()->clear();
        compose(accountStep()->codeField(), c.code);
        accountStep()->phoneField()->clear();
        compose(accountStep()->phoneField(), c.number);
        EXPECT_EQ(accountStep()->phoneField()->pattern(), (QVector<int>{3, 4, 4})) << qPrintable(c.code);
        click(accountStep()->submitButton());
        waitUntil(
            [&] { return page->currentStep() != IntroWidget::Step::Account || !accountStep()->errorText().isEmpty(); },
            20000);
        ASSERT_EQ(page->currentStep(), IntroWidget::Step::Password)
            << qPrintable(c.number) << " " << qPrintable(accountStep()->errorText());
        EXPECT_EQ(page->account(), "u1001") << qPrintable(c.number);
        QTest::keyClick(passwordStep()->passwordField(), Qt::Key_Escape);
        ASSERT_EQ(page->currentStep(), IntroWidget::Step::Account);
    }
}

// While the number's account is asked for, the step stays on the phone
// form: the answer belongs to the number on screen, never to an account
// name typed meanwhile.
TEST_F(IntroStepsTest, ThePhoneFormStaysWhileItsLookupRuns) {
    click(accountStep()->modeLink());
    type(accountStep()->phoneField(), QStringLiteral("138 0000 1001"));
    click(accountStep()->submitButton());
    EXPECT_TRUE(accountStep()->submitButton()->getState() & Button::StateDisabled);
    click(accountStep()->modeLink());
    EXPECT_EQ(accountStep()->mode(), IntroAccountStep::Mode::Phone);
    EXPECT_FALSE(accountStep()->accountField()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return page->currentStep() == IntroWidget::Step::Password; }, 20000))
        << qPrintable(accountStep()->errorText());
    EXPECT_EQ(page->account(), "u1001");
    QTest::keyClick(passwordStep()->passwordField(), Qt::Key_Escape);
    click(accountStep()->modeLink());
    EXPECT_EQ(accountStep()->mode(), IntroAccountStep::Mode::Account);
}

TEST_F(IntroStepsTest, TheUserSignsInThroughThePasswordStepAfterARefusal) {
    type(accountStep()->accountField(), QStringLiteral("u1001"));
    click(accountStep()->submitButton());
    ASSERT_EQ(page->currentStep(), IntroWidget::Step::Password);

    type(passwordStep()->passwordField(), QStringLiteral("not it"));
    click(passwordStep()->submitButton());
    EXPECT_TRUE(passwordStep()->submitButton()->getState() & Button::StateDisabled);
    EXPECT_TRUE(passwordStep()->passwordField()->isReadOnly());
    ASSERT_TRUE(waitForError(passwordStep()));
    EXPECT_EQ(passwordStep()->errorText(), langText(lng_bad_password));
    EXPECT_FALSE(passwordStep()->submitButton()->getState() & Button::StateDisabled);
    EXPECT_FALSE(passwordStep()->passwordField()->isReadOnly());

    bool succeeded = false;
    QObject::connect(&page->signIn(), &SignIn::succeeded, [&] { succeeded = true; });
    passwordStep()->passwordField()->clear();
    type(passwordStep()->passwordField(), password());
    click(passwordStep()->rememberBox());
    EXPECT_TRUE(passwordStep()->rememberBox()->checked());
    QTest::keyClick(passwordStep()->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return succeeded; }, 30000)) << qPrintable(passwordStep()->errorText());
    EXPECT_EQ(Xmpp::SavedAccounts::instance()->passwordSavedDuration("u1001"), SignIn::kRememberedPasswordMs);
}

// A password stays in its field only for the account it was typed for:
// going back and naming another account must not offer it to that one.
TEST_F(IntroStepsTest, APasswordTypedForOneAccountIsNotOfferedToAnother) {
    type(accountStep()->accountField(), QStringLiteral("u1001"));
    click(accountStep()->submitButton());
    ASSERT_EQ(page->currentStep(), IntroWidget::Step::Password);
    type(passwordStep()->passwordField(), QStringLiteral("secret of u1001"));
    click(passwordStep()->submitButton());
    ASSERT_TRUE(waitForError(passwordStep()));

    // Back and forth to the same account keeps what was typed.
    QTest::keyClick(passwordStep()->passwordField(), Qt::Key_Escape);
    QTest::keyClick(accountStep()->accountField(), Qt::Key_Return);
    ASSERT_EQ(page->currentStep(), IntroWidget::Step::Password);
    EXPECT_EQ(passwordStep()->passwordField()->text(), "secret of u1001");

    QTest::keyClick(passwordStep()->passwordField(), Qt::Key_Escape);
    accountStep()->accountField()->clear();
    type(accountStep()->accountField(), QStringLiteral("u1002"));
    QTest::keyClick(accountStep()->accountField(), Qt::Key_Return);
    ASSERT_EQ(page->currentStep(), IntroWidget::Step::Password);
    EXPECT_EQ(page->account(), "u1002");
    EXPECT_TRUE(passwordStep()->passwordField()->text().isEmpty());
    // Enter on the emptied field asks for a password and sends nothing.
    QTest::keyClick(passwordStep()->passwordField(), Qt::Key_Return);
    EXPECT_EQ(passwordStep()->errorText(), langText(lng_empty_password));
    EXPECT_FALSE(page->signIn().running());
}

// A click that moves to another step puts that step's button or link under
// the pointer: a double click's second press must not act on it.
TEST_F(IntroStepsTest, ADoubleClickActsOnlyOnTheStepItWasMadeOn) {
    const auto doubleClick = [&](QWidget* widget) {
        const QPoint at = widget->mapTo(&window, widget->rect().center());
        click(widget);
        // The slide is over when the second press comes.
        page->stopAnimation();
        QWidget* under = window.childAt(at);
        ASSERT_TRUE(under);
        const QPoint local = under->mapFrom(&window, at);
        QMouseEvent press(QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(under, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(under, &release);
    };
    type(accountStep()->accountField(), QStringLiteral("u1002"));
    // Next lies where the password step has its button.
    doubleClick(accountStep()->submitButton());
    ASSERT_EQ(page->currentStep(), IntroWidget::Step::Password);
    EXPECT_TRUE(passwordStep()->errorText().isEmpty()) << qPrintable(passwordStep()->errorText());

    click(passwordStep()->codeLink());
    ASSERT_TRUE(waitUntil([&] { return page->currentStep() == IntroWidget::Step::Code; }, 20000))
        << qPrintable(passwordStep()->errorText());
    // The way back lies where the password step offers the code.
    doubleClick(codeStep()->passwordLink());
    EXPECT_EQ(page->currentStep(), IntroWidget::Step::Password);
    EXPECT_FALSE(page->signIn().running());
    settle(300);
    EXPECT_EQ(page->currentStep(), IntroWidget::Step::Password);
}

TEST_F(IntroStepsTest, TheCodeStepSignsInWithTheCodeOfTheLoginSession) {
    type(accountStep()->accountField(), QStringLiteral("u1002"));
    click(accountStep()->submitButton());
    click(passwordStep()->codeLink());
    ASSERT_TRUE(waitUntil([&] { return page->currentStep() == IntroWidget::Step::Code; }, 20000))
        << qPrintable(passwordStep()->errorText());
    click(codeStep()->submitButton());
    EXPECT_EQ(codeStep()->errorText(), langText(lng_empty_verifycode));

    bool succeeded = false;
    QObject::connect(&page->signIn(), &SignIn::succeeded, [&] { succeeded = true; });
    type(codeStep()->codeField(), QStringLiteral("demo-1002"));
    click(codeStep()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return succeeded; }, 30000)) << qPrintable(codeStep()->errorText());
    EXPECT_EQ(Xmpp::SavedAccounts::instance()->loginType("u1002"), "DRUV-DESKTOP");
}

// The main window offers the last account by going on to the password.
TEST_F(IntroStepsTest, TheLastAccountIsOfferedAndNextGoesToItsPassword) {
    Xmpp::SavedAccounts::instance()->add(QStringLiteral("u1003"));
    Xmpp::SavedAccounts::instance()->setLastAccount(QStringLiteral("u1003"));
    IntroWidget offered(&window);
    offered.onIntroNext();
    EXPECT_EQ(offered.currentStep(), IntroWidget::Step::Password);
    EXPECT_EQ(offered.account(), "u1003");
    page->onIntroNext();
    EXPECT_EQ(page->currentStep(), IntroWidget::Step::Account);
}

// The accounts signed in here lately are offered under the account field:
// those the typed text begins with, in any case, and all of them on Down.
// Return in the list puts the one chosen in the field, and the next goes on
// to its password as if it had been typed.
TEST_F(IntroStepsTest, RecentAccountsAreOfferedUnderTheAccountField) {
    for (const char* name : {"w7003", "w7005", "x7001"}) {
        Xmpp::SavedAccounts::instance()->add(QString::fromLatin1(name));
    }
    IntroWidget offered(&window);
    offered.resize(window.size());
    offered.show();
    offered.raise();
    auto* step = static_cast<IntroAccountStep*>(offered.stepWidget(IntroWidget::Step::Account));
    FlatInput* field = step->accountField();
    QCompleter* completer = field->completer();
    ASSERT_NE(completer, nullptr);
    QApplication::setActiveWindow(&window);
    const auto offeredNames = [&] {
        QStringList names;
        if (!completer->popup()->isVisible()) {
            return names;
        }
        for (int row = 0; row < completer->completionModel()->rowCount(); ++row) {
            names << completer->completionModel()->index(row, 0).data().toString();
        }
        names.sort();
        return names;
    };

    type(field, QStringLiteral("W70"));
    ASSERT_TRUE(waitUntil([&] { return completer->popup()->isVisible(); }, 5000));
    EXPECT_EQ(offeredNames(), QStringList({"w7003", "w7005"}));
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    const QString chosen = field->text();
    EXPECT_TRUE(chosen == "w7003" || chosen == "w7005") << chosen.toStdString();
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    EXPECT_FALSE(completer->popup()->isVisible());
    EXPECT_EQ(field->text(), chosen);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(offered.currentStep(), IntroWidget::Step::Password);
    EXPECT_EQ(offered.account(), chosen);

    offered.showStep(IntroWidget::Step::Account, true);
    field->clear();
    field->updatePlaceholder();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return completer->popup()->isVisible(); }, 5000));
    // Earlier sign-ins of this program are among the recent ones too.
    for (const char* name : {"w7003", "w7005", "x7001"}) {
        EXPECT_TRUE(offeredNames().contains(QString::fromLatin1(name))) << name;
    }
    // What the completer writes into the field hides the placeholder.
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    EXPECT_FALSE(field->text().isEmpty());
    EXPECT_FALSE(field->placeholderVisible());
    QTest::keyClick(completer->popup(), Qt::Key_Escape);
}

TEST_F(IntroStepsTest, TheDirectorySwitchAsksForTheDirectoryAccountOnly) {
    XmppServerInfo::instance()->directoryLogin = true;
    IntroWidget directory(&window);
    auto* step = static_cast<IntroAccountStep*>(directory.stepWidget(IntroWidget::Step::Account));
    EXPECT_EQ(step->mode(), IntroAccountStep::Mode::Directory);
    EXPECT_FALSE(step->modeLink()->isVisibleTo(step));
    EXPECT_TRUE(step->accountField()->isVisibleTo(step));
    XmppServerInfo::instance()->directoryLogin = false;
}

// Pictures of each step, with a refusal shown, for a person to look at
// (build/test/screenshots/intro_*.png).
TEST_F(IntroStepsTest, TheStepsAreDrawnForAPersonToLookAt) {
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const auto save = [&](const char* name) {
        EXPECT_TRUE(grabWidget(page).save(QStringLiteral("%1/intro_%2.png").arg(folder, QLatin1String(name))));
    };
    save("account");
    click(accountStep()->modeLink());
    type(accountStep()->phoneField(), QStringLiteral("123"));
    click(accountStep()->submitButton());
    save("phone_refused");
    click(accountStep()->modeLink());
    type(accountStep()->accountField(), QStringLiteral("u1001"));
    click(accountStep()->submitButton());
    click(passwordStep()->submitButton());
    save("password_empty");
    click(passwordStep()->codeLink());
    ASSERT_TRUE(waitUntil([&] { return page->currentStep() == IntroWidget::Step::Code; }, 20000));
    save("code");
}
