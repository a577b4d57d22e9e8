// The attention panel over a group chat of the messenger signed in as u1001
// to the local organisation server, with the main widget the window makes:
// the main widget's news of a voice message's playing reaches the row.
#include "historyUI/attention_message_node.h"
#include "historyUI/attention_model.h"
#include "historyUI/attention_widget.h"
#include "chat_page_fixture.h"
#include "kxmpp/stream/client_rig.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QPointer>

namespace {

const QString kGroupId = QStringLiteral("u1001_7");

}  // namespace

class AttentionOnTheMainWidget : public ChatPageTest {
protected:
    AttentionOnTheMainWidget() : ChatPageTest(true) {}
};

TEST_F(AttentionOnTheMainWidget, TheVoiceStatusOfTheMainWidgetRefreshesTheShownRow) {
    Xmpp::Group group(kGroupId);
    group.setOwner(QStringLiteral("u1001"));
    group.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002")});
    Xmpp::XmppPeerStorage::instance()->addGroup(group, false);
    Xmpp::Message* voice = storeMessage(QStringLiteral("v1"), kGroupId, QStringLiteral("u1001"), true);
    voice->setState(Xmpp::Message::Success);
    voice->setSeqNo(5);
    voice->setAttention(true);
    Xmpp::XmppMessageStorage::instance()->setAttention(QStringLiteral("v1"));
    mainWidget()->showPeerHistory(kGroupId, QString());
    ASSERT_TRUE(waitUntil([] { return page()->history() != nullptr; }));
    page()->setAttentionPanelShown(true);
    QPointer<AttentionWidget> panel = page()->findChild<AttentionWidget*>();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->model()->hasItem(QStringLiteral("v1")); }));
    auto* row = qobject_cast<HistoryItemMessageBase*>(panel->model()->itemById(QStringLiteral("v1")));
    ASSERT_TRUE(row);
    ASSERT_EQ(row->statusKind(), HistoryItemMessageBase::GroupSent);

    // What the row shows is read again when the main widget reports on it,
    // here a change of state that came without a receipt of its own.
    voice->setReadState(Xmpp::Message::groupSomeoneRead);
    emit mainWidget()->updateMsgAudioPlayStatus(QStringLiteral("u1001_8"), QStringLiteral("v1"));
    EXPECT_EQ(row->statusKind(), HistoryItemMessageBase::GroupSent);
    emit mainWidget()->updateMsgAudioPlayStatus(kGroupId, QStringLiteral("v1"));
    EXPECT_EQ(row->statusKind(), HistoryItemMessageBase::GroupSomeoneRead);
    mainWidget()->showPeerHistory(QString(), QString());
}
