#pragma once

#include <QPixmap>
#include <QString>

#include "app/window_pages.h"
#include "gui/animation.h"
#include "gui/kwidget.h"

class IconedButton;
class IntroAccountStep;
class IntroCodeStep;
class IntroPasswordStep;
class IntroStep;
class SignIn;

// The login page that the main window shows while nobody is signed in. It
// hosts the steps (account, password, code), one at a time and centred,
// moving between them with a slide; the page itself slides in over a
// picture of what the window showed before. The sign-in the steps start
// runs through its SignIn. The main window shows it as its login page and
// deletes it with the page. GUI thread.
class IntroWidget : public KWidget, public Animated, public App::WindowPage {
    Q_OBJECT

public:
    enum class Step { Account, Password, Code };

    explicit IntroWidget(QWidget* parent);
    ~IntroWidget() override;

    // Slides the page in over a picture of the page it replaces; back
    // slides from the other side (leaving the settings page).
    void animShow(const QPixmap& previous, bool back = false);
    // Ends a running slide at its end state.
    void stopAnimation() override;

    // App::WindowPage
    QWidget* pageWidget() override { return this; }
    void slideIn(const QPixmap& previous, bool back) override { animShow(previous, back); }
    void setInnerFocus() override;
    void nextStep() override { onIntroNext(); }

    Step currentStep() const { return step_; }
    IntroStep* stepWidget(Step step) const;
    void showStep(Step step, bool back = false);

    // The account the steps sign in; the account step sets it.
    QString account() const { return account_; }
    void setAccount(const QString& account);

    SignIn& signIn() const { return *signIn_; }

    bool step(double ms) override;

public slots:
    // From the account step with an account filled in on to the password
    // step; the main window calls it when it offers the last account.
    void onIntroNext();
    void onIntroBack();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void placeSteps();
    void startSlide(const QPixmap& from, bool back);
    void showChildren(bool shown);

    SignIn* signIn_;
    IntroAccountStep* accountStep_;
    IntroPasswordStep* passwordStep_;
    IntroCodeStep* codeStep_;
    IconedButton* back_;
    Step step_ = Step::Account;
    QString account_;

    // The slide: the picture going out and the one coming in.
    QPixmap slideFrom_, slideTo_;
    bool slideBack_ = false;
    anim::fvalue slideOutCoord_, slideOutAlpha_, slideInCoord_, slideInAlpha_;
};
