#include "window/passcode_widget.h"

#include "core/logs.h"
#include "gui/flat_button.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "lang/langtext.h"
#include "storage/mapfile.h"
#include "storage/passcodecheck.h"
#include "style/style_constants.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/passcode_tries.h"

#include <QPaintEvent>
#include <QPainter>

PasscodeWidget::PasscodeWidget(KWindow *window)
    : KWidget(window),
      window_(window),
      slideAnimation_(new AnimationFuncOwned<PasscodeWidget>(this, &PasscodeWidget::slideStep)),
      field_(new PasswordFlatInput(this, passcodeInputStyle)),
      submit_(new FlatButton(this, langText(lng_passcode_submit), passcodeSubmitStyle)),
      logout_(new LinkButton(this, langText(lng_passcode_logout), baseLinkButton)) {
    setGeometry(0, int(titleHeight), window->width(), window->height() - int(titleHeight));
    connect(window, &KWindow::resized, this, &PasscodeWidget::onParentResize);
    connect(submit_, &FlatButton::clicked, this, &PasscodeWidget::onSubmit);
    connect(field_, &FlatInput::changed, this, &PasscodeWidget::onChanged);
    connect(field_, &FlatInput::submitted, this, [this](bool) { onSubmit(); });
    connect(logout_, &LinkButton::clicked, window, &KWindow::onLogout);
    show();
    field_->setFocus();
}

PasscodeWidget::~PasscodeWidget() {
    // The typed passcode does not outlive the screen.
    field_->clear();
}

void PasscodeWidget::showControls(bool shown) {
    for (QWidget *control : {static_cast<QWidget *>(field_), static_cast<QWidget *>(submit_),
                             static_cast<QWidget *>(logout_)}) {
        control->setVisible(shown);
    }
}

void PasscodeWidget::slideIn(const QPixmap &previous, bool) {
    stopAnimation();
    if (previous.isNull() || !animationManager()) {
        show();
        return;
    }
    slideUnder_ = previous;
    showControls(true);
    slideOver_ = grabWidget(this);
    showControls(false);
    const int w = width();
    underOffset_ = anim::ivalue(0);
    underOffset_.start(-int(w * baseSlideShift));
    overOffset_ = anim::ivalue(w);
    overOffset_.start(0);
    shadow_ = anim::fvalue(0.);
    shadow_.start(1.);
    animationStart(&slideAnimation_);
    show();
    update();
}

bool PasscodeWidget::slideStep(double ms) {
    if (stepValues(ms, baseSlideDuration, baseSlideTransition, underOffset_, overOffset_, shadow_)) {
        update();
        return true;
    }
    finishSlide();
    window_->setInnerFocus();
    return false;
}

void PasscodeWidget::finishSlide() {
    slideUnder_ = QPixmap();
    slideOver_ = QPixmap();
    showControls(true);
    update();
}

void PasscodeWidget::stopAnimation() {
    if (!slideAnimation_.animating()) {
        return;
    }
    animationStop(&slideAnimation_);
    finishSlide();
}

void PasscodeWidget::setInnerFocus() {
    field_->setFocus();
}

void PasscodeWidget::onParentResize(const QSize &size) {
    resize(size);
}

void PasscodeWidget::resizeEvent(QResizeEvent *) {
    field_->move((width() - field_->width()) / 2, height() / 3);
    submit_->move(field_->x(), field_->y() + field_->height() + int(passcodeErrorHeight));
    logout_->move(field_->x() + (field_->width() - logout_->width()) / 2,
                  submit_->y() + submit_->height() + int(passcodeLogoutSkip));
}

void PasscodeWidget::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    if (e->rect() != rect()) {
        p.setClipRect(e->rect());
    }
    if (!slideOver_.isNull()) {
        MainWidget::paintSlideFrame(p, size(), slideUnder_, slideOver_, underOffset_.current, overOffset_.current,
                                    shadow_.current);
        return;
    }
    p.fillRect(rect(), passcodeBg.brush());
    p.setFont(passcodeTitleFont->font);
    p.setPen(passcodeTitleFg->pen);
    const int titleTop = field_->y() - int(passcodeTitleHeight);
    p.drawText(QRect(0, titleTop, width(), int(passcodeTitleHeight)), langText(lng_passcode_enter),
               QTextOption(Qt::AlignCenter));
    if (!error_.isEmpty()) {
        p.setFont(passcodeErrorFont->font);
        p.setPen(passcodeErrorFg->pen);
        p.drawText(QRect(0, field_->y() + field_->height(), width(), int(passcodeErrorHeight)), error_,
                   QTextOption(Qt::AlignCenter));
    }
}

void PasscodeWidget::showErrorText(const QString &text) {
    error_ = text;
    field_->selectAll();
    field_->setFocus();
    field_->showError();
    update();
}

void PasscodeWidget::onError() {
    showErrorText(langText(lng_passcode_wrong));
}

void PasscodeWidget::onChanged() {
    if (!error_.isEmpty()) {
        error_.clear();
        update();
    }
}

void PasscodeWidget::onSubmit() {
    if (field_->text().isEmpty()) {
        field_->showError();
        return;
    }
    if (!PasscodeTries::canTry()) {
        error_ = langText(lng_flood_error);
        field_->showError();
        update();
        return;
    }
    const QByteArray passcode = field_->text().toUtf8();
    if (window_->mainPage()) {
        // Locked while signed in: the local data is open, so the passcode
        // is only matched against the pass key in memory.
        if (!Local::passcodeMatches(passcode)) {
            PasscodeTries::recordFailure();
            onError();
            return;
        }
        PasscodeTries::reset();
        window_->unlockPasscode();
        return;
    }
    switch (Local::readMapToUnlock(passcode)) {
    case Local::ReadMapDone:
        PasscodeTries::reset();
        window_->showIntro(true, false);
        return;
    case Local::ReadMapPassNeeded:
        PasscodeTries::recordFailure();
        onError();
        return;
    case Local::ReadMapFailed:
        break;
    }
    // Not a wrong passcode: the local data could not be opened at all. The
    // lock stays and the map is left as it is.
    LOG_WARNING(QStringLiteral("App Error: the lock screen could not open the local data"));
    showErrorText(langText(lng_passcode_read_failed));
}
