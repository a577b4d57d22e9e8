#include "boxes/profile_editor_boxes.h"

#include "boxes/request_outcome.h"
#include "gui/box_button.h"
#include "lang/langtext.h"
#include "xmpp/iq/xmppresult.h"
#include "xmpp/session/xmppmanager.h"

namespace {

// The profile's short names are at most this many characters.
constexpr int kNameLimit = 15;
// And the department group at most this many.
constexpr int kDepartmentGroupLimit = 48;

}  // namespace

SetUserAliasBox::SetUserAliasBox(const QString &userName, const QString &alias)
    : PropertySetBox(langText(lng_set_alias_title), langText(lng_set_alias_ph), alias, Check()),
      userName_(userName) {
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::setUserAliasResult, this, &SetUserAliasBox::onResult);
    }
}

bool SetUserAliasBox::checkText(const QString &typed) {
    const QString alias = typed.trimmed();
    if (alias.size() > kNameLimit) {
        showError(langText(lng_set_alias_too_long));
    } else if (!Xmpp::XmppManager::instance()->setUserAlias(userName_, alias)) {
        showError(langText(lng_set_alias_error));
    } else {
        setBusy(true);
    }
    return false;
}

void SetUserAliasBox::onResult(bool ok, const QString &userName, const QString &) {
    if (userName != userName_ || !busy()) {
        return;
    }
    setBusy(false);
    if (ok) {
        emit closed();
    } else {
        showError(langText(lng_set_alias_error));
    }
}

ChangeSelfNicknameBox::ChangeSelfNicknameBox(const QString &nickname, const QString &accountName)
    : PropertySetBox(langText(lng_set_nickname_title), langText(lng_set_nickname_ph), nickname, Check()),
      accountName_(accountName) {}

bool ChangeSelfNicknameBox::checkText(const QString &typed) {
    const QString nickname = typed.trimmed();
    if (nickname.isEmpty()) {
        showError(langText(lng_set_nickname_empty));
        return false;
    }
    if (nickname.size() > kNameLimit) {
        showError(langText(lng_set_nickname_too_long));
        return false;
    }
    if (!Xmpp::XmppManager::instance()->setUserPublicNickname(nickname)) {
        showError(langText(lng_set_nickname_error));
        return false;
    }
    return true;
}

JoinGroupBox::JoinGroupBox(const QString &group)
    : PropertySetBox(langText(lng_join_group_title), langText(lng_join_group_application_hint), QString(), Check()),
      group_(group) {
    setConfirmText(langText(lng_join_group_submit_application));
}

bool JoinGroupBox::checkText(const QString &typed) {
    const QString id = Xmpp::XmppManager::instance()->applyToJoinGroup(
        group_, typed.trimmed(), RequestOutcome::to(this, [this](int kind) {
            setBusy(false);
            if (kind == Xmpp::XmppResultSuccess) {
                emit applicationSent(group_);
                emit closed();
            } else {
                showError(langText(lng_velk_error_server_tiemout));
            }
        }));
    if (id.isEmpty()) {
        showError(langText(lng_velk_error_server_tiemout));
    } else {
        setBusy(true);
    }
    return false;
}

SubscribeUserBox::SubscribeUserBox(const QString &user)
    : PropertySetBox(langText(lng_subscribe_user_title), langText(lng_subscribe_user_hint), QString(), Check()),
      user_(user) {
    setConfirmText(langText(lng_subscribe_user_submit_application));
}

bool SubscribeUserBox::checkText(const QString &typed) {
    if (!Xmpp::XmppManager::instance()->subscribeContact(user_, typed.trimmed())) {
        showError(langText(lng_velk_error_server_tiemout));
        return false;
    }
    emit requestSent(user_);
    return true;
}

SetDepartmentGroupBox::SetDepartmentGroupBox(const QString &departmentGroup, Done done)
    : PropertySetBox(langText(lng_department_setting_title), langText(lng_department_intro_button_ph),
                     departmentGroup, Check()),
      done_(std::move(done)) {
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::setDepartmentGroupResult, this, &SetDepartmentGroupBox::onResult);
    }
}

bool SetDepartmentGroupBox::checkText(const QString &typed) {
    const QString group = typed.trimmed();
    if (group.size() > kDepartmentGroupLimit) {
        showError(langText(lng_department_setting_too_long));
    } else if (Xmpp::XmppManager::instance()->setDepartmentGroup(group).isEmpty()) {
        showError(langText(lng_velk_error_server_tiemout));
    } else {
        sent_ = group;
        setBusy(true);
    }
    return false;
}

void SetDepartmentGroupBox::onResult(bool ok, const QString &departmentGroup, const QString &) {
    // Another box's answer, or one that came after this box gave up.
    if (!busy() || (ok && departmentGroup != sent_)) {
        return;
    }
    setBusy(false);
    if (!ok) {
        showError(langText(lng_velk_error_server_tiemout));
        return;
    }
    if (done_) {
        done_(departmentGroup);
    }
    emit closed();
}
