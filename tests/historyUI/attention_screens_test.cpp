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

// Builds twelve messages, one or two of every row kind, in the chat u2_1, turns them into rows
// through the factory and grabs the view that lists them, once per scale. SetUp supplies what the
// rows and the watermark are painted from, and TearDown takes back the watermark switch and the
// scale, which would otherwise outlive the test. Inside picture() the styles and text options for
// the scale come first, then the messages, then the rows made from them. The two checks in
// picture() therefore run at both scales, while the saved images are compared with nothing.
class AttentionScreensTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        App::initBackground(App::kDefaultBackgroundId, QImage(), true);
        // This is the id message() uses as the sender of outgoing messages, so those rows have a
        // stored peer with a name behind them.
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

    // The sender follows from the direction: u1001 for Send, u2 for Recv. The callers pass the
    // hours 8 to 19 in turn, so the times alone put the rows into the order in which they are
    // made.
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
        // Styles first, then the text options: the two calls go together at every change of scale,
        // and both must be done before a row is laid out.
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
        // The reply quotes the message stored just above under the id "in", so the quoted message
        // exists by the time the row is made.
        quote.rMsgUid = QStringLiteral("in");
        out->setAttachment(quote);
        out->setReplyInfo(true);
        messages << out;
        // Media rows have no text; what they show comes from the attachment. One set of fields
        // serves all four kinds, such as the size for the picture and the length for the voice
        // message, and the key is made from the id ("image-key") so that no two rows share one.
        const auto file = [&](const QString& id, int hour, Message::ChatMessageType type, Message::MessageDir dir) {
            Message* m = message(id, hour, dir, type, QString());
            Xmpp::Attachment attachment;
            attachment.key = id + QStringLiteral("-key");
            attachment.width = 320;
            attachment.height = 180;
            attachment.size = 2400000;
            attachment.audioLength = 12;
            attachment.srcUri = QStringLiteral("quarterly report.pdf");
            m->setAttachment(attachment);
            return m;
        };
        messages << file(QStringLiteral("image"), 11, Message::Image, Message::Recv);
        messages << file(QStringLiteral("video"), 12, Message::Video, Message::Recv);
        messages << file(QStringLiteral("voice"), 13, Message::Audio, Message::Send);
        messages << file(QStringLiteral("file"), 14, Message::File, Message::Recv);
        messages << message(QStringLiteral("card"), 15, Message::Recv, Message::Card,
                            QStringLiteral("{\"name\":\"u3\",\"velkid\":\"v-3003\",\"nickname\":\"Bruno\"}"));
        messages << message(QStringLiteral("share"), 16, Message::Recv, Message::Share,
                            QStringLiteral("{\"vk_share_web_url\":\"https://example.com/a\",\"vk_share_app_name\":"
                                           "\"Docs\",\"vk_share_web_title\":\"Release plan for the spring\","
                                           "\"vk_share_web_des\":\"What ships when, and who owns it\"}"));
        messages << message(QStringLiteral("article"), 17, Message::Recv, Message::ChannelArticle,
                            QStringLiteral("[{\"article_id\":\"a1\",\"title\":\"Quarterly numbers are in\","
                                           "\"digest\":\"Revenue grew in every region this quarter.\"}]"));
        messages << message(QStringLiteral("vote"), 18, Message::Send, Message::GroupVote,
                            QStringLiteral("{\"vote_id\":4,\"vote_subject\":\"Team lunch on Friday?\","
                                           "\"vote_option1\":\"Yes\",\"vote_option2\":\"No\"}"));
        messages << message(QStringLiteral("review"), 19, Message::Recv, Message::GroupReview,
                            QStringLiteral("{\"review_id\":5,\"review_subject\":\"Review the new office plan\"}"));
        // The view is declared last and so destroyed first, while the model and delegate it points
        // to still exist; setModel and setItemDelegate take no ownership.
        HistoryModel model;
        HistoryDelegate delegate;
        HistoryTreeView view;
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        const int width = App::scaled(600);
        // The height has to hold all twelve rows: a row outside the viewport is not painted, and
        // the reads counted below come from painting.
        view.resize(width, App::scaled(2300));
        model.setWidth(width);
        for (Message* m : messages) {
            model.addItem(createAttentionNode(m));
        }
        // Message rows sit below day rows, so a collapsed day would hide them. This acts on the
        // days already present and has to follow the adding.
        view.expandAll();
        view.show();
        // Connected before grab(), which paints at once and makes the delegate report the rows; a
        // spy made afterwards would miss them.
        QSignalSpy read(&delegate, &HistoryDelegate::itemRead);
        const QImage shot = view.grab().toImage();
        // The texts, the picture, the card, share, article, vote and review;
        // not the tip, the video, the voice message or the file.
        EXPECT_EQ(read.count(), 8);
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
        // The name carries the percentage written out, not the value of the scale constant:
        // attention_rows_100.png and attention_rows_200.png.
        shot.save(folder + QStringLiteral("/attention_rows_%1.png").arg(scale == k100 ? 100 : 200));
    }
}

}  // namespace
