/*
 * Asks for a category name, checks it and keeps the box open until the server has answered.
 * checkText validates the text and calls the subclass's send; the manager's result signal comes
 * back through answer, which shows the error or runs the done action and closes. The busy state
 * and requestId_ tie an answer to the request this box sent.
 */
#include "boxes/category_name_boxes.h"

#include "gui/box_button.h"
#include "lang/langtext.h"
#include "xmpp/session/xmppmanager.h"

namespace {

constexpr int kNameLimit = 45;

}  // namespace

CategoryNameBox::CategoryNameBox(const QString &title, const QString &name, NameTest test, Done done)
    : PropertySetBox(title, langText(lng_overview_type_add_new_name), name, Check()), test_(std::move(test)),
      done_(std::move(done)) {}

// Always returns false, since a good name doesn't end the box either: only a successful answer
// closes it. Lengths are QString units, so 45 pass and 46 are refused. An empty name test accepts
// each name.
bool CategoryNameBox::checkText(const QString &text) {
    if (text.isEmpty()) {
        showError(langText(lng_overview_type_add_new_name_empty));
    } else if (text.size() > kNameLimit) {
        showError(langText(lng_overview_type_add_new_name_length));
    } else if (test_ && !test_(text)) {
        showError(langText(lng_overview_type_add_new_name_exist));
    } else {
        requestId_ = send(text);
        if (requestId_.isEmpty()) {
            showError(langText(lng_velk_error_server_tiemout));
        } else {
            // Kept for the done action, which must get the name that was sent.
            name_ = text;
            setBusy(true);
        }
    }
    return false;
}

// A failure carries the error text in place of the request's id, so it can't be matched and is
// taken whenever this box is waiting. Afterwards the box is no longer busy and the name can be
// sent again.
void CategoryNameBox::answer(bool ok, quint64 id, const QString &info) {
    // A success names its request; only one of this box's is ever out.
    if (!busy() || (ok && info != requestId_)) {
        return;
    }
    setBusy(false);
    requestId_.clear();
    if (!ok) {
        // The server's text, shown as it stands.
        showError(info.isEmpty() ? langText(lng_velk_error_server_tiemout) : info);
        return;
    }
    if (done_) {
        done_({{QStringLiteral("categoryName"), name_}, {QStringLiteral("categoryId"), QString::number(id)}});
    }
    emit closed();
}

CreateVelkCloudCategoryBox::CreateVelkCloudCategoryBox(NameTest test, Done done)
    : CategoryNameBox(langText(lng_overview_type_add_new), QString(), std::move(test), std::move(done)) {
    confirmButton()->setText(langText(lng_overview_type_add_new_comfirm));
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::createVelkCloudCategoryResult, this,
                [this](bool ok, qulonglong id, const QString &info) { answer(ok, id, info); });
    }
    // The button's text has just changed, so the layout is redone before the picture is taken.
    resizeEvent(nullptr);
    prepareSnapshot();
}

QString CreateVelkCloudCategoryBox::send(const QString &name) {
    // The notebook's categories all hang from the root.
    return Xmpp::XmppManager::instance()->createVelkCloudCategory(name, 0);
}

RenameVelkCloudCategoryBox::RenameVelkCloudCategoryBox(const QString &name, quint64 id, NameTest test, Done done)
    : CategoryNameBox(langText(lng_overview_type_rename_category_title), name, std::move(test), std::move(done)),
      id_(id) {
    confirmButton()->setText(langText(lng_overview_type_rename_category_comfirm));
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::modifyVelkCloudCategoryResult, this,
                [this](bool ok, qulonglong id, const QString &info) {
                    // A success for another category is dropped here; a failure passes whatever id
                    // it names.
                    if (id == id_ || !ok) {
                        answer(ok, id, info);
                    }
                });
    }
    resizeEvent(nullptr);
    prepareSnapshot();
}

QString RenameVelkCloudCategoryBox::send(const QString &name) {
    return Xmpp::XmppManager::instance()->modifyVelkCloudCategory(id_, name);
}
