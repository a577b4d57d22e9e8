// Where calls start from the interface and where an invitation becomes a
// call box. The boxes, the SIP agent and the conference engine are the calls
// folder's (Boxes::callBoxes()); without them an invitation that passed its
// checks is logged and nothing shows.

#include "window/main_widget.h"

#include "app/security_mode.h"
#include "boxes/call_boxes.h"
#include "boxes/confirm_box.h"
#include "boxes/contacts_box.h"
#include "core/log_text.h"
#include "core/logs.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "window/kwindow.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/model/voipmessages.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

XmppServerInfo* serverInfo() {
    XmppServerInfo::ensureCreated();
    return XmppServerInfo::instance();
}

bool sipCallsOffered() {
    return serverInfo()->conferenceByOpenMcu;
}

bool conferenceEngineOffered() {
    return serverInfo()->conferenceByThree;
}

bool reports(const std::function<bool()>& question) {
    return question && question();
}

QString newCallId() {
    return Xmpp::XmppManager::currentUsername() + QLatin1Char('_') +
           QString::number(QDateTime::currentMSecsSinceEpoch());
}

// Whether the caller may ring here. The invitation names a group of the
// account, the caller's own side, or this account as its addressee (the
// session has matched the caller to the stanza's sender then); the caller is
// a contact or a member of the group it names or of one of the account's
// groups. Only the account's groups count: the store also holds groups it
// left or only found, with the members they had then.
bool callerBelongs(const QString& peer, const QString& userId, const QString& self) {
    Xmpp::XmppPeerStorage* store = Xmpp::XmppPeerStorage::instance();
    const QStringList groupIds = store->groupIds();
    const auto inGroup = [store, &userId](const QString& groupId) {
        const Xmpp::Group* group = store->group(groupId);
        return group && (group->hasMember(userId) || group->owner() == userId);
    };
    if (groupIds.contains(peer)) {
        return inGroup(peer);
    }
    if (peer != userId && peer != self) {
        return false;
    }
    return store->isContact(userId) || std::any_of(groupIds.cbegin(), groupIds.cend(), inGroup);
}

}  // namespace

void MainWidget::onIncomingVoipCall(const Xmpp::PeerName& peer, const QString& callId, const QString& subject,
                                    const QString& caller, const QVariantList& callees, bool isVideo,
                                    bool isConference) {
    if (!isVideo) {
        LOG_WARNING(QStringLiteral("recv incoming audio call but not support yet"));
        return;
    }
    if (!App::securityMode()) {
        LOG_WARNING(QStringLiteral("recv incoming audio call but not in security mode"));
        return;
    }
    const bool sip = sipCallsOffered();
    const bool engine = conferenceEngineOffered();
    if (!sip && !engine) {
        LOG_WARNING(QStringLiteral("recv incoming voip call, but I'm not support this video"));
        return;
    }
    const Boxes::CallBoxes& calls = Boxes::callBoxes();
    // Busy: one call at a time, the held conference box counting as one.
    if ((sip && reports(calls.callBoxOpen)) || (engine && reports(calls.engineConferenceRunning)) || conference_) {
        return;
    }
    const QString userId = Xmpp::VoipCtrlMessage::callerUserId(caller);
    const QString self = Xmpp::XmppManager::currentUsername();
    Xmpp::User* user = Xmpp::XmppPeerStorage::instance()->user(userId);
    if (!user) {
        LOG_WARNING(QStringLiteral("recv incoming video call from unknown user %1").arg(Logs::peerText(userId)));
        return;
    }
    if (userId == self) {
        LOG_WARNING(QStringLiteral("recv incoming video call from self"));
        return;
    }
    if (!callerBelongs(peer, userId, self)) {
        LOG_WARNING(QStringLiteral("recv incoming video call from %1 for %2, who may not call there")
                        .arg(Logs::peerText(userId), Logs::peerText(peer)));
        return;
    }
    auto* window = qobject_cast<KWindow*>(parentWidget());
    LayeredWidget* box = window && calls.createIncomingCallBox
                             ? calls.createIncomingCallBox({callId, subject, caller, callees, QString(), isVideo,
                                                            isConference, false, QString()})
                             : nullptr;
    if (!box) {
        LOG_WARNING(QStringLiteral("recv incoming video call from %1, but nothing shows calls")
                        .arg(Logs::peerText(userId)));
        return;
    }
    window->showLayer(box, false, true, true);
    window->showTrayTips(isConference ? lng_voip_video_conf_in_call_pop(lt_who_tag, user->nickname())
                                      : lng_voip_voice_conf_in_call_pop(lt_who_tag, user->nickname()));
    window->updateCounter();
}

void MainWidget::startCallWith(const QString& peerName) {
    if (conference_) {
        showVideoConference();
        return;
    }
    Xmpp::XmppPeerStorage* store = Xmpp::XmppPeerStorage::instance();
    Xmpp::Peer* peer = peerName.isEmpty() ? nullptr : store->peer(peerName);
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!peer || !window) {
        return;
    }
    if (!App::securityMode()) {
        window->showLayer(new InformBox(langText(lng_voip_not_support_out_of_security)));
        return;
    }
    const QString self = Xmpp::XmppManager::currentUsername();
    if (peer->isGroup()) {
        // Over a box already shown, as the one that comes back when it closes.
        window->replaceLayer(new ContactsBox(ContactsBox::CallMembers, peerName, newCallId()));
        return;
    }
    if (peer->isUser() && peerName != self && !peer->isCustomerService() && store->isContact(peerName)) {
        startCall(newCallId(), QString(), {self, peerName}, false, QString());
    }
}

void MainWidget::startCall(const QString& callId, const QString& subject, const QStringList& callees, bool video,
                           const QString& text) {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!window) {
        return;
    }
    QJsonArray known;
    Xmpp::XmppPeerStorage* store = Xmpp::XmppPeerStorage::instance();
    for (const QString& id : callees) {
        if (const Xmpp::User* user = store->user(id)) {
            known.append(QJsonObject{{QStringLiteral("name"), id}, {QStringLiteral("nick"), user->labelWithNickname()}});
        }
    }
    if (!App::securityMode()) {
        window->showLayer(new InformBox(langText(lng_voip_not_support_out_of_security)));
        return;
    }
    const bool engine = conferenceEngineOffered();
    if (!engine && !sipCallsOffered()) {
        return;
    }
    const Boxes::CallBoxes& calls = Boxes::callBoxes();
    Boxes::CallBoxes::Call call{callId, subject, QString(), {}, QString::fromUtf8(QJsonDocument(known).toJson(QJsonDocument::Compact)), video,
                                false, engine, text};
    call.caller = engine ? Xmpp::XmppManager::currentUsername() : (calls.sipOwnAddress ? calls.sipOwnAddress() : QString());
    LayeredWidget* box = calls.createOutgoingCallBox ? calls.createOutgoingCallBox(call) : nullptr;
    if (!box) {
        LOG_WARNING(QStringLiteral("a call was started, but nothing places calls"));
        return;
    }
    if (engine) {
        window->showLayer(box, false, true);
    } else {
        window->showLayer(box, false, true, true);
    }
}
