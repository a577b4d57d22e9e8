// Pictures of the attention list with every row kind over the chat
// background and the group watermark, at 100 % and 200 %, written into the
// build folder to be looked at.
#include "history_fixture.h"

#include "app/chat_background.h"
#include "history/history_text_options.h"
#include "painting/scaled.h"
#include "historyUI/attention_delegate.h"
#include "historyUI/attention_model.h"
#include "historyUI/attention_node_factory.h"
#include "historyUI/attention_tree_view.h"
#include "style_test_support.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>

namespace {

using Xmpp::Message;

class AttentionScreensTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        App::initBackground(App::kDefaultBackgroundId, QImage(), true);
        Xmpp::User self{QStringLiteral("u1001")};
        self.setNickname(QStringLiteral("Ada Lovelace"));
        self.setDuty(QStringLiteral("Engineering"));
        Xmpp::XmppPeerStorage::instance()->addUser(self, false);
        XmppServerInfo::ensureCreated();
        XmppServerInfo::instance()->globalParams.support_group_watermark = true;
    }
    void TearDown() override {
        XmppServerInfo::instance()->globalParams.support_group_watermark = false;
        startStylesAt(k100);
        initHistoryTextOptions();
        HistoryTest::TearDown();
    }

    Message* message(const QString& id, int hour, Message::MessageDir dir, Message::ChatMessageType type,
                     const QString& content) {
        Message* m = stored(id, QStringLiteral("u2_1"), at(5, hour), dir,
                            dir == Message::Send ? QStringLiteral("u1001") : QStringLiteral("u2"));
        m->setState(Message::Success);
        m->setType(type);
        m->setContent(content);
        m->setAttention(true);
        return m;
    }

    // Every kind of row in one list, pictured at the scale.
    QImage picture(int scale) {
        startStylesAt(scale);
        initHistoryTextOptions();
        QList<Message*> messages;
        messages << message(QStringLiteral("tip"), 8, Message::Recv, Message::Tips,
                            QStringLiteral("{\"type\":10,\"source\":\"u2\"}"));
        messages << message(QStringLiteral("in"), 9, Message::Recv, Message::Text,
                            QStringLiteral("Please read the release notes before Friday: https://example.com/notes"));
        Message* out = message(QStringLiteral("out"), 10, Message::Send, Message::Text, QStringLiteral("Done, thanks!"));
        out->setReadState(Message::groupSomeoneRead);
        Xmpp::Attachment quote;
        quote.rMsgUid = QStringLiteral("in");
        out->setAttachment(quote);
        out->setReplyInfo(true);
        messages << out;
        HistoryModel model;
        HistoryDelegate delegate;
        HistoryTreeView view;
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        const int width = App::scaled(600);
        view.resize(width, App::scaled(560));
        model.setWidth(width);
        for (Message* m : messages) {
            model.addItem(createAttentionNode(m));
        }
        view.expandAll();
        view.show();
        QSignalSpy read(&delegate, &HistoryDelegate::itemRead);
        const QImage shot = view.grab().toImage();
        EXPECT_EQ(read.count(), 2);  // the two texts, not the tip
        EXPECT_FALSE(view.watermarkText().isEmpty());
        return shot;
    }
};

TEST_F(AttentionScreensTest, EveryRowKindOverTheWatermarkAt100And200) {
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    for (int scale : {k100, k200}) {
        const QImage shot = picture(scale);
        ASSERT_FALSE(shot.isNull());
        shot.save(folder + QStringLiteral("/attention_rows_%1.png").arg(scale == k100 ? 100 : 200));
    }
}

}  // namespace
