/*
 * Asks for the password of the account held by the page and starts the sign-in with it, or
 * requests a code session instead. Both go through the page's shared sign-in object, and the form
 * is locked only when that object reports a start. The typed password is kept between visits as
 * long as the account stays the same.
 */
#include "intro/intro_password_step.h"

#include "gui/flat_checkbox.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "intro/intro_widget.h"
#include "intro/sign_in.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

IntroPasswordStep::IntroPasswordStep(IntroWidget* page)
    : IntroStep(page, QString(), langText(lng_login_password_input), langText(lng_intro_login)),
      password_(new PasswordFlatInput(this, introInput, langText(lng_intro_password))),
      remember_(new FlatCheckbox(this, langText(lng_signin_store_password), false, profileCheckboxStyle)),
      codeLink_(new LinkButton(this, langText(lng_verification_code_login), baseLinkButton)) {
    const int left = centredLeft(password_->width());
    // Placed one row higher than the checkbox, which takes the row next to the button.
    password_->move(left, rowTopAboveButton(password_->height(), 1, remember_->height(), int(introPasswordSkip)));
    remember_->move(left, rowTopAboveButton(remember_->height()));
    codeLink_->move(centredLeft(codeLink_->width()), errorBottom());
    actOnFirstPressOnly(codeLink_);
    connect(codeLink_, &LinkButton::clicked, this, [this] {
        if (codeLink_->getState() & Button::StateDisabled) {
            return;
        }
        clearError();
        // The lock set here is released by the codeRequested signal, connected below.
        if (this->page()->signIn().requestCode(this->page()->account())) {
            setBusy(true);
        }
    });
    connect(&page->signIn(), &SignIn::codeRequested, this, [this] { setBusy(false); });
    showRefusalsHere();
}

void IntroPasswordStep::prepare() {
    // The account name is painted as it stands, never read as markup.
    setHeader(page()->account());
    // A password typed for another account is not this one's to send.
    if (page()->account() != passwordAccount_) {
        password_->clear();
        passwordAccount_ = page()->account();
    }
}

void IntroPasswordStep::activate() {
    password_->setFocus();
    // Selected whole, so that typing replaces a kept password instead of adding to it.
    password_->selectAll();
}

void IntroPasswordStep::setBusy(bool busy) {
    IntroStep::setBusy(busy);
    password_->setReadOnly(busy);
    codeLink_->setDisabled(busy);
}

void IntroPasswordStep::onSubmit() {
    clearError();
    // Taken exactly as typed, unlike the account name and the code, which are trimmed: a space may
    // belong to a password.
    const QString password = password_->text();
    if (password.isEmpty()) {
        password_->setFocus();
        password_->showError();
        showError(langText(lng_empty_password));
        return;
    }
    if (page()->signIn().startPassword(page()->account(), password, remember_->checked())) {
        setBusy(true);
    }
}
