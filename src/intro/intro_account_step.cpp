/*
 * Collects the account to sign in with and passes it to the page, which then shows the password
 * step. A typed account name goes there directly; a phone number is first sent to the lookup,
 * whose answer supplies the account. The mode decides which fields are visible and which of these
 * paths a submit takes. The chosen server can force the directory mode, so both the server field
 * and a successful discovery lead back to the same two refresh methods.
 */
#include "intro/intro_account_step.h"

#include "core/text_checks.h"
#include "gui/countries.h"
#include "gui/country_input.h"
#include "gui/flat_button.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "gui/phone_input.h"
#include "intro/intro_widget.h"
#include "intro/phone_lookup.h"
#include "intro/recent_accounts_offer.h"
#include "intro/server_ready.h"
#include "intro/sign_in.h"
#include "lang/langtext.h"
#include "style/style_aliases.h"
#include "style/style_constants.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/savedaccounts.h"
#include "xmpp/session/xmppmanager.h"

namespace {

// The country a new installation starts with until the desktop layer
// tells the system's own.
const char kDefaultCountry[] = "CN";

// The phone fields take any decimal digit (an input method's full-width
// ones, another script's) and show it as part of the number, so each
// counts here as the digit it stands for.
QString digitsOf(const QString& text) {
    // Everything that is not a digit is dropped, so "+86 12-34" gives "861234" and a text without
    // digits gives an empty string.
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digits.append(QLatin1Char(char('0' + c.digitValue())));
        }
    }
    return digits;
}

}  // namespace

IntroAccountStep::IntroAccountStep(IntroWidget* page)
    : IntroStep(page, langText(lng_login_title), QString(), langText(lng_intro_next)),
      account_(new FlatInput(this, introInput, langText(lng_intro_velkid), page->account())),
      country_(new CountryInput(this, countryInputDefault)), code_(new FlatInput(this, introPhoneInput)),
      phone_(new PhonePartInput(this, introPhoneInput)),
      modeLink_(new LinkButton(this, QString(), baseLinkButton)),
      server_(new EnterpriseInput(this, defaultCountryInputStyle)), lookup_(new PhoneLookup(this)) {
    new RecentAccountsOffer(account_, Xmpp::SavedAccounts::instance()->recentAccounts());
    // The account field and the phone row share this top edge; setMode shows one or the other, so
    // they never overlap on screen.
    const int fieldTop = rowTopAboveButton(account_->height());
    account_->move(centredLeft(account_->width()), fieldTop);
    // The code and the phone number together span the country row with a gap of a quarter skip.
    // With a row of 300, a code of 80 and a skip of 20, the phone field is 215 wide and starts at
    // 85.
    const int phoneWidth = country_->width() - int(introPhoneCodeWidth) - int(introFieldSkip) / 4;
    const int left = centredLeft(country_->width());
    country_->move(left, rowTopAboveButton(country_->height(), 1, account_->height(), int(introFieldSkip)));
    code_->resize(int(introPhoneCodeWidth), code_->height());
    code_->move(left, fieldTop);
    phone_->resize(phoneWidth, phone_->height());
    phone_->move(left + country_->width() - phoneWidth, fieldTop);

    connect(code_, &FlatInput::textEdited, this, [this] { onCodeEdited(); });
    connect(country_, &CountryInput::codeChanged, this, [this](const QString& code) {
        code_->setText(QLatin1Char('+') + code);
        code_->updatePlaceholder();
        phone_->onChooseCode(code);
    });
    // Chosen after codeChanged is connected, so the calling code it announces reaches the code and
    // phone fields.
    country_->onChooseCountry(QLatin1String(kDefaultCountry));
    actOnFirstPressOnly(modeLink_);
    connect(modeLink_, &LinkButton::clicked, this, [this] {
        // Checked here as well, so a click that still arrives from a disabled link cannot change
        // the form under a running lookup.
        if (modeLink_->getState() & Button::StateDisabled) {
            return;
        }
        setMode(mode_ == Mode::Phone ? Mode::Account : Mode::Phone);
        clearError();
        activate();
    });
    connect(lookup_, &PhoneLookup::finished, this, &IntroAccountStep::onLookup);
    // The server row comes below the links.
    server_->move(centredLeft(server_->width()), height());
    resize(width(), server_->y() + server_->height());
    connect(server_, &EnterpriseInput::clicked, this, [this] { clearError(); });
    connect(server_, &EnterpriseInput::enterpriseChanged, this, [this] { followServer(); });
    connect(server_, &EnterpriseInput::enterpriseBoxCloed, this, [this] {
        showServer();
        activate();
    });
    showRefusalsHere();
    // The session manager may not exist yet; the step then follows only what its own server field
    // reports.
    if (Xmpp::XmppManager* session = Xmpp::XmppManager::instance()) {
        connect(session, &Xmpp::XmppManager::serverDiscoverSucceed, this, [this] {
            followServer();
            showServer();
        });
    }
    // Sets the visibility and the headings even though the mode already has this value;
    // followServer may then replace it with the directory mode.
    setMode(Mode::Account);
    followServer();
    showServer();
}

