// The calls entry of the signed-in main widget: invitations refused or let
// through by their checks, read from the log and the window's layer, with
// doubles of the calls folder's boxes; calls started from a chat; and video
// invitations a second account sends from its own session on the local
// server.
#include <QTest>

#include "app/window_pages.h"
#include "boxes/call_boxes.h"
#include "boxes/confirm_box.h"
#include "boxes/contacts_box.h"
#include "devserver/org_rig.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "main_widget_fixture.h"
#include "storage/settingsvalues.h"
#include "support/log_capture.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "xmpp/model/group.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/model/voipmessages.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

Xmpp::XmppPeerStorage* store() {
    return Xmpp::XmppPeerStorage::instance();
}

// The calls folder's state and boxes: each box made records one line.
struct CallsDouble {
    bool boxOpen = false;
    bool conferenceRunning = false;
    QStringList made;

    void install() {
        Boxes::CallBoxes& calls = Boxes::callBoxes();
        calls.callBoxOpen = [this] { return boxOpen; };
        calls.engineConferenceRunning = [this] { return conferenceRunning; };
        calls.sipOwnAddress = [] { return QStringLiteral("sip:u1001@127.0.0.1"); };
        calls.createIncomingCallBox = [this](const Boxes::CallBoxes::Call& call) -> LayeredWidget* {
            made << QStringLiteral("incoming %1 from %2%3").arg(call.callId, call.caller,
                                                             call.conference ? " conference" : "");
            return new InformBox(QStringLiteral("incoming call"));
        };
        calls.createOutgoingCallBox = [this](const Boxes::CallBoxes::Call& call) -> LayeredWidget* {
            QStringList names;
            for (const QJsonValue& callee : QJsonDocument::fromJson(call.calleesJson.toUtf8()).array()) {
                names << callee[QStringLiteral("name")].toString() + "=" + callee[QStringLiteral("nick")].toString();
            }
            made << QStringLiteral("outgoing %1 by %2 to %3").arg(call.viaEngine ? "engine" : "sip", call.caller,
                                                                names.join(','));
            return new InformBox(QStringLiteral("outgoing call"));
        };
    }
};

}  // namespace

class CallsTest : public MainWidgetTest {
protected:
    void SetUp() override {
        MainWidgetTest::SetUp();
        ASSERT_TRUE(waitUntil([] { return store()->user(QStringLiteral("u2001")) && store()->group(QStringLiteral("u1001_1")) &&
                                          store()->isContact(QStringLiteral("u1002")); },
                              15000));
        // A colleague known to the store who is neither a contact nor in a
        // group of the account.
        Xmpp::User stranger(QStringLiteral("u2002"));
        stranger.setNickname(QStringLiteral("Elif Demir"));
        store()->addUser(stranger, false);
        // A group of the stranger's that the store holds though the account
        // is not in it (one it left, or found in a search).
        Xmpp::Group elsewhere(QStringLiteral("u2002_7"));
        elsewhere.setOwner(QStringLiteral("u2002"));
        elsewhere.setMembers({QStringLiteral("u2002"), QStringLiteral("u2001")});
        store()->addGroup(elsewhere, false);
        calls = CallsDouble();
        calls.install();
        offer(true, false);
        Local::settings().securityMode = true;
    }
    void TearDown() override {
        Boxes::callBoxes() = Boxes::CallBoxes();
        offer(false, false);
        Local::settings().securityMode = false;
        MainWidgetTest::TearDown();
    }
    static void offer(bool sip, bool engine) {
        XmppServerInfo::ensureCreated();
        XmppServerInfo::instance()->conferenceByOpenMcu = sip;
        XmppServerInfo::instance()->conferenceByThree = engine;
    }
    static void dropLayer() {
        window()->hideLayer(true);
        settle(400);
    }

public:
    // Read and set by the case table's steps.
    CallsDouble calls;
};

