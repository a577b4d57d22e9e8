/*
 * Runs one server search at a time from a small form. A click or the field's submit signal starts
 * it, the form is locked while the discovery works, and the answer comes back through a signal.
 * Success stores the name that was searched, drops the old departments, tells the listeners and
 * closes the box; failure unlocks the form and shows the reason under the field.
 */
#include "intro/enterprise_box.h"

#include <QPainter>

#include "core/logs.h"
#include "gui/box_button.h"
#include "gui/flat_label.h"
#include "gui/input_box.h"
#include "intro/intro_step.h"
#include "intro/server_ready.h"
#include "lang/langtext.h"
#include "storage/mapfile.h"
#include "style/style_constants.h"
#include "xmpp/iq/serverdiscovery.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/velkmanager/departmentmanager.h"

EnterpriseBox::EnterpriseBox()
    : AbstractBox(int(baseBoxWideWidth)),
      title_(new FlatLabel(this, langText(lng_velkserver_selection), baseBoxLabel, baseBoxTextPalette)),
      field_(new InputField(this, boxInputField, langText(lng_velkserver_id_hint), Local::serverSelection())),
      error_(new IntroErrorLine(this)), select_(new BoxButton(this, langText(lng_velkserver_select), baseBoxButton)),
      cancel_(new BoxButton(this, langText(lng_cancel), baseBoxCancelButton)),
      discovery_(new Xmpp::ServerDiscovery(this)) {
    connect(select_, &Button::clicked, this, &EnterpriseBox::onSearch);
    connect(cancel_, &Button::clicked, this, &EnterpriseBox::onCloseRequested);
    connect(field_, &InputBox::submitted, this, [this] { onSearch(); });
    connect(field_, &InputBox::cancelled, this, &EnterpriseBox::onCloseRequested);
    connect(discovery_, &Xmpp::ServerDiscovery::finished, this, &EnterpriseBox::onFound);
    const QMargins& pad = baseBoxPadding;
    const QMargins& buttons = baseBoxButtonPadding;
    field_->resize(width() - pad.left() - pad.right(), field_->height());
    error_->resize(field_->width(), int(introErrorHeight));
    const int errorBottom = pad.top() + title_->height() + int(introPasswordSkip) + field_->height() + error_->height();
    // The height is summed from the same pieces that resizeEvent lays out, with the error line's
    // room always included, so the box does not grow when an error appears. A row added to one
    // place has to be added to the other.
    setMaxHeight(errorBottom + pad.bottom() + buttons.top() + select_->height() + buttons.bottom());
    prepareSnapshot();
}

EnterpriseBox::~EnterpriseBox() = default;

QString EnterpriseBox::errorText() const {
    return error_->text();
}

void EnterpriseBox::focusContent() {
    field_->setFocus();
}

void EnterpriseBox::onSearch() {
    // The field's submit signal comes here without passing the select button, so disabling that
    // button alone would not stop a second search.
    if (searching_) {
        return;
    }
    const QString name = field_->lastText().trimmed();
    // Only a plain name goes into the request; the discovery refuses others.
    const Xmpp::DeploymentSettings& deployment = Xmpp::deploymentSettings();
    // The name is checked first, so a bad one never reaches the discovery. A start that returns
    // false is shown the same way, and the box stays ready for another try.
    if (!Xmpp::isDeploymentName(name) ||
        !discovery_->start(deployment.discoveryHost, name, deployment.caCertificates)) {
        field_->showError();
        error_->showText(langText(lng_velkserver_invalid_eid));
        field_->setFocus();
        return;
    }
    // Kept apart from the field, so the answer is stored under the name that was asked for.
    searched_ = name;
    error_->showText(QString());
    setBusy(true);
    emit eServerSearching();
}

void EnterpriseBox::onFound(bool ok) {
    // Unlocks the form before either outcome, so after a failure the field can be edited as soon
    // as it has the focus.
    setBusy(false);
    if (!ok) {
        LOG_INFO(QStringLiteral("server search: no server for the typed name (%1)")
                     .arg(discovery_->lastRefused() ? QStringLiteral("refused") : QStringLiteral("no answer")));
        field_->showError();
        error_->showText(langText(discovery_->lastRefused() ? lng_invalid_server : lng_velk_error_server_discovery));
        field_->setFocus();
        return;
    }
    LOG_INFO(QStringLiteral("server search: chose %1").arg(searched_));
    Local::setServerSelection(searched_, true);
    Local::setServerChoice(chosenServerName());
    // The departments of another server are not this one's.
    DepartmentManager::instance()->clear();
    // Sent after the selection is stored and the departments are cleared, so listeners see the new
    // state, and before closing, since the layer deletes a closed box.
    emit eServerSelected();
    onCloseRequested();
}

// Cancel is left enabled, so the user can close the box during a search.
void EnterpriseBox::setBusy(bool busy) {
    searching_ = busy;
    select_->setDisabled(busy);
    field_->inner()->setReadOnly(busy);
}

void EnterpriseBox::resizeEvent(QResizeEvent* e) {
    AbstractBox::resizeEvent(e);
    const QMargins& pad = baseBoxPadding;
    const QMargins& buttons = baseBoxButtonPadding;
    title_->move(pad.left(), pad.top());
    field_->move(pad.left(), title_->y() + title_->height() + int(introPasswordSkip));
    error_->move(pad.left(), field_->y() + field_->height());
    // The buttons are placed from the bottom edge up and from right to left: cancel takes its
    // position from select, so select has to be moved first.
    const int top = height() - buttons.bottom() - select_->height();
    select_->move(width() - buttons.right() - select_->width(), top);
    cancel_->move(select_->x() - buttons.left() - cancel_->width(), top);
}

void EnterpriseBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBackground(p);
}
