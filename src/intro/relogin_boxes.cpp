#include "intro/relogin_boxes.h"

#include <QPainter>

#include "app/app_registry.h"
#include "gui/box_button.h"
#include "gui/flat_input.h"
#include "gui/flat_label.h"
#include "gui/link_button.h"
#include "intro/intro_step.h"
#include "intro/sign_in.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/store/savedaccounts.h"

ReloginBox::ReloginBox(const QString& text, FlatInput* field, const QString& loginText)
    : AbstractBox(int(baseBoxWideWidth)), account_(Xmpp::SavedAccounts::instance()->lastAccount()),
      signIn_(new SignIn(this)), text_(new FlatLabel(this, text, baseBoxLabel, baseBoxTextPalette)), field_(field),
      error_(new IntroErrorLine(this)), login_(new BoxButton(this, loginText, baseBoxButton)),
      logout_(new LinkButton(this, langText(lng_settings_logout), baseLinkButton)) {
    field_->setParent(this);
    // The window is already the account's: the box only closes.
    signIn_->setOpensMainPage(false);
    // A refusal may come while the window is locked: the box shows nothing
    // of the account, and without it the session stays down with nothing
    // that asks again.
    setShowsOverLock(true);
    connect(login_, &Button::clicked, this, [this] {
        if (!(login_->getState() & Button::StateDisabled)) {
            onSubmit();
        }
    });
    connect(field_, &FlatInput::returnPressed, this, [this] { onSubmit(); });
    connect(logout_, &Button::clicked, this, &ReloginBox::onLogout);
    connect(signIn_, &SignIn::failed, this, [this](const QString& refusal) {
        setBusy(false);
        showError(refusal);
        field_->setFocus();
    });
    connect(signIn_, &SignIn::succeeded, this, [this] { onCloseRequested(); });
    const QMargins& pad = baseBoxPadding;
    const QMargins& buttons = baseBoxButtonPadding;
    const int errorTop = pad.top() + text_->height() + int(introFieldSkip) + field_->height();
    error_->resize(width() - pad.left() - pad.right(), int(introErrorHeight));
    setMaxHeight(errorTop + error_->height() + pad.bottom() + buttons.top() + login_->height() + buttons.bottom());
}

ReloginBox::~ReloginBox() = default;

QString ReloginBox::errorText() const {
    return error_->text();
}

void ReloginBox::focusContent() {
    field_->setFocus();
}

void ReloginBox::onLogout() {
    App::logOut();
}

void ReloginBox::setBusy(bool busy) {
    login_->setDisabled(busy);
    field_->setReadOnly(busy);
    if (extra_) {
        extra_->setDisabled(busy);
    }
}

void ReloginBox::showError(const QString& text) {
    error_->showText(text);
}

void ReloginBox::addButton(BoxButton* button) {
    extra_ = button;
    resizeEvent(nullptr);
}

void ReloginBox::resizeEvent(QResizeEvent* e) {
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    const QMargins& pad = baseBoxPadding;
    const QMargins& buttons = baseBoxButtonPadding;
    text_->move(pad.left(), pad.top());
    field_->resize(width() - pad.left() - pad.right(), field_->height());
    field_->move(pad.left(), text_->y() + text_->height() + int(introFieldSkip));
    error_->move(pad.left(), field_->y() + field_->height());
    const int top = height() - buttons.bottom() - login_->height();
    login_->move(width() - buttons.right() - login_->width(), top);
    if (extra_) {
        extra_->move(login_->x() - buttons.left() - extra_->width(), top);
    }
    logout_->move(pad.left(), top + (login_->height() - logout_->height()) / 2);
}

void ReloginBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBackground(p);
}

loginCodeVerifyBox::loginCodeVerifyBox()
    : ReloginBox(langText(lng_login_verifycode_sent_code),
                 new FlatInput(nullptr, introInput, langText(lng_login_verifycode_ph)),
                 langText(lng_login_verifycode_login)),
      request_(new BoxButton(this, langText(lng_login_verifycode_request), baseBoxButton)) {
    connect(request_, &Button::clicked, this, &loginCodeVerifyBox::onRequestCode);
    connect(&signIn(), &SignIn::codeRequested, this, [this] {
        setBusy(false);
        field()->setFocus();
    });
    addButton(request_);
    prepareSnapshot();
}

void loginCodeVerifyBox::onRequestCode() {
    if (request_->getState() & Button::StateDisabled) {
        return;
    }
    showError(QString());
    if (signIn().requestCode(account())) {
        setBusy(true);
    }
}

void loginCodeVerifyBox::onSubmit() {
    const QString code = field()->text().trimmed();
    if (code.isEmpty()) {
        field()->showError();
        showError(langText(lng_empty_verifycode));
        return;
    }
    if (!signIn().hasCodeSession()) {
        showError(langText(lng_get_verifycode));
        return;
    }
    showError(QString());
    if (signIn().startCode(code, false)) {
        setBusy(true);
    }
}

loginPasswordBox::loginPasswordBox()
    : ReloginBox(langText(lng_login_password_input),
                 new PasswordFlatInput(nullptr, introInput, langText(lng_login_password)),
                 langText(lng_intro_login)) {
    prepareSnapshot();
}

void loginPasswordBox::onSubmit() {
    const QString password = field()->text();
    if (password.isEmpty()) {
        field()->showError();
        showError(langText(lng_empty_password));
        return;
    }
    showError(QString());
    // The box's password is used once and not kept.
    if (signIn().startPassword(account(), password, false)) {
        setBusy(true);
    }
}