TEST_F(CallsTest, TheCallerAddressIsReducedToAUserId) {
    for (const auto& [address, id] : std::vector<std::pair<const char*, const char*>>{
             {"u1002", "u1002"}, {"sip:123@x", "u123"}, {"u1002@tarnovelix.test/pc", "u1002"},
             {"1002", "u1002"}, {"tel:a:77@x:5060", "u77"}, {"", "u"},
             {"\"Ann Weber\" <sip:1001@127.0.0.1:5060>", "u1001"}}) {
        EXPECT_EQ(Xmpp::VoipCtrlMessage::callerUserId(QString::fromLatin1(address)), QString::fromLatin1(id)) << address;
    }
}

TEST_F(CallsTest, AnInvitationCountsOnlyOnceEveryCheckPasses) {
    struct Case {
        const char* name;
        const char* peer;
        const char* caller;
        bool video;
        bool conference;
        std::function<void(CallsTest&)> arrange;
        // The log line of the refusal; empty for a silent one. Null: it
        // passes and the box shows.
        const char* refusal;
    };
    const auto none = [](CallsTest&) {};
    const std::vector<Case> cases = {
        {"audio only", "u1001", "u1002", false, false, none, "recv incoming audio call but not support yet"},
        {"out of security mode", "u1001", "u1002", true, false,
         [](CallsTest&) { Local::settings().securityMode = false; }, "recv incoming audio call but not in security mode"},
        {"nothing offered", "u1001", "u1002", true, false, [](CallsTest&) { offer(false, false); },
         "recv incoming voip call, but I'm not support this video"},
        {"a call box open", "u1001", "u1002", true, false, [](CallsTest& t) { t.calls.boxOpen = true; }, ""},
        {"a conference running", "u1001", "u1002", true, false,
         [](CallsTest& t) {
             offer(false, true);
             t.calls.conferenceRunning = true;
         },
         ""},
        {"unknown user", "u1001", "u9999", true, false, none, "recv incoming video call from unknown user u9999"},
        {"oneself", "u1001", "sip:1001@127.0.0.1", true, false, none, "recv incoming video call from self"},
        {"forged caller", "u1002", "u1003", true, false, none, "recv incoming video call from u1003 for u1002"},
        {"not a contact", "u1001", "u2002", true, false, none, "recv incoming video call from u2002 for u1001"},
        {"not in the group", "u1001_1", "u2002", true, true, none, "recv incoming video call from u2002 for u1001_1"},
        {"a group the account is not in", "u2002_7", "u2002", true, true, none,
         "recv incoming video call from u2002 for u2002_7"},
        {"a member of a group the account is not in", "u2002_7", "u2001", true, true, none,
         "recv incoming video call from u2001 for u2002_7"},
        {"a contact by the sip address", "u1001", "sip:1002@127.0.0.1", true, false, none, nullptr},
        {"the caller's own side", "u1003", "u1003", true, false, none, nullptr},
        {"a group member's conference", "u1001_1", "u2001", true, true, none, nullptr},
        {"by the conference engine", "u1001", "u1002", true, false, [](CallsTest&) { offer(false, true); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        calls.made.clear();
        LogCapture log;
        const QString callId = QStringLiteral("u1002_%1").arg(&c - cases.data());
        mainWidget()->onIncomingVoipCall(QString::fromLatin1(c.peer), callId, QStringLiteral("subject"),
                                         QString::fromLatin1(c.caller), {}, c.video, c.conference);
        settle(50);
        if (c.refusal) {
            EXPECT_TRUE(calls.made.isEmpty());
            EXPECT_FALSE(shownBox());
            if (*c.refusal) {
                EXPECT_TRUE(log.contains(QString::fromLatin1(c.refusal))) << log.text().toStdString();
            } else {
                EXPECT_FALSE(log.contains(QStringLiteral("recv incoming"))) << log.text().toStdString();
            }
        } else {
            EXPECT_EQ(calls.made, QStringList{QStringLiteral("incoming %1 from %2%3")
                                                  .arg(callId, QString::fromLatin1(c.caller),
                                                       c.conference ? " conference" : "")});
            BackgroundWidget* layer = window()->layer();
            ASSERT_TRUE(layer && shownBox());
            EXPECT_TRUE(layer->modal());
            EXPECT_FALSE(layer->drawsShadow());
            dropLayer();
        }
        // Back to the fixture's state.
        calls.boxOpen = calls.conferenceRunning = false;
        offer(true, false);
        Local::settings().securityMode = true;
    }

    // A held conference box counts as a conference running.
    calls.made.clear();
    QPointer<AbstractBox> conference = new InformBox(QStringLiteral("in a conference"));
    mainWidget()->setVideoConference(conference);
    mainWidget()->onIncomingVoipCall(QStringLiteral("u1001"), QStringLiteral("c"), QString(), QStringLiteral("u1002"),
                                     {}, true, false);
    EXPECT_TRUE(calls.made.isEmpty());
    EXPECT_TRUE(mainWidget()->destoryVideoConference(conference));
    delete conference;

    // Without the calls folder's box, one that passes is logged only.
    Boxes::callBoxes().createIncomingCallBox = nullptr;
    LogCapture log;
    mainWidget()->onIncomingVoipCall(QStringLiteral("u1001"), QStringLiteral("c"), QString(), QStringLiteral("u1002"),
                                     {}, true, false);
    settle(50);
    EXPECT_FALSE(shownBox());
    EXPECT_TRUE(log.contains(QStringLiteral("recv incoming video call from u1002, but nothing shows calls")));
}

TEST_F(CallsTest, ACallStartedFromAChat) {
    MainWidget* main = mainWidget();
    // A contact: the account first, then the peer, each with its label and
    // nickname; through SIP from the agent's address, or the engine.
    main->startCallWith(QStringLiteral("u1002"));
    ASSERT_EQ(calls.made.size(), 1);
    EXPECT_TRUE(calls.made.first().startsWith("outgoing sip by sip:u1001@127.0.0.1 to u1001="));
    EXPECT_TRUE(calls.made.first().contains(",u1002=")) << calls.made.first().toStdString();
    EXPECT_TRUE(calls.made.first().endsWith("Bruno Keller"));
    ASSERT_TRUE(window()->layer());
    EXPECT_FALSE(window()->layer()->drawsShadow());
    dropLayer();
    offer(false, true);
    main->startCallWith(QStringLiteral("u1003"));
    ASSERT_EQ(calls.made.size(), 2);
    EXPECT_TRUE(calls.made.last().startsWith("outgoing engine by u1001 to u1001=")) << calls.made.last().toStdString();
    ASSERT_TRUE(window()->layer());
    EXPECT_TRUE(window()->layer()->modal());
    dropLayer();
    offer(true, false);

    // Nobody, oneself, customer service, a stranger: nothing.
    calls.made.clear();
    for (const QString& peer : {QString(), QStringLiteral("u1001"), Xmpp::Session::customerServiceName(), QStringLiteral("u2002"),
                                QStringLiteral("u9999")}) {
        main->startCallWith(peer);
        settle(20);
        EXPECT_TRUE(calls.made.isEmpty()) << peer.toStdString();
        EXPECT_FALSE(shownBox()) << peer.toStdString();
    }

    // A group: the member chooser for it.
    main->startCallWith(QStringLiteral("u1001_1"));
    auto* chooser = qobject_cast<ContactsBox*>(shownBox());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->mode(), ContactsBox::CallMembers);
    dropLayer();

    // Outside the security mode the refusal only, for a chat and for the
    // member chooser's call.
    Local::settings().securityMode = false;
    main->startCallWith(QStringLiteral("u1002"));
    EXPECT_EQ(shownBoxText(), langText(lng_voip_not_support_out_of_security));
    dropLayer();
    main->startCall(QStringLiteral("u1001_1"), QString(), {"u1001", "u1003"}, false, QString());
    EXPECT_EQ(shownBoxText(), langText(lng_voip_not_support_out_of_security));
    EXPECT_TRUE(calls.made.isEmpty());
    dropLayer();
    Local::settings().securityMode = true;

    // A held conference box is shown again instead of a new call.
    QPointer<AbstractBox> conference = new InformBox(QStringLiteral("in a conference"));
    main->setVideoConference(conference);
    main->startCallWith(QStringLiteral("u1002"));
    EXPECT_EQ(shownBox(), conference.data());
    EXPECT_TRUE(calls.made.isEmpty());
    EXPECT_TRUE(main->destoryVideoConference(conference));
    dropLayer();

    // In the security mode without the calls folder nothing shows.
    Boxes::callBoxes().createOutgoingCallBox = nullptr;
    main->startCallWith(QStringLiteral("u1002"));
    settle(50);
    EXPECT_FALSE(shownBox());
}

// The lock screen refuses every box and deletes the one refused: the held
// conference box, asked for (by the title bar) while the window is locked,
// stays held (in the layer it was in or out of it) and comes back once the
// window is unlocked.
TEST_F(CallsTest, AHeldConferenceOutlivesTheLockScreen) {
    MainWidget* main = mainWidget();
    QPointer<AbstractBox> conference = new InformBox(QStringLiteral("in a conference"));
    main->setVideoConference(conference);
    // Out of the layer first; unlocked, it comes back into it, and the
    // second round starts from there.
    for (const char* round : {"out of the layer", "in the layer"}) {
        SCOPED_TRACE(round);
        App::windowPages().createPasscode = [](QWidget* parent) { return new BlankMainPage(parent); };
        window()->lockWithPasscode();
        App::windowPages().createPasscode = nullptr;
        ASSERT_TRUE(window()->passcodePage());
        // What the title bar's information button does while it runs.
        main->showVideoConference();
        settle(100);
        ASSERT_TRUE(conference);
        EXPECT_EQ(main->videoConference(), conference.data());
        window()->unlockPasscode();
        main->showVideoConference();
        EXPECT_EQ(shownBox(), conference.data());
    }
    EXPECT_TRUE(main->destoryVideoConference(conference));
    dropLayer();
}

// u1002's own session on the local server invites u1001 as the messenger
// sends invitations: a video call reaches the call box, an audio-only one
// and one naming another caller than its sender do not.
TEST_F(CallsTest, InvitationsFromASecondAccountsSession) {
    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("pc"));
    ASSERT_TRUE(bruno.signedIn());
    const auto invite = [&](const QString& caller, bool video) {
        const QString callId = QStringLiteral("u1002_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        Xmpp::VoipCallMessage invitation(QStringLiteral("u1001"), callId, QString(), caller, {"u1001", "u1002"},
                                         video, false);
        invitation.setTo(QStringLiteral("u1001@") + server->domain());
        invitation.setMsgId(QUuid::createUuid().toString(QUuid::WithoutBraces));
        bruno.rig.client->sendPacket(invitation);
        return callId;
    };
    LogCapture log;
    const QString audio = invite(QStringLiteral("u1002"), false);
    const QString forged = invite(QStringLiteral("u1003"), true);
    const QString video = invite(QStringLiteral("u1002"), true);
    ASSERT_TRUE(waitUntil([this] { return !calls.made.isEmpty(); }, 20000)) << log.text().toStdString();
    settle(500);
    EXPECT_EQ(calls.made, QStringList{QStringLiteral("incoming %1 from u1002").arg(video)});
    EXPECT_TRUE(log.contains(QStringLiteral("recv incoming audio call but not support yet")));
    EXPECT_TRUE(log.contains(QStringLiteral("the caller is not the sender"))) << "refused by the session";
    (void)forged;
    EXPECT_TRUE(shownBox());
    (void)audio;
}
