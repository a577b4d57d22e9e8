// The account's own changes: its password, its public information and the
// aliases it gives its contacts.

#include "xmpp/session/xmppmanager.h"

#include "xmpp/codec/usercodecs.h"
#include "xmpp/iq/accountiqs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/resultreading.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/savedaccounts.h"

#include "lang/langkeys.h"
#include "lang/langtext.h"

namespace Xmpp {

namespace {

constexpr int kTimeoutSeconds = 10;
constexpr int kRetries = 3;
constexpr int kPasswordMin = 6;

// Only the password sign-in carries a password that a change replaces.
const QString kPasswordMechanism = QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD");

}  // namespace

bool XmppManager::isCurrentPassword(const QString &text)
{
    return text == m_client.configuration().password();
}

bool XmppManager::changePassword(const QString &newPassword)
{
    if (newPassword.size() < kPasswordMin)
        return false;
    // The signed-in account is the one the client signed in as.
    auto *iq = new ChangePasswordIQ(m_client.configuration().user(), newPassword);
    iq->setTo(m_client.configuration().domain());
    return !sendRequest(iq, kTimeoutSeconds, kRetries, &XmppManager::onChangedPwd).isEmpty();
}

void XmppManager::onChangedPwd(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    const QString id = stanza ? stanza->id() : QString();
    if (result == XmppResultError) {
        writeLogLine({"", LogLevel::Warning}, QStringLiteral("%1 change password failed(%2)").arg(id).arg(int(result)));
        emit changePasswordResult(false, langText(lng_change_password_failed));
        return;
    }
    if (result != XmppResultSuccess) {
        writeLogLine({"", LogLevel::Warning},
                     QStringLiteral("%1 change password timeout(%2)").arg(id).arg(int(result)));
        emit changePasswordResult(false, langText(lng_change_password_timeout));
        return;
    }
    auto *iq = dynamic_cast<ChangePasswordIQ *>(stanza);
    KXmppConfiguration &configuration = m_client.configuration();
    if (iq && configuration.saslAuthMechanism() == kPasswordMechanism) {
        configuration.setPassword(iq->newPassword());
        SavedAccounts::instance()->updateKeptPassword(configuration.user(), iq->newPassword());
    }
    emit changePasswordResult(true, langText(lng_change_password_succ));
}

namespace {

// Fire and forget: the server's answer is the tracker's to log.
bool sendOwnInformation(XmppManager &manager, const QByteArray &request)
{
    auto *iq = new SetUserPublic;
    iq->setRequestText(QString::fromLatin1(request));
    return !manager.sendRequest(iq, kTimeoutSeconds, kRetries, nullptr).isEmpty();
}

}  // namespace

bool XmppManager::setUserPublicNickname(const QString &nickname)
{
    return sendOwnInformation(*this, buildUserPublicSetRequest(OwnTextField::Nickname, nickname));
}

bool XmppManager::setUserPublicPhoto(const QString &originalUrl, const QString &thumbUrl)
{
    return sendOwnInformation(*this, buildUserPublicAvatarRequest(originalUrl, thumbUrl));
}

bool XmppManager::setUserPublicShowPhone(bool show)
{
    return sendOwnInformation(*this, buildUserPublicSetRequest(OwnSwitch::ShowPhone, show));
}

bool XmppManager::setUserPublicScreenshotPunish(bool on)
{
    return sendOwnInformation(*this, buildUserPublicSetRequest(OwnSwitch::ScreenshotPunish, on));
}

bool XmppManager::setUserPublicDuty(const QString &duty)
{
    return connectState() == Connected
           && sendOwnInformation(*this, buildUserPublicSetRequest(OwnTextField::Duty, duty));
}

bool XmppManager::setUserPublicLabel(const QString &label)
{
    return connectState() == Connected
           && sendOwnInformation(*this, buildUserPublicSetRequest(OwnTextField::Label, label));
}

bool XmppManager::setUserAlias(const QString &userName, const QString &alias)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    if (!peers->user(userName) || !peers->isContact(userName))
        return false;
    return !sendRequest(new SetFriendAlias(userName, alias), kTimeoutSeconds, kRetries, &XmppManager::onSetUserAlias)
                .isEmpty();
}

void XmppManager::onSetUserAlias(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    auto *iq = dynamic_cast<SetFriendAlias *>(stanza);
    if (!iq)
        return;
    if (result != XmppResultSuccess) {
        writeLogLine({"", LogLevel::Warning},
                     QStringLiteral("%1 set user alias failed(%2)").arg(iq->id()).arg(int(result)));
        emit setUserAliasResult(false, iq->userName(), iq->alias());
        return;
    }
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    User *user = peers->user(iq->userName());
    // A contact removed while the request was under way keeps no alias.
    if (!user || !peers->isContact(iq->userName()))
        return;
    user->setAlias(iq->alias());
    emit setUserAliasResult(true, iq->userName(), iq->alias());
}

}  // namespace Xmpp
