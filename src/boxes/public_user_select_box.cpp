/*
 * Collects names picked in the public directory list and sends them either as a new group or as an
 * invitation. The list asks through isChosen which rows are picked, so selected_ alone holds the
 * choice and it survives a change of filter. Typing restarts a timer, whose end hands the trimmed
 * text to the list. A creation is answered later: create() keeps the request's id and makes the
 * box busy, and onCreated ends that state. An invitation closes the box at once.
 */
#include "boxes/public_user_select_box.h"

#include "boxes/group_info_box.h"
#include "boxes/property_set_box.h"
#include "boxes/public_peer_box_inner.h"
#include "core/logs.h"
#include "gui/box_button.h"
#include "gui/flat_input.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/iq/xmppresult.h"
#include "xmpp/session/xmppmanager.h"

namespace {

constexpr int kShownRows = 8;

}  // namespace

PublicUserSelectBox::PublicUserSelectBox(Mode mode)
    : FieldsBox(langText(mode == CreateGroup ? lng_create_group_title : lng_profile_invite_to_group),
                langText(mode == CreateGroup ? lng_create_group_create : lng_participant_invite)),
      mode_(mode), list_(new PublicUserBoxInner(this)) {
    uploadPhoto = uploadGroupPhoto;
    // The filter only narrows the list: Enter in it sends nothing.
    addField(new FlatInput(nullptr, dialogsFilter, langText(lng_public_user_filter)), false);
    finishFields(kShownRows * int(orgRowHeight));
    list_->isChosen = [this](const QString &name) { return selected_.contains(name); };
    connect(list_, &PublicPeerBoxInner::choose, this, &PublicUserSelectBox::toggle);
    filterTimer_.setSingleShot(true);
    filterTimer_.setInterval(filterDelayMs);
    connect(&filterTimer_, &QTimer::timeout, this, [this] { list_->setFilter(field()->text().trimmed()); });
    // Each change starts the single-shot timer anew, so the list gets the filter only after 900 ms
    // without another change.
    connect(field(), &FlatInput::changed, &filterTimer_, QOverload<>::of(&QTimer::start));
    connect(field(), &FlatInput::cancelled, this, &PublicUserSelectBox::onCloseRequested);
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::groupCreated, this,
                [this](const QString &id, Xmpp::XmppResult result, const QString &) { onCreated(id, result); });
    }
    list_->setFilter(QString());
    prepareSnapshot();
}

void PublicUserSelectBox::setSelectedNames(const QStringList &names) {
    selected_ = names;
    // The user's own name is kept out of the selection, here as in toggle().
    selected_.removeAll(Xmpp::XmppManager::currentUsername());
    selected_.removeDuplicates();
    list_->update();
}

void PublicUserSelectBox::toggle(const QString &name) {
    if (name == Xmpp::XmppManager::currentUsername()) {
        return;
    }
    if (!selected_.removeOne(name)) {
        selected_ << name;
    }
    list_->updateRow(name);
}

void PublicUserSelectBox::onSubmit() {
    if (!sessionConnected()) {
        showError(langText(lng_velk_error_server_tiemout));
        return;
    }
    if (mode_ == CreateGroup) {
        create();
    } else {
        invite();
    }
}

void PublicUserSelectBox::create() {
    const QString subject = createSubject_.trimmed();
    if (subject.isEmpty()) {
        showError(langText(lng_set_groupname_empty));
        return;
    }
    // Counted in UTF-16 units of the trimmed text: 15 pass, 16 do not.
    if (subject.size() > nameLimit) {
        showError(langText(lng_create_group_title_toolong));
        return;
    }
    // The id is kept in the member because onCreated needs the same one for the picture and the
    // signal; another try after a failure uses it again.
    if (createName_.isEmpty()) {
        createName_ = newOwnGroupId();
    }
    requestId_ = Xmpp::XmppManager::instance()->createGroup(createName_, selected_, subject, QString(), false);
    if (requestId_.isEmpty()) {
        showError(langText(lng_velk_error_server_tiemout));
        return;
    }
    clearError();
    setBusy(true);
}

void PublicUserSelectBox::invite() {
    if (selected_.isEmpty()) {
        return;
    }
    // Empty when the group is unknown or everyone picked is in it already.
    if (Xmpp::XmppManager::instance()->inviteGroupMembers(groupName_, selected_).isEmpty()) {
        LOG_WARNING(QStringLiteral("public users not invited to %1").arg(groupName_.left(64)));
    }
    // Closes whatever the outcome: an invitation that was not sent is only logged.
    emit closed();
}

void PublicUserSelectBox::onCreated(const QString &requestId, int result) {
    // An answer counts only with the id of this box's open request; the test for empty keeps an
    // answer without an id from matching while no request is open.
    if (requestId.isEmpty() || requestId != requestId_) {
        return;
    }
    requestId_.clear();
    setBusy(false);
    if (result != Xmpp::XmppResultSuccess) {
        showError(langText(lng_create_group_fail_dialog).trimmed());
        return;
    }
    if (!createPhoto_.isNull() && uploadPhoto) {
        uploadPhoto(createPhoto_, createName_);
    }
    emit groupCreated(createName_);
    emit closed();
}

void PublicUserSelectBox::resizeEvent(QResizeEvent *e) {
    FieldsBox::resizeEvent(e);
    const int top = ownTop();
    const int bottom = confirmButton()->y() - baseBoxButtonPadding.top();
    // The list fills the space between the field and the buttons; qMax keeps its height from
    // turning negative when the box is too low for both.
    list_->setGeometry(0, top, width(), qMax(0, bottom - top));
}
