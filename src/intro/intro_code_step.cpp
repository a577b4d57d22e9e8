/*
 * Takes the code typed by the user and passes it to the page's shared sign-in object. A code can
 * only be sent while that object holds a code session, so the step checks for one before it
 * starts. The link leads back to the password step.
 */
#include "intro/intro_code_step.h"

#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "intro/intro_widget.h"
#include "intro/sign_in.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

IntroCodeStep::IntroCodeStep(IntroWidget* page)
    : IntroStep(page, QString(), langText(lng_login_verifycode_sent_code), langText(lng_login_verifycode_login)),
      code_(new FlatInput(this, introInput, langText(lng_login_verifycode_ph))),
      passwordLink_(new LinkButton(this, langText(lng_password_login), baseLinkButton)) {
    code_->move(centredLeft(code_->width()), rowTopAboveButton(code_->height()));
    passwordLink_->move(centredLeft(passwordLink_->width()), errorBottom());
    actOnFirstPressOnly(passwordLink_);
    connect(passwordLink_, &LinkButton::clicked, this, [this] {
        if (!(passwordLink_->getState() & Button::StateDisabled)) {
            // The constructor's parameter hides the method of the same name inside this lambda, so
            // the page is reached through the object.
            this->page()->showStep(IntroWidget::Step::Password, true);
        }
    });
    showRefusalsHere();
}

void IntroCodeStep::prepare() {
    setHeader(page()->account());
    // A code left from an earlier visit is never offered again.
    code_->clear();
}

void IntroCodeStep::activate() {
    code_->setFocus();
}

void IntroCodeStep::setBusy(bool busy) {
    IntroStep::setBusy(busy);
    code_->setReadOnly(busy);
    passwordLink_->setDisabled(busy);
}

void IntroCodeStep::onSubmit() {
    clearError();
    const QString code = code_->text().trimmed();
    if (code.isEmpty()) {
        code_->setFocus();
        code_->showError();
        showError(langText(lng_empty_verifycode));
        return;
    }
    if (!page()->signIn().hasCodeSession()) {
        showError(langText(lng_get_verifycode));
        return;
    }
    // The form is locked only when the sign-in has really started; otherwise it stays open for
    // another try.
    if (page()->signIn().startCode(code, false)) {
        setBusy(true);
    }
}
