#include "core/logs.h"
#include "core/text_checks.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/codec/usercodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/iq/grouppropertyiqs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/xmppmanager.h"

#include "protobuf/velkchat.pb.h"

// Group properties and switches, the group photo, and the public ids of the
// account and of its groups.

namespace Xmpp {

namespace {

constexpr int propertyTimeoutSeconds = 10;
constexpr int propertyRetries = 6;
constexpr int ownInfoRetries = 3;

template <typename IqClass>
IqClass *addressed(IqClass *iq, const QByteArray &request)
{
    iq->setTo(serverDomain());
    iq->setRequestText(QString::fromLatin1(request));
    return iq;
}

// The texts of one public-id result slot.
struct PublicIdLines
{
    const char *wrongClass;
    const char *iqError;
    const char *timeout;
    const char *noResult;
    const char *returnCode;
};

const PublicIdLines ownIdLines = {"set velk id failed! resultIq null", "%1 set velk id failed(%2)",
                                  "%1 set velk id failed timeout(%2)", " set velk id failed !res.has_result()",
                                  " set velk idfailed."};
const PublicIdLines groupIdLines = {"set group velk id failed! resultIq null", "%1 set group velk id failed(%2)",
                                    "%1 set group velk id failed timeout(%2)",
                                    " set group velk id failed !res.has_result()", " set group velk id failed."};

// Reads a public-id answer; emits through report(code, text) when there is
// something to tell. Both answers carry their result head as field 1.
template <typename IqClass, typename Report>
void readPublicIdAnswer(XmppResult result, KXmppStanza *stanza, const PublicIdLines &lines, Report report)
{
    const auto *iq = dynamic_cast<IqClass *>(stanza);
    if (!iq) {
        LOG_WARNING(QString::fromUtf8(lines.wrongClass));
        return;
    }
    if (result == XmppResultError) {
        LOG_ERROR(QString::fromUtf8(lines.iqError).arg(iq->id()).arg(int(result)));
        // The code 0 is the success form: an error answer whose words give
        // it is still a refusal.
        if (!iq->errorDescription().isEmpty())
            report(iq->errorReturnCode() != 0 ? iq->errorReturnCode() : -1, iq->errorDescription());
        else
            // The asking screen must not wait for ever: the failure form
            // without the server's words.
            report(-1, QString());
        return;
    }
    if (result != XmppResultSuccess) {
        LOG_ERROR(QString::fromUtf8(lines.timeout).arg(iq->id()).arg(int(result)));
        report(-2, QString());
        return;
    }
    const auto read = readMessage<UserPublicSetResponse>(iq->resultText().toLatin1());
    if (!read.isWhole() || !read.message.has_result()) {
        LOG_ERROR(QString::fromUtf8(lines.noResult));
        report(-1, QString());
        return;
    }
    if (read.message.result().return_code() != 0) {
        LOG_ERROR(QString::fromUtf8(lines.returnCode));
        report(int(read.message.result().return_code()),
               QString::fromStdString(read.message.result().description()));
        return;
    }
    report(0, QString());
}

}  // namespace

bool XmppManager::sendGroupProperty(const QByteArray &request)
{
    return !sendRequest(addressed(new GroupPropertySetMessage, request), propertyTimeoutSeconds, propertyRetries,
                        nullptr)
                .isEmpty();
}

bool XmppManager::setGroupOnlyAudio(const QString &group, bool on)
{
    return sendGroupProperty(buildMucRoomSetPropertiesRequest(group, GroupSwitch::AudioOnly, on));
}

bool XmppManager::setGroupOnlyOwnerVoice(const QString &group, bool on)
{
    return sendGroupProperty(buildMucRoomSetPropertiesRequest(group, GroupSwitch::OwnerOnlySpeaking, on));
}

bool XmppManager::setGroupMemberSendTopMessage(const QString &group, bool on)
{
    return sendGroupProperty(buildMucRoomSetPropertiesRequest(group, GroupSwitch::MembersMayPin, on));
}

bool XmppManager::setGroupAutoRequestAgree(const QString &group, bool on)
{
    return sendGroupProperty(buildMucRoomSetPropertiesRequest(group, GroupSwitch::AutoApproveJoin, on));
}

bool XmppManager::setGroupMemberHide(const QString &group, bool on)
{
    return sendGroupProperty(buildMucRoomSetPropertiesRequest(group, GroupSwitch::HiddenMembers, on));
}

bool XmppManager::setGroupSubject(const QString &group, const QString &subject)
{
    if (!ensureConnected("group subject not set: the connection is down"))
        return false;
    return sendGroupProperty(buildMucRoomSetPropertiesRequest(group, GroupTextProperty::Subject, subject));
}

QString XmppManager::setGroupManagers(const QString &group, const QStringList &managers)
{
    return sendRequest(addressed(new GroupPropertySetMessage, buildMucRoomManagersRequest(group, managers)),
                       propertyTimeoutSeconds, propertyRetries, nullptr);
}

bool XmppManager::setScreenshotPunish(const QString &peer, bool on)
{
    if (!App::isUserIdString(peer))
        return sendGroupProperty(buildMucRoomSetPropertiesRequest(peer, GroupSwitch::ScreenshotPunish, on));
    if (peer != currentUsername())
        return false;
    return !sendRequest(addressed(new SetUserPublic, buildUserPublicSetRequest(OwnSwitch::ScreenshotPunish, on)),
                        propertyTimeoutSeconds, ownInfoRetries, nullptr)
                .isEmpty();
}

QString XmppManager::editGroupPhoto(const QString &group, const QString &avatarUrl,
                                    const QSharedPointer<XmppAbstractResultHandler> &handler)
{
    return sendRequest(new GroupEditPhotoIq(group, avatarUrl), propertyTimeoutSeconds, propertyRetries, handler);
}

bool XmppManager::setGroupRemoteDestroy(const QString &group, bool on)
{
    return !sendRequest(new GroupRemoteDestroyIq(group, on), propertyTimeoutSeconds, propertyRetries,
                        &XmppManager::onRemoteDestroySwitchChanged)
                .isEmpty();
}

bool XmppManager::setGroupPublicSwitch(const QString &group, bool on)
{
    return !sendRequest(new GroupPublicSwitchIq(group, on), propertyTimeoutSeconds, propertyRetries,
                        &XmppManager::onGroupPublicSwitchChanged)
                .isEmpty();
}

bool XmppManager::setGroupVelkIdSearchable(const QString &group, bool on)
{
    return !sendRequest(new GroupVelkIdSearchableIq(group, on), propertyTimeoutSeconds, propertyRetries,
                        &XmppManager::onGroupVelkIdSearchableChanged)
                .isEmpty();
}

void XmppManager::onRemoteDestroySwitchChanged(Xmpp::XmppResult result, KXmppStanza *iq)
{
    const auto *request = dynamic_cast<GroupSwitchIq *>(iq);
    if (result != XmppResultSuccess || !request) {
        LOG_WARNING(QStringLiteral("set remote destroy switch failed(%1)").arg(int(result)));
        return;
    }
    emit peersRemoteDestorySwitchChanged(request->on());
}

void XmppManager::onGroupPublicSwitchChanged(Xmpp::XmppResult result, KXmppStanza *iq)
{
    const auto *request = dynamic_cast<GroupSwitchIq *>(iq);
    if (result != XmppResultSuccess || !request) {
        LOG_WARNING(QStringLiteral("set group public Switch %1 failed(%2)").arg(iq ? iq->id() : QString()).arg(int(result)));
        return;
    }
    emit peersGroupPublicSwitchChanged(request->on());
}

void XmppManager::onGroupVelkIdSearchableChanged(Xmpp::XmppResult result, KXmppStanza *iq)
{
    const auto *request = dynamic_cast<GroupSwitchIq *>(iq);
    if (result != XmppResultSuccess || !request) {
        LOG_WARNING(
            QStringLiteral("set group velkid searchable %1 failed(%2)").arg(iq ? iq->id() : QString()).arg(int(result)));
        return;
    }
    emit peersGroupVelkIdSearchableChanged(request->on());
}

bool XmppManager::setVelkId(const QString &peer, const QString &velkId)
{
    if (!ensureConnected("public id not set: the connection is down"))
        return false;
    if (App::isUserIdString(peer)) {
        if (peer != currentUsername())
            return false;
        return !sendRequest(addressed(new VelkIDSetMessage, buildUserPublicSetRequest(OwnTextField::PublicId, velkId)),
                            propertyTimeoutSeconds, propertyRetries, &XmppManager::onSetVelkID)
                    .isEmpty();
    }
    return !sendRequest(addressed(new GroupVelkIDSetMessage,
                                  buildMucRoomSetPropertiesRequest(peer, GroupTextProperty::PublicId, velkId)),
                        propertyTimeoutSeconds, propertyRetries, &XmppManager::onSetGroupVelkID)
                .isEmpty();
}

void XmppManager::onSetVelkID(Xmpp::XmppResult result, KXmppStanza *iq)
{
    readPublicIdAnswer<VelkIDSetMessage>(result, iq, ownIdLines,
                                         [this](int code, const QString &text) { emit setVelkIDResult(code, text); });
}

void XmppManager::onSetGroupVelkID(Xmpp::XmppResult result, KXmppStanza *iq)
{
    readPublicIdAnswer<GroupVelkIDSetMessage>(
        result, iq, groupIdLines, [this](int code, const QString &text) { emit setGroupVelkIDResult(code, text); });
}

}  // namespace Xmpp
