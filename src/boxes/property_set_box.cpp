/*
 * Edits one text in a single input field and lets the check given by the caller decide on submit
 * whether the box may close; the connection is tested first, so a submit while the session is down
 * does not reach the check.
 */
#include "boxes/property_set_box.h"

#include "gui/box_button.h"
#include "gui/flat_input.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/session/xmppmanager.h"

bool sessionConnected() {
    const Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    return manager && manager->connectState() == Xmpp::XmppManager::Connected;
}

PropertySetBox::PropertySetBox(const QString &title, const QString &placeholder, const QString &text, Check check)
    : FieldsBox(title, QString()), check_(std::move(check)) {
    addField(new FlatInput(nullptr, boxFieldInput, placeholder, text));
    finishFields();
    prepareSnapshot();
}

QString PropertySetBox::text() const {
    return field()->text();
}

void PropertySetBox::setConfirmText(const QString &text) {
    confirmButton()->setText(text);
    resizeEvent(nullptr);
    prepareSnapshot();
}

bool PropertySetBox::checkText(const QString &text) {
    // An empty check accepts every text.
    return !check_ || check_(text, this);
}

void PropertySetBox::onSubmit() {
    if (!sessionConnected()) {
        showError(langText(lng_velk_error_server_tiemout));
        return;
    }
    // Cleared before the check, so that an error the check shows through the box stays visible.
    clearError();
    if (checkText(text())) {
        emit closed();
    }
}
