// The user's own entries on the server: department and department group,
// settings switches, search switches, the desktop's away state and its
// registration with the quorb platform's push service.

#include "xmpp/session/xmppmanager.h"

#include "xmpp/codec/usercodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/iq/jsonpayloadiqs.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/resultreading.h"

#include "lang/langfill.h"

#include "protobuf/velkchat.pb.h"

namespace Xmpp {

namespace {

constexpr int kRequestSeconds = 10;
constexpr int kDepartmentRetries = 3;
constexpr int kSettingRetries = 6;

// The five entries are matched by position: no usable reply, failed, timeout, no result, bad
// return code. Moving a line changes the case it is logged for.
const ResultLines departmentLines = {
    {"set department id Result failed! resultIq null", LogLevel::Warning},
    {"%1 set department id failed(%2)", LogLevel::Warning},
    {"%1 set department id timeout(%2)", LogLevel::Warning},
    {"set department id !res.has_result()", LogLevel::Error},
    {"set department id failed.", LogLevel::Error},
};

const ResultLines departmentGroupLines = {
    {"set department group Result failed! resultIq null", LogLevel::Error},
    {"%1 set department group failed(%2)", LogLevel::Warning},
    {"%1 set department group timeout(%2)", LogLevel::Warning},
    {"set department group !res.has_result()", LogLevel::Error},
    {"set department group failed.", LogLevel::Error},
};

// The switches setUserProperty puts into a request; a new one has to be added here first.
const char *const kUserSettingNames[] = {"sendDestroyReceipts", "sendRecvReadReceipts", "showReceiptsLabel",
                                         "publicSwitch", "secModeSwitchHidden"};

}  // namespace

// Only sends; the outcome arrives later through setDepartmentIDResult. The id is given to the iq
// as well as to the request text, because the result handler reads it back from there.
QString XmppManager::setDepartment(quint64 departmentId)
{
    auto *iq = new SetDepartment(departmentId);
    iq->setRequestText(QString::fromLatin1(buildUserPublicDepartmentRequest(departmentId)));
    return sendRequest(iq, kRequestSeconds, kDepartmentRetries, &XmppManager::onSetDepartmentResult);
}

void XmppManager::onSetDepartmentResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<SetDepartment>(stanza, departmentLines);
    // Without the iq there is no department id to report, so receivers get 0 with a general error
    // text.
    if (!iq) {
        emit setDepartmentIDResult(false, 0, serverErrorText(-1, -1));
        return;
    }
    UserPublicSetResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, departmentLines);
    // The last argument has two meanings: the request's id on success, the error description on
    // failure. Receivers must look at the first argument before using it.
    emit setDepartmentIDResult(outcome.ok, iq->departmentId(), outcome.ok ? iq->id() : outcome.description);
}

// Works like setDepartment, with the group's text in place of a number and
// setDepartmentGroupResult as the answer.
QString XmppManager::setDepartmentGroup(const QString &group)
{
    auto *iq = new SetDepartmentGroup(group);
    iq->setRequestText(
        QString::fromLatin1(buildUserPublicSetRequest(OwnTextField::DepartmentGroup, group)));
    return sendRequest(iq, kRequestSeconds, kDepartmentRetries, &XmppManager::onSetDepartmentGroupResult);
}

void XmppManager::onSetDepartmentGroupResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<SetDepartmentGroup>(stanza, departmentGroupLines);
    if (!iq) {
        emit setDepartmentGroupResult(false, QString(), serverErrorText(-1, -1));
        return;
    }
    UserPublicSetResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, departmentGroupLines);
    // The group reported is the one that was asked for, kept on the iq; the response serves only
    // to judge the outcome.
    emit setDepartmentGroupResult(outcome.ok, iq->group(), outcome.ok ? iq->id() : outcome.description);
}

QString XmppManager::setUserProperty(const QString &name, bool on)
{
    QMap<QString, QString> settings;
    // Names are compared exactly, case included. "publicSwitch" with on = false gives the single
    // entry "publicSwitch" = "off".
    for (const char *known : kUserSettingNames) {
        if (name == QLatin1String(known))
            settings.insert(name, on ? QStringLiteral("on") : QStringLiteral("off"));
    }
    // No result handler is given, so nothing in this class's handlers here reports how the server
    // answered.
    return sendRequest(new UserSettingsIq(settings), kRequestSeconds, kSettingRetries, nullptr);
}

// Translates the switch's name before anything is allocated or sent. An unknown name returns an
// empty string, the same value that stands for a request not sent.
QString XmppManager::setUserSearchable(bool on, const QString &switchName)
{
    UserIdSearchableIq::Switch meant;
    if (switchName == QLatin1String("phonesearch")) {
        meant = UserIdSearchableIq::PhoneSearch;
    } else if (switchName == QLatin1String("velkidsearch")) {
        meant = UserIdSearchableIq::VelkIdSearch;
    } else {
        // The name comes from the caller and may be of any length, so the log gets at most its
        // first 40 characters.
        LOG_WARNING(QStringLiteral("set user searchable refused: no switch named %1").arg(switchName.left(40)));
        return QString();
    }
    return sendRequest(new UserIdSearchableIq(meant, on), kRequestSeconds, kSettingRetries, nullptr);
}

QString XmppManager::setAway()
{
    // Setting and clearing use the same iq and differ only in its flag, so both go through the
    // same checks in sendOwnState.
    return sendOwnState([](const QString &user) { return new SetAwayIQ(user, true); });
}

QString XmppManager::clearAway()
{
    return sendOwnState([](const QString &user) { return new SetAwayIQ(user, false); });
}

QString XmppManager::registerPush()
{
    // The builder runs inside sendOwnState, after its checks, so the platform and the partner id
    // are read only when a request is really being made.
    return sendOwnState([](const QString &user) {
        return new RegisterPushIQ(user, true, XmppServerInfo::instance()->quorbPlatform, partnerUserId());
    });
}

QString XmppManager::unregisterPush()
{
    // Taking the registration back needs just the user; platform and partner id are left empty.
    return sendOwnState([](const QString &user) { return new RegisterPushIQ(user, false, QString(), QString()); });
}

// Shared path of the away and push requests. It takes a builder rather than a finished iq, so that
// nothing is allocated, and nothing has to be freed, when the session is offline or has no user
// name. In both cases the result is an empty string.
QString XmppManager::sendOwnState(const std::function<KXmppIq *(const QString &user)> &build)
{
    const QString user = currentUsername();
    if (!ensureConnected() || user.isEmpty())
        return QString();
    return sendRequest(build(user), kRequestSeconds, kSettingRetries, nullptr);
}

bool XmppManager::isQuorbEdition()
{
    // Decided by the server info's login kind, so the answer can change when that info does.
    return XmppServerInfo::instance()->tokenLogin == QLatin1String("quorb");
}

}  // namespace Xmpp
