/*
 * Checks the three typed passwords, sends the change and waits for the server's result. onSubmit
 * shows the first problem it finds beside its field, or sends the request and sets the box busy;
 * onResult then closes the box or shows the refusal. The fields are emptied both on closing and on
 * destruction.
 */
#include "boxes/change_password_box.h"

#include "boxes/property_set_box.h"

#include "gui/flat_input.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/session/xmppmanager.h"

namespace {

constexpr int kPasswordMin = 8;
constexpr int kPasswordMax = 30;
// The values are field indexes and must follow the order of the addField calls.
enum Field { Old = 0, New = 1, Repeated = 2 };

}  // namespace

ChangePasswordBox::ChangePasswordBox()
    : FieldsBox(langText(lng_change_password_title), langText(lng_change_password_btn)) {
    addField(new PasswordFlatInput(nullptr, boxFieldInput, langText(lng_change_password_placeholder_old)));
    addField(new PasswordFlatInput(nullptr, boxFieldInput, langText(lng_change_password_placeholder_new)));
    addField(new PasswordFlatInput(nullptr, boxFieldInput, langText(lng_change_password_placeholder_new_confirm)));
    finishFields();
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::changePasswordResult, this, &ChangePasswordBox::onResult);
    }
    connect(this, &LayeredWidget::closed, this, &ChangePasswordBox::clearFields);
    prepareSnapshot();
}

ChangePasswordBox::~ChangePasswordBox() {
    // Covers a box destroyed without having emitted closed; the base class part, through which the
    // fields are reached, is still whole here.
    clearFields();
}

void ChangePasswordBox::clearFields() {
    for (int i = Old; i <= Repeated; ++i) {
        field(i)->clear();
    }
}

// The checks on the typed text come first, so a mistake there costs no request, and only one
// message shows at a time. Both limits are allowed: 8 and 30 characters pass, 7 and 31 don't. The
// box turns busy only once the manager has taken the change.
void ChangePasswordBox::onSubmit() {
    const QString old = field(Old)->text(), fresh = field(New)->text(), repeated = field(Repeated)->text();
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    if (old.isEmpty()) {
        showError(langText(lng_change_password_invalid_old), Old);
    } else if (fresh.isEmpty()) {
        showError(langText(lng_change_password_new_empty), New);
    } else if (fresh.size() < kPasswordMin || fresh.size() > kPasswordMax) {
        showError(langText(lng_change_password_invalid_new), New);
    } else if (repeated != fresh) {
        showError(langText(lng_change_password_invalid_new_confirm), Repeated);
    } else if (fresh == old) {
        showError(langText(lng_change_password_invalid_new_old_same), New);
    } else if (!sessionConnected()) {
        showError(langText(lng_change_password_timeout), New);
    } else if (!manager->isCurrentPassword(old)) {
        showError(langText(lng_change_password_incorrect_old), Old);
    } else if (!manager->changePassword(fresh)) {
        showError(langText(lng_change_password_timeout), New);
    } else {
        clearError();
        setBusy(true);
    }
}

void ChangePasswordBox::onResult(bool ok, const QString &description) {
    // The signal carries no request id, so the busy state alone tells that a result is awaited;
    // others are ignored.
    if (!busy()) {
        return;
    }
    setBusy(false);
    if (ok) {
        emit closed();
    } else {
        // The session's own text for the refusal, shown as it stands.
        showError(description, New);
    }
}
