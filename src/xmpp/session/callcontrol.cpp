// Call control as chat stanzas between the members' clients (invitations,
// kicks, output switches) and the conference invitation the server sends
// out. Receivers accept a call message only when its caller stands for its
// sender, so every message names the signed-in user (or, on the SIP path,
// its SIP account) as caller, and addressees must be names that stand in
// front of "@" unchanged.

#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/codec/e2ecodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/voipmessages.h"
#include "xmpp/session/sessionaddresses.h"

namespace Xmpp {

namespace {

constexpr int kInviteSeconds = 10;
constexpr int kInviteRetries = 6;

// The call views hand members as maps with at least a "name".
QStringList memberNames(const QVariantList &members)
{
    QStringList names;
    names.reserve(members.size());
    for (const QVariant &member : members)
        names.append(member.toMap().value(QStringLiteral("name")).toString());
    return names;
}

bool isAddressee(const char *method, const QString &name)
{
    if (isAddressablePeerName(name))
        return true;
    LOG_WARNING(QStringLiteral("%1 skips the addressee \"%2\": not a user id")
                    .arg(QLatin1String(method), name.left(40)));
    return false;
}

}  // namespace

bool XmppManager::isCallConnected(const char *method) const
{
    return ensureConnected((QByteArray(method) + " failed! xmpp disconnect").constData());
}

bool XmppManager::isCallerSignedIn(const char *method, const QString &caller) const
{
    if (!caller.isEmpty() && VoipCtrlMessage::callerUserId(caller) == currentUsername())
        return true;
    LOG_WARNING(QStringLiteral("%1 refused: the caller \"%2\" is not the signed-in user")
                    .arg(QLatin1String(method), caller.left(40)));
    return false;
}

bool XmppManager::voipCall(const QString &callId, const QString &caller, const QString &subject,
                           const QVariantList &callees, bool isVideo, bool isConference)
{
    return sendCallInvitations("voipCall", callId, caller, subject, callees, callees, isVideo, isConference,
                               "failed send video call command");
}

bool XmppManager::voipCallDuringVideo(const QString &callId, const QString &caller, const QString &subject,
                                      const QVariantList &callees, const QVariantList &recipients, bool isVideo,
                                      bool isConference)
{
    return sendCallInvitations("voipCallDuringVideo", callId, caller, subject, callees, recipients, isVideo,
                               isConference, "failed send video call command during video");
}

bool XmppManager::sendCallInvitations(const char *method, const QString &callId, const QString &caller,
                                      const QString &subject, const QVariantList &callees,
                                      const QVariantList &addressees, bool isVideo, bool isConference,
                                      const char *refusedLine)
{
    if (!isCallConnected(method) || !isCallerSignedIn(method, caller))
        return false;
    const QString self = currentUsername();
    const QStringList everyone = memberNames(callees);
    for (const QString &name : memberNames(addressees)) {
        if (name == self || !isAddressee(method, name))
            continue;
        auto *invitation = new VoipCallMessage(name, callId, subject, caller, everyone, isVideo, isConference);
        if (sendControl(invitation, ResultHandlerPtr(), QString::fromLatin1(refusedLine), true).isEmpty())
            return false;
    }
    return true;
}

bool XmppManager::sendCallControl(const char *method, const QString &peer, const QString &caller,
                                  const std::function<CtrlMessage *()> &build, const char *refusedLine)
{
    if (!isCallConnected(method) || !isCallerSignedIn(method, caller) || !isAddressee(method, peer))
        return false;
    return !sendControl(build(), ResultHandlerPtr(), QString::fromLatin1(refusedLine), true).isEmpty();
}

bool XmppManager::voipKick(const QString &callId, const QString &, const QString &peer, const QString &caller,
                           const QVariantList &callees)
{
    return sendCallControl(
        "voipKick", peer, caller, [&] { return new VoipKickMessage(peer, callId, caller, memberNames(callees)); },
        "failed kick voip member command");
}

bool XmppManager::voipAudioCtrl(const QString &callId, const QString &, const QString &peer, const QString &caller,
                                const QVariantList &callees, bool outputSwitch)
{
    return sendCallControl(
        "voipAudioCtrl", peer, caller,
        [&] { return new VoipAudioCtrlMessage(peer, callId, caller, memberNames(callees), outputSwitch); },
        "failed send audio ctrl command");
}

bool XmppManager::voipVideoCtrl(const QString &callId, const QString &, const QString &peer, const QString &caller,
                                const QVariantList &callees, bool outputSwitch)
{
    return sendCallControl(
        "voipVideoCtrl", peer, caller,
        [&] { return new VoipVideoCtrlMessage(peer, callId, caller, memberNames(callees), outputSwitch); },
        "failed send video ctrl command");
}

QString XmppManager::voipVideoInviteRequest(const QString &callId, const QString &subject,
                                            const QStringList &members, const QStringList &pushList)
{
    if (!isCallConnected("voipVideoInviteRequest"))
        return QString();
    // Nobody is notified of his own conference.
    QStringList notified = pushList;
    notified.removeAll(currentUsername());
    if (members.isEmpty() || notified.isEmpty()) {
        LOG_INFO(QStringLiteral("voipVideoInviteRequest: nobody to invite"));
        return QString();
    }
    auto *iq = new MucVideoInvite();
    iq->setRequestText(QString::fromLatin1(buildMcuInviteRequest(callId, subject, members, notified)));
    return sendRequest(iq, kInviteSeconds, kInviteRetries, nullptr);
}

}  // namespace Xmpp
