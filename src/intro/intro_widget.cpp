#include "intro/intro_widget.h"

#include <QKeyEvent>
#include <QPainter>

#include "gui/iconed_button.h"
#include "intro/intro_account_step.h"
#include "intro/intro_code_step.h"
#include "intro/intro_password_step.h"
#include "intro/sign_in.h"
#include "style/style_constants.h"
#include "xmpp/store/savedaccounts.h"

IntroWidget::IntroWidget(QWidget* parent)
    : KWidget(parent), signIn_(new SignIn(this)), back_(new IconedButton(this, introBackButton)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccount(Xmpp::SavedAccounts::instance()->lastAccount());
    accountStep_ = new IntroAccountStep(this);
    passwordStep_ = new IntroPasswordStep(this);
    codeStep_ = new IntroCodeStep(this);
    back_->move(introBackButtonPosition);
    connect(back_, &IconedButton::clicked, this, &IntroWidget::onIntroBack);
    connect(signIn_, &SignIn::codeRequested, this, [this] { showStep(Step::Code); });
    if (parent) {
        resize(parent->size());
    }
    showStep(Step::Account);
}

IntroWidget::~IntroWidget() = default;

IntroStep* IntroWidget::stepWidget(Step step) const {
    switch (step) {
    case Step::Account: return accountStep_;
    case Step::Password: return passwordStep_;
    case Step::Code: return codeStep_;
    }
    return accountStep_;
}

void IntroWidget::setAccount(const QString& account) {
    account_ = account;
}

void IntroWidget::showStep(Step step, bool back) {
    // Only a page on screen slides from the step it showed.
    QPixmap previous;
    if (isVisible()) {
        stopAnimation();
        previous = grabWidget(this);
    }
    step_ = step;
    for (Step each : {Step::Account, Step::Password, Step::Code}) {
        stepWidget(each)->setVisible(each == step);
    }
    back_->setVisible(stepWidget(step)->hasBack());
    stepWidget(step)->prepare();
    placeSteps();
    if (!previous.isNull()) {
        startSlide(previous, back);
    }
    stepWidget(step)->activate();
}

void IntroWidget::setInnerFocus() {
    stepWidget(step_)->activate();
}

void IntroWidget::onIntroNext() {
    if (step_ == Step::Account && !account_.isEmpty()) {
        showStep(Step::Password);
    }
}

void IntroWidget::onIntroBack() {
    if (signIn_->running()) {
        return;
    }
    if (step_ == Step::Code) {
        showStep(Step::Password, true);
    } else if (step_ == Step::Password) {
        showStep(Step::Account, true);
    }
}

void IntroWidget::animShow(const QPixmap& previous, bool back) {
    if (previous.isNull()) {
        return;
    }
    startSlide(previous, back);
}

void IntroWidget::startSlide(const QPixmap& from, bool back) {
    stopAnimation();
    slideFrom_ = from;
    slideBack_ = back;
    showChildren(true);
    slideTo_ = grabWidget(this);
    showChildren(false);
    const double shift = back ? -introSlideShift : introSlideShift;
    slideOutCoord_ = anim::fvalue(0.);
    slideOutCoord_.start(-shift);
    slideOutAlpha_ = anim::fvalue(1.);
    slideOutAlpha_.start(0.);
    slideInCoord_ = anim::fvalue(shift);
    slideInCoord_.start(0.);
    slideInAlpha_ = anim::fvalue(0.);
    slideInAlpha_.start(1.);
    animationStart(this);
    if (!animating()) {
        stopAnimation();
    }
    update();
}

bool IntroWidget::step(double ms) {
    const double progress = introSlideDuration > 0 ? ms / introSlideDuration : 1.;
    if (progress >= 1.) {
        stopAnimation();
        return false;
    }
    slideOutCoord_.update(progress, introSlideOutCoordTransition);
    slideOutAlpha_.update(progress, introSlideOutAlphaTransition);
    slideInCoord_.update(progress, introSlideInCoordTransition);
    slideInAlpha_.update(progress, introSlideInAlphaTransition);
    update();
    return true;
}

void IntroWidget::stopAnimation() {
    if (animating()) {
        animationStop(this);
    }
    if (slideTo_.isNull() && slideFrom_.isNull()) {
        return;
    }
    slideFrom_ = QPixmap();
    slideTo_ = QPixmap();
    showChildren(true);
    stepWidget(step_)->activate();
    update();
}

void IntroWidget::showChildren(bool shown) {
    for (Step each : {Step::Account, Step::Password, Step::Code}) {
        stepWidget(each)->setVisible(shown && each == step_);
    }
    back_->setVisible(shown && stepWidget(step_)->hasBack());
}

void IntroWidget::placeSteps() {
    for (Step each : {Step::Account, Step::Password, Step::Code}) {
        IntroStep* widget = stepWidget(each);
        widget->move((width() - widget->width()) / 2, qMax(0, (height() - widget->height()) / 2));
    }
}

void IntroWidget::resizeEvent(QResizeEvent*) {
    placeSteps();
}

// The page opens with the cursor in its field, also when the window gets
// active only later.
void IntroWidget::showEvent(QShowEvent* e) {
    KWidget::showEvent(e);
    if (slideTo_.isNull()) {
        stepWidget(step_)->activate();
    }
}

void IntroWidget::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        onIntroBack();
    } else if (e->key() == Qt::Key_Enter || e->key() == Qt::Key_Return) {
        stepWidget(step_)->onSubmit();
    } else {
        KWidget::keyPressEvent(e);
    }
}

void IntroWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(e->rect(), windowBg.brush());
    if (slideTo_.isNull()) {
        return;
    }
    p.setOpacity(slideOutAlpha_.current);
    p.drawPixmap(int(slideOutCoord_.current), 0, slideFrom_);
    p.setOpacity(slideInAlpha_.current);
    p.drawPixmap(int(slideInCoord_.current), 0, slideTo_);
}
