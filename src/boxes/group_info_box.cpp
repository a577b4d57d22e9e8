/*
 * Asks for a group's name, sends the creation request and waits for the server's answer before it
 * closes. onSubmit checks the input and keeps the request's id; onCreated accepts only the answer
 * with that id, then either unlocks the box for another try or uploads the picture and reports the
 * group.
 */
#include "boxes/group_info_box.h"

#include "app/app_registry.h"
#include "app/application.h"
#include "boxes/property_set_box.h"
#include "gui/flat_input.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/iq/xmppresult.h"
#include "xmpp/session/xmppmanager.h"

#include <QDateTime>

namespace {

constexpr int kNameLimit = 15;
enum Field { Name = 0 };

}  // namespace

// For a user "anna" this gives "anna_" followed by the current time in milliseconds, so ids made
// at different moments differ.
QString newOwnGroupId() {
    return Xmpp::XmppManager::currentUsername() + QLatin1Char('_') + QString::number(QDateTime::currentMSecsSinceEpoch());
}

void uploadGroupPhoto(const QImage &photo, const QString &groupId) {
    if (Application *application = App::app()) {
        application->uploadProfilePhoto(photo, groupId);
    }
}

GroupInfoBox::GroupInfoBox(int kind, const QStringList &members)
    : FieldsBox(langText(kind == ChannelKind ? lng_create_channel_title : lng_create_group_title),
                langText(lng_create_group_create)),
      kind_(kind), members_(members) {
    addField(new FlatInput(nullptr, boxFieldInput, langText(lng_set_groupname_ph)));
    finishFields();
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::groupCreated, this,
                [this](const QString &id, Xmpp::XmppResult result, const QString &) { onCreated(id, result); });
    }
    prepareSnapshot();
}

void GroupInfoBox::onSubmit() {
    // Spaces around the name count neither for the empty check nor for the limit, and are not
    // sent.
    const QString name = field(Name)->text().trimmed();
    if (kind_ != GroupKind) {
        // No server request makes a channel.
        showError(langText(lng_create_group_fail_dialog).trimmed());
        return;
    }
    if (name.isEmpty()) {
        showError(langText(lng_set_groupname_empty), Name);
        return;
    }
    // size() counts UTF-16 units: 15 plain letters pass, while a character outside the basic plane
    // takes two.
    if (name.size() > kNameLimit) {
        showError(langText(lng_create_group_title_toolong), Name);
        return;
    }
    if (!sessionConnected()) {
        showError(langText(lng_velk_error_server_tiemout), Name);
        return;
    }
    // Each attempt takes a new id, so a retry after a failure does not reuse the last one.
    groupId_ = newOwnGroupId();
    // The subject is the name the members see.
    requestId_ = Xmpp::XmppManager::instance()->createGroup(groupId_, members_, name, QString(), false);
    // Without a request id no answer could be matched, so the box stays open for input.
    if (requestId_.isEmpty()) {
        showError(langText(lng_velk_error_server_tiemout), Name);
        return;
    }
    clearError();
    setBusy(true);
}

void GroupInfoBox::onCreated(const QString &requestId, int result) {
    // The manager's signal also carries answers to requests made elsewhere. The empty check
    // matters because requestId_ is itself empty before a submit and after an answer, and would
    // match an empty id.
    if (requestId.isEmpty() || requestId != requestId_) {
        return;
    }
    // Cleared first, so a repeated answer finds nothing to match.
    requestId_.clear();
    if (result != Xmpp::XmppResultSuccess) {
        setBusy(false);
        showError(langText(lng_create_group_fail_dialog).trimmed(), Name);
        return;
    }
    // The server made the group: its photo can go up now.
    if (!photo_.isNull()) {
        uploadGroupPhoto(photo_, groupId_);
    }
    emit groupCreated(groupId_);
    emit closed();
}