void IntroAccountStep::showServer() {
    const QString name = chosenServerName();
    server_->setText(name.isEmpty() ? langText(lng_velkserver_title) : name);
    server_->update();
}

// Missing server information counts as a server without directory login. Leaving such a server
// returns to the account mode, while a phone or account choice made by the user is not touched.
void IntroAccountStep::followServer() {
    const XmppServerInfo* server = XmppServerInfo::instance();
    const bool directory = server && server->directoryLogin;
    if (directory) {
        setMode(Mode::Directory);
    } else if (mode_ == Mode::Directory) {
        setMode(Mode::Account);
    }
}

// Account and Directory use the same account field and differ in the heading and the link. The
// link is hidden for Directory, so its two-way toggle is only offered between Account and Phone.
void IntroAccountStep::setMode(Mode mode) {
    mode_ = mode;
    const bool phone = mode == Mode::Phone;
    account_->setVisible(!phone);
    country_->setVisible(phone);
    code_->setVisible(phone);
    phone_->setVisible(phone);
    modeLink_->setVisible(mode != Mode::Directory);
    modeLink_->setText(phone ? langText(lng_verification_ldap_login) : langText(lng_verification_phone_login));
    // Centred again after the text is set, since the two labels may differ in width.
    modeLink_->move(centredLeft(modeLink_->width()), errorBottom());
    setDescription(phone ? langText(lng_phone_desc) : QString());
    setHeader(mode == Mode::Directory ? langText(lng_verification_ldap_login)
                                      : (phone ? langText(lng_phone_title) : langText(lng_login_title)));
}

void IntroAccountStep::activate() {
    // In phone mode the cursor goes to the first part still missing: the code when it holds no
    // digits, otherwise the number.
    if (mode_ != Mode::Phone) {
        account_->setFocus();
    } else if (digitsOf(code_->text()).isEmpty()) {
        code_->setFocus();
    } else {
        phone_->setFocus();
    }
}

void IntroAccountStep::onCodeEdited() {
    // Only the first four digits are used to find the country, so "+12345" is looked up as "1234".
    // The phone field gets the same code as the country field, which keeps the two in step.
    const QString code = digitsOf(code_->text()).left(4);
    country_->onChooseCode(code);
    phone_->onChooseCode(code);
}

void IntroAccountStep::setBusy(bool busy) {
    IntroStep::setBusy(busy);
    account_->setReadOnly(busy);
    code_->setReadOnly(busy);
    phone_->setReadOnly(busy);
    // The lookup's answer is for the number on screen: the form stays.
    modeLink_->setDisabled(busy);
    // No other server while a sign-in runs.
    server_->setEnabled(!busy);
}

void IntroAccountStep::onSubmit() {
    // A submit during a lookup is ignored before anything changes, so the number that was sent
    // keeps its place on screen and its answer.
    if (lookup_->running()) {
        return;
    }
    clearError();
    if (mode_ != Mode::Phone) {
        const QString name = account_->text().trimmed();
        if (name.isEmpty()) {
            account_->setFocus();
            account_->showError();
            showError(langText(lng_intro_login_empty_velkid));
            return;
        }
        // The account is stored before the step changes, because the password step reads it from
        // the page for its header and for the sign-in.
        page()->setAccount(name);
        page()->showStep(IntroWidget::Step::Password);
        return;
    }
    const QString number = digitsOf(phone_->text());
    if (number.isEmpty()) {
        phone_->setFocus();
        phone_->showError();
        showError(langText(lng_intro_login_empty_phone));
        return;
    }
    // The code's digits lead, without the plus sign: "+86" and "123 456" become "86123456". The
    // joined number is what gets validated and looked up.
    const QString full = digitsOf(code_->text()) + number;
    if (!App::isValidPhoneNumber(full)) {
        phone_->setFocus();
        phone_->showError();
        showError(langText(lng_intro_login_invalid_phone));
        return;
    }
    // Locked before the lookup starts, so even an answer that came at once would find the form
    // busy and unlock it.
    setBusy(true);
    lookup_->start(full);
}

void IntroAccountStep::onLookup(const PhoneLookupAnswer& answer) {
    setBusy(false);
    // Zero is success. Above zero the number is reported as not registered; otherwise kNoServer
    // gets the discovery error, and the remaining codes the network error.
    if (answer.returnCode != 0) {
        // A refusal names the number unknown; no answer at all is the network.
        const int text = answer.returnCode > 0                           ? lng_bad_phone_noreg
                         : answer.returnCode == PhoneLookup::kNoServer ? lng_velk_error_server_discovery
                                                                         : lng_bad_network;
        showError(langText(text));
        phone_->setFocus();
        return;
    }
    // From here a phone sign-in is the same as a typed account: the later steps see only the
    // account the lookup returned.
    page()->setAccount(answer.account);
    page()->showStep(IntroWidget::Step::Password);
}
