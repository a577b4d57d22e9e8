#include "boxes/passcode_box.h"

#include "gui/flat_input.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/e2e/leancloud.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"

namespace {

// The checker's failure codes.
constexpr int kWrongPasscode = 0;

}  // namespace

PasscodeBox::PasscodeBox()
    : FieldsBox(langText(lng_velk_passcode_auth), langText(lng_velk_passcode_auth_button)) {
    addField(new PasswordFlatInput(nullptr, boxFieldInput, langText(lng_velk_passcode_enter_velk)));
    finishFields();
    Xmpp::LeanCloud::ensureCreated();
    Xmpp::LeanCloud *checker = Xmpp::LeanCloud::instance();
    connect(checker, &Xmpp::LeanCloud::authSucceed, this, &PasscodeBox::onSucceeded);
    connect(checker, &Xmpp::LeanCloud::authFailed, this, &PasscodeBox::onFailed);
    prepareSnapshot();
}

void PasscodeBox::onSubmit() {
    const QString typed = field()->text();
    if (typed.isEmpty()) {
        showError(langText(lng_bad_passcode));
        return;
    }
    clearError();
    const QString jid =
        Xmpp::XmppManager::currentUsername() + QLatin1Char('@') + XmppServerInfo::instance()->xmppDomain;
    setBusy(true);
    // An id left empty was answered already, as a failed check.
    const QString id = Xmpp::LeanCloud::instance()->requestKeyData(jid, typed);
    if (!id.isEmpty()) {
        requestId_ = id;
    }
}

void PasscodeBox::onSucceeded(const QString &id) {
    if (!busy() || id.isEmpty() || id != requestId_) {
        return;
    }
    requestId_.clear();
    setBusy(false);
    field()->clear();
    emit passcodeAuthed();
    emit closed();
}

void PasscodeBox::onFailed(const QString &id, int code) {
    // An empty id is a check that was never sent: it belongs to the one
    // this box is making.
    if (!busy() || (!id.isEmpty() && id != requestId_)) {
        return;
    }
    requestId_.clear();
    setBusy(false);
    field()->clear();
    showError(langText(code == kWrongPasscode && !id.isEmpty() ? lng_bad_passcode : lng_velk_error_server_error));
}
