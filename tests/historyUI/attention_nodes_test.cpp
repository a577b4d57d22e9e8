// The attention panel's rows: day headers, tips, the factory and the text
// message row with its status, reply block, widths and context menu,
// offscreen on the real stores at 100 %.
#include "history_fixture.h"

#include "attention_rows.h"

#include "app/services.h"
#include "core/qt_printers.h"
#include "gui/popup_menu.h"
#include "historyUI/attention_node_factory.h"
#include "historyUI/attention_text_node.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/store/peerstore.h"

#include <QAction>
#include <QImage>
#include <QPainter>

#include <memory>

namespace {

using Xmpp::Message;

// Fixture for the rows of the attention panel. A test usually stores a message, changes its
// fields, wraps it in a row through textNode, then lays the row out or paints it before reading
// its rects.
class AttentionNodesTest : public HistoryTest {
protected:
    // The group chat's id. Messages with it go through the group rules for receipts, avatar and
    // menu, while "u2" alone is the single chat with that user.
    static constexpr const char* kGroup = "u2_1";

    // Stores a message whose sender follows its direction: u1001, the signed-in user, for Send and
    // u2 for Recv. The pointer is not the test's to delete. Changes that a row has to reflect are
    // made on it before textNode is called.
    Message* message(const QString& id, const QString& with, Message::MessageDir dir = Message::Recv) {
        Message* m = stored(id, with, at(5, 10), dir, dir == Message::Send ? QStringLiteral("u1001") : QStringLiteral("u2"));
        // Success is needed for receipts to count: in the status table a sent message with Error,
        // Inprogress or Hide gets kind 1, 2 or 0, whatever receipt it would otherwise show.
        m->setState(Message::Success);
        return m;
    }
    // The caller owns the returned row, and the message stays with its own owner, so the message
    // has to outlive the row.
    static std::unique_ptr<HistoryItemText> textNode(Message* m) { return attentionRow<HistoryItemText>(m); }
    // Looks the group up by id at every call, so a test that flips a switch on it changes the
    // object in the peer store and not a local copy.
    static Xmpp::Group* group() { return Xmpp::XmppPeerStorage::instance()->group(QString::fromLatin1(kGroup)); }
};

// The chat view's highlight of one message, started elapsed ms ago, as the
// main widget reports it; counts the stops asked of it.
struct HighlightingMainWidget : App::MainWidgetSeam {
    // The one message reported as highlighted. A row whose message has another id is told 0, which
    // stands for no highlight.
    QString id;
    qint64 elapsed = 0;
    // Grows by one per stopHighlight call, so a test can tell a single stop at the end of the fade
    // from a stop at every paint.
    int stops = 0;
    void securityModeChanged() override {}
    void repaintChatList() override {}
    void resetState() override {}
    void itemReplaced(App::MessageItem*, App::MessageItem*) override {}
    void itemRemoved(App::MessageItem*, bool) override {}
    // With id "lit" and elapsed 250, the row of "lit" gets 250 and the others get 0. Time is a
    // plain field here, so the fade can be checked at exact moments without waiting.
    qint64 highlightElapsed(const QString& messageId) override { return messageId == id ? elapsed : 0; }
    void stopHighlight() override { ++stops; }
};

// Covers both ends of createAttentionNode: the inputs that must give nullptr, which callers have
// to check for, and the fields a tip or text row takes over from its message.
TEST_F(AttentionNodesTest, TheFactoryMakesTextsAndTipsAndNothingForBurntOrUnknownKinds) {
    EXPECT_EQ(createAttentionNode(nullptr), nullptr);
    Message* burnt = message(QStringLiteral("burn"), QString::fromLatin1(kGroup));
    // The type is still text at this point, so the burn mark alone makes the factory refuse the
    // message.
    burnt->setBurnType(Message::BurnShould);
    EXPECT_EQ(createAttentionNode(burnt), nullptr);
    Message* unknown = message(QStringLiteral("unknown"), QString::fromLatin1(kGroup));
    unknown->setType(Message::Unknown);
    EXPECT_EQ(createAttentionNode(unknown), nullptr);

    Message* tip = message(QStringLiteral("tip"), QString::fromLatin1(kGroup));
    tip->setType(Message::Tips);
    // A timestamp that is only partly a number must not be read as 12: the whole string is
    // rejected and the sort time becomes 0.
    tip->setTimestamp(QStringLiteral("12x"));
    std::unique_ptr<HistoryItemBase> tipNode(createAttentionNode(tip));
    ASSERT_TRUE(tipNode);
    EXPECT_EQ(tipNode->type(), HistoryItemBase::Tip);
    EXPECT_EQ(tipNode->sortTime(), 0);  // not a number: first

    Message* text = message(QStringLiteral("t1"), QString::fromLatin1(kGroup));
    // Set before the row is built, because the row's own attention field is checked below.
    text->setAttention(true);
    std::unique_ptr<HistoryItemText> node = textNode(text);
    EXPECT_EQ(node->id(), QStringLiteral("t1"));
    EXPECT_EQ(node->text(), QStringLiteral("text t1"));
    EXPECT_EQ(node->sortTime(), at(5, 10).toMSecsSinceEpoch());
    EXPECT_EQ(node->chatId, QString::fromLatin1(kGroup));
    EXPECT_TRUE(node->attention);
    EXPECT_TRUE(node->forwardable);
    EXPECT_FALSE(node->outgoing);
}

// A tip's bubble has a floor of 190 px and leaves 20 px of the row free. A day header's height
// does not depend on the row's width.
TEST_F(AttentionNodesTest, ATipBubbleIsAtLeast190PxAndHeadersKeepTheirHeight) {
    HistoryItemTip tip(QStringLiteral("ok"), QStringLiteral("tip"), 0);
    // The floor wins over the row: two letters in a 150 px row still give a 190 px bubble, wider
    // than the row itself.
    tip.layoutHeight(150);
    EXPECT_EQ(tip.bubbleWidth(), 190);
    // Forty wide letters push the bubble past the floor. The exact width depends on the font, so
    // only the bounds are checked: above 190 and at most 980 in a 1000 px row.
    HistoryItemTip wide(QString(40, QLatin1Char('w')), QStringLiteral("tip2"), 0);
    wide.layoutHeight(1000);
    EXPECT_GT(wide.bubbleWidth(), 190);
    EXPECT_LE(wide.bubbleWidth(), 1000 - 20);
    HistoryItemTime day(at(5, 0).toMSecsSinceEpoch());
    const int height = day.layoutHeight(300);
    EXPECT_EQ(day.layoutHeight(900), height);
    EXPECT_FALSE(day.text().isEmpty());
}

// Runs a table through statusKindOf and statusTextOf on the bare message, then, for plain texts,
// checks that the painted row shows a matching pill, cursor and icon.
TEST_F(AttentionNodesTest, StatusKindsTextsAndWhichPillsAreClickable) {
    // One message set-up and the status expected of it. Kind and text are separate because kinds 1
    // and 2 are real states without any text, so they get no pill.
    struct Case {
        const char* with;
        Message::MessageDir dir;
        Message::MessageStatus state;
        Message::ReadStatus read;
        Message::MessageBurnType burn;
        Message::ChatMessageType type;
        int kind;
        int text;  // 0 for none
    };
    // Neighbouring cases differ in one field where possible. Read state peerRead gives kind 5 for
    // a text but 6 for a file, and groupUnread gives 7 but 8 once the message is marked to burn.
    const Case cases[] = {
        {"u2", Message::Recv, Message::Success, Message::peerRead, Message::BurnNever, Message::Text, 0, 0},
        {"u2", Message::Send, Message::Error, Message::Sent, Message::BurnNever, Message::Text, 1, 0},
        {"u2", Message::Send, Message::Inprogress, Message::Sent, Message::BurnNever, Message::Text, 2, 0},
        {"u2", Message::Send, Message::Hide, Message::Sent, Message::BurnNever, Message::Text, 0, 0},
        {"u2", Message::Send, Message::Success, Message::Sent, Message::BurnNever, Message::Text, 3,
         lng_receipts_single_sent},
        {"u2", Message::Send, Message::Success, Message::peerReceived, Message::BurnNever, Message::Text, 4,
         lng_receipts_single_received},
        {"u2", Message::Send, Message::Success, Message::peerRead, Message::BurnNever, Message::Text, 5,
         lng_receipts_single_read},
        {"u2", Message::Send, Message::Success, Message::peerRead, Message::BurnNever, Message::File, 6,
         lng_receipts_single_file_received},
        {"u2_1", Message::Send, Message::Success, Message::groupUnread, Message::BurnNever, Message::Text, 7,
         lng_receipts_group_sent},
        {"u2_1", Message::Send, Message::Success, Message::groupUnread, Message::BurnShould, Message::Text, 8,
         lng_receipts_group_not_burnt},
        {"u2_1", Message::Send, Message::Success, Message::groupSomeoneRead, Message::BurnNever, Message::Text, 9,
         lng_receipts_group_someone_read},
        {"u2_1", Message::Send, Message::Success, Message::groupSomeoneBurnt, Message::BurnNever, Message::Text, 10,
         lng_receipts_group_someone_burnt},
        {"u2_1", Message::Send, Message::Success, Message::groupAllRead, Message::BurnNever, Message::Text, 11,
         lng_receipts_group_all_read},
        // The user's own chat shows no status.
        {"u1001", Message::Send, Message::Success, Message::peerRead, Message::BurnNever, Message::Text, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter moves on here, so a failure message shows one more than the id: the first
        // case is stored as "s0" and reported as 1.
        Message* m = message(QStringLiteral("s%1").arg(n++), QString::fromLatin1(c.with), c.dir);
        m->setState(c.state);
        m->setReadState(c.read);
        m->setBurnType(c.burn);
        m->setType(c.type);
        EXPECT_EQ(statusKindOf(m), c.kind) << n;
        EXPECT_EQ(statusTextOf(m), c.text ? langText(c.text) : QString()) << n;
        // Only plain texts go on to the row checks: the factory returns nothing for a BurnShould
        // message, and textNode is meant for text rows, not files.
        if (c.type != Message::Text || c.burn == Message::BurnShould) {
            continue;
        }
        std::unique_ptr<HistoryItemText> node = textNode(m);
        paintRow(node.get(), 600);
        const QRect pill = node->statusPillRect();
        // The pill exists exactly when there is a status text. Received messages, errors, messages
        // in progress and the user's own chat have none.
        EXPECT_EQ(!pill.isEmpty(), c.text != 0) << n;
        if (pill.isEmpty()) {
            continue;
        }
        // The status stands to the left of a sent bubble. QRect::right() is the last column inside
        // the rect, so a pill that merely touches the bubble passes and one that overlaps it
        // fails.
        EXPECT_LT(pill.right(), node->bubbleRect().left());
        Qt::CursorShape shape = Qt::ArrowCursor;
        // The row claims the cursor over any pill, but only kinds 9 and 10, where some members
        // have read or burnt the message, turn it into a hand and show an icon.
        EXPECT_TRUE(node->cursorAt(pill.center(), shape)) << n;
        EXPECT_EQ(shape == Qt::PointingHandCursor, c.kind == 9 || c.kind == 10) << n;
        EXPECT_EQ(!node->statusIconRect().isEmpty(), c.kind == 9 || c.kind == 10) << n;
        EXPECT_TRUE(node->clickAt(pill.center()));  // handled, without a main widget nothing more
    }
    // A receipt moves the status on.
    Message* later = message(QStringLiteral("later"), QString::fromLatin1(kGroup), Message::Send);
    // The row is built while the message is unread and the receipt arrives afterwards, so
    // updateStatus has to bring an existing row from kind 7 to kind 11.
    later->setReadState(Message::groupUnread);
    std::unique_ptr<HistoryItemText> node = textNode(later);
    later->setReadState(Message::groupAllRead);
    updateStatus(later, node.get());
    EXPECT_EQ(node->statusKind(), 11);
    EXPECT_EQ(node->statusText(), langText(lng_receipts_group_all_read));
    // A null message must be tolerated; the call only has to return.
    updateStatus(nullptr, node.get());
}

// Checks how much of the row a bubble may use. The long text would fill any room offered, so the
// measured width is the room itself.
TEST_F(AttentionNodesTest, BubbleRoomAndOneWordWidths) {
    const QString longText = QStringLiteral("a long line of words ").repeated(20);
    const struct {
        const char* with;
        Message::MessageDir dir;
        // In a 400 px row, 86 px are set aside in all three cases, leaving 314. A received group
        // message gives up 70 more, leaving 244, and a sent message 55 more, leaving 259.
        int bubble;  // in a 400 px row
    } rooms[] = {
        {"u2", Message::Recv, 400 - 86},
        {"u2_1", Message::Recv, 400 - 86 - 70},
        {"u2", Message::Send, 400 - 86 - 55},
    };
    int n = 0;
    for (const auto& c : rooms) {
        Message* m = message(QStringLiteral("w%1").arg(n++), QString::fromLatin1(c.with), c.dir);
        m->setContent(longText);
        std::unique_ptr<HistoryItemText> node = textNode(m);
        node->layoutHeight(400);
        EXPECT_EQ(node->bubbleWidth(), c.bubble) << c.with << c.dir;
    }
    // A single short word does not simply follow the row. With 300 px of room the bubble takes all
    // 300, but with 800 px it falls back to 190.
    Message* word = message(QStringLiteral("word"), QStringLiteral("u2"));
    word->setContent(QStringLiteral("hello"));
    std::unique_ptr<HistoryItemText> node = textNode(word);
    node->layoutHeight(300 + 86);
    EXPECT_EQ(node->bubbleWidth(), 300);
    node->layoutHeight(800 + 86);
    EXPECT_EQ(node->bubbleWidth(), 190);
}

// Compares replies with a plain message of the same content, so any difference in bubble height
// comes from the reply block alone.
TEST_F(AttentionNodesTest, QuotedMessagesShowTheirKindAndAQuotedVoteGetsNoRoom) {
    const struct {
        Message::ChatMessageType type;
        // The language key of the text shown for the quoted kind, or 0 where no preview and
        // therefore no block is expected.
        int preview;
    } quotes[] = {
        {Message::Card, lng_msg_reply_content_card},
        {Message::Share, lng_msg_reply_content_share},
        {Message::Image, lng_msg_reply_content_img},
        {Message::GroupVote, 0},
    };
    Message* plain = message(QStringLiteral("plain"), QStringLiteral("u2"));
    std::unique_ptr<HistoryItemText> plainNode = textNode(plain);
    plainNode->layoutHeight(500);
    int n = 0;
    for (const auto& c : quotes) {
        Message* m = message(QStringLiteral("r%1").arg(n++), QStringLiteral("u2"));
        // Only the quote's type, sender and content are filled in. No id of an original is set,
        // unlike in the next test, and the content is an empty JSON object, so the preview has to
        // come from the type.
        Xmpp::Attachment attachment;
        attachment.rMsgType = c.type;
        attachment.rMsgSrc = QStringLiteral("u3@tarnovelix.test");
        attachment.rMsgContent = QStringLiteral("{}");
        m->setAttachment(attachment);
        m->setReplyInfo(true);
        m->setContent(plain->content());
        std::unique_ptr<HistoryItemText> node = textNode(m);
        node->layoutHeight(500);
        EXPECT_EQ(node->replyPreviewText(), c.preview ? langText(c.preview) : QString()) << n;
        if (!c.preview) {
            // Without a preview the block must take no space at all: the bubble is exactly as high
            // as the plain one, without the 6 px added under a separator.
            EXPECT_EQ(node->replyBlockHeight(), 0);
            EXPECT_EQ(node->replyBlockWidth(), 0);
            EXPECT_EQ(node->bubbleHeight(), plainNode->bubbleHeight());
            continue;
        }
        // The block and the 6 px under its separator both have room.
        EXPECT_EQ(node->bubbleHeight(), plainNode->bubbleHeight() + node->replyBlockHeight() + 6) << n;
        EXPECT_GT(node->replyBlockWidth(), 0);
        paintRow(node.get(), 500);
    }
}

// A quote carries its own copy of the original's text, which the sender could have made up. The
// stored original wins, and the copy is used only when the store has no message with that id.
TEST_F(AttentionNodesTest, AQuoteOfAStoredMessageShowsWhatTheStoreHolds) {
    Message* original = message(QStringLiteral("orig"), QString::fromLatin1(kGroup));
    original->setContent(QStringLiteral("what u2 really wrote"));
    Message* reply = message(QStringLiteral("reply"), QString::fromLatin1(kGroup));
    Xmpp::Attachment attachment;
    attachment.rMsgUid = QStringLiteral("orig");
    attachment.rMsgSrc = QStringLiteral("u3@tarnovelix.test");
    attachment.rMsgContent = QStringLiteral("words put in u3's mouth");
    reply->setAttachment(attachment);
    reply->setReplyInfo(true);
    EXPECT_EQ(textNode(reply)->replyPreviewText(), QStringLiteral("what u2 really wrote"));
    // A self-destroy message is never shown through a quote of it either.
    original->setBurnType(Message::BurnShould);
    // The same reply is wrapped in a new row, so the preview is worked out from the original as it
    // is now, with its burn mark.
    EXPECT_EQ(textNode(reply)->replyPreviewText(), langText(lng_in_dlg_burn_recv));
    // The changed attachment has to be set on the reply again before the next row is built. With
    // no stored "missing", the quote's own words appear.
    attachment.rMsgUid = QStringLiteral("missing");
    reply->setAttachment(attachment);
    EXPECT_EQ(textNode(reply)->replyPreviewText(), QStringLiteral("words put in u3's mouth"));
}

// The menu depends on the spot, on the message's direction, on the kind of chat and on the group's
// switches. The switches live on the shared group object, so their order matters: a later check
// relies on the state left by earlier ones.
TEST_F(AttentionNodesTest, TheContextMenuFollowsTheSpotTheChatAndTheUsersRights) {
    const QString mention = langText(lng_context_mention);
    const QString remote = langText(lng_context_remote_destroy_msg);
    const QString attention = langText(lng_context_add_to_attention);

    // A member's message in the group: the avatar gives only "Mention".
    std::unique_ptr<HistoryItemText> received = textNode(message(QStringLiteral("in"), QString::fromLatin1(kGroup)));
    paintRow(received.get(), 600);
    ASSERT_FALSE(received->avatarRect().isEmpty());
    EXPECT_EQ(menuOf(received.get(), received->avatarRect().center()), QStringList{mention});
    const QStringList bubbleMenu = menuOf(received.get(), received->bubbleRect().center());
    // The whole list is compared, so an added, missing or moved entry fails here. The later checks
    // ask only for single entries.
    EXPECT_EQ(bubbleMenu, QStringList({langText(lng_context_store_to_cloud), langText(lng_context_reply_msg),
                                       langText(lng_context_copy_text), langText(lng_context_forward_msg),
                                       langText(lng_context_delete_msg)}));
    // With the voice state on, the avatar loses its only entry, and the menu is empty instead of
    // showing "Mention". The switch is put back for the checks that follow.
    group()->setVoiceState(true);
    EXPECT_TRUE(menuOf(received.get(), received->avatarRect().center()).isEmpty());
    group()->setVoiceState(false);
    // The top right corner of the 600 px row lies outside both bubble and avatar, so there is
    // nothing to offer.
    EXPECT_TRUE(menuOf(received.get(), QPoint(599, 1)).isEmpty());

    // The signed-in user is a plain member: own messages may be marked
    // while the group is not muted; remote destroy only with the switch on.
    std::unique_ptr<HistoryItemText> own =
        textNode(message(QStringLiteral("out"), QString::fromLatin1(kGroup), Message::Send));
    paintRow(own.get(), 600);
    group()->setRemoteDestroy(false);
    QStringList entries = menuOf(own.get(), own->bubbleRect().center());
    EXPECT_FALSE(entries.contains(remote));
    EXPECT_TRUE(entries.contains(attention));
    EXPECT_FALSE(entries.contains(langText(lng_context_reply_msg)));
    // Two switches change together, but each drives its own entry: remote destroy appears, and
    // muting the group takes the attention entry away.
    group()->setRemoteDestroy(true);
    group()->setForbiddenState(true);
    entries = menuOf(own.get(), own->bubbleRect().center());
    EXPECT_TRUE(entries.contains(remote));
    EXPECT_FALSE(entries.contains(attention));
    // Unmuted first, so that the missing attention entry below is due to the user's role. Remote
    // destroy stays on, so its absence there is due to the message being a received one.
    group()->setForbiddenState(false);
    // Received messages are never destroyed remotely, and a plain member
    // does not mark them.
    entries = menuOf(received.get(), received->bubbleRect().center());
    EXPECT_FALSE(entries.contains(remote));
    EXPECT_FALSE(entries.contains(attention));
    // The owner marks them.
    group()->setOwner(QStringLiteral("u1001"));
    EXPECT_TRUE(menuOf(received.get(), received->bubbleRect().center()).contains(attention));
    // Ownership goes to u2, so the signed-in user does not keep the owner's rights.
    group()->setOwner(QStringLiteral("u2"));

    // In a single chat an own message may be destroyed remotely; never in a
    // channel's or a bot's chat.
    std::unique_ptr<HistoryItemText> single =
        textNode(message(QStringLiteral("single"), QStringLiteral("u2"), Message::Send));
    paintRow(single.get(), 600);
    EXPECT_TRUE(menuOf(single.get(), single->bubbleRect().center()).contains(remote));
    // The account's own chat is the cloud notebook: nothing to store there.
    std::unique_ptr<HistoryItemText> note =
        textNode(message(QStringLiteral("note"), QStringLiteral("u1001"), Message::Send));
    paintRow(note.get(), 600);
    EXPECT_FALSE(menuOf(note.get(), note->bubbleRect().center()).contains(langText(lng_context_store_to_cloud)));
    Xmpp::Channel channel(QStringLiteral("channel_news"));
    Xmpp::XmppPeerStorage::instance()->addChannel(channel, false);
    Xmpp::Bot bot(QStringLiteral("bot_helper"));
    Xmpp::XmppPeerStorage::instance()->addBot(bot, false);
    for (const char* chat : {"channel_news", "bot_helper"}) {
        // Not kept by the store: owned here.
        std::unique_ptr<Message> m(make(QString::fromLatin1(chat), QString::fromLatin1(chat),
                                        QStringLiteral("u1001"), at(5, 10).toMSecsSinceEpoch(), 0, Message::Send));
        // Same direction and state as the single chat message above, so a missing remote destroy
        // entry comes from the kind of chat.
        m->setState(Message::Success);
        // Declared after the message and so destroyed before it, which keeps the message alive for
        // the row's whole life.
        std::unique_ptr<HistoryItemText> node = textNode(m.get());
        paintRow(node.get(), 600);
        EXPECT_FALSE(menuOf(node.get(), node->bubbleRect().center()).contains(remote)) << chat;
    }
}

TEST_F(AttentionNodesTest, TheHighlightFadesOverTheRowAndAvatarButNotTheBubbleAndStopsWhenDone) {
    std::unique_ptr<HistoryItemText> node = textNode(message(QStringLiteral("lit"), QString::fromLatin1(kGroup)));
    constexpr int kWidth = 600;
    const int height = node->layoutHeight(kWidth);
    const QColor base(Qt::white);
    // Paints the row on a fresh white canvas, with the mouse at (-1, -1) so that no hover effect
    // gets in. The given main widget is the only thing that differs between two calls.
    auto paintWith = [&](App::MainWidgetSeam* main) {
        QImage canvas(kWidth, height, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(base);
        QPainter p(&canvas);
        node->paint(&p, NodePaintContext{QRect(0, 0, kWidth, height), QPoint(-1, -1), main});
        return canvas;
    };
    const QImage plain = paintWith(nullptr);
    ASSERT_FALSE(node->avatarRect().isEmpty());  // a received group row: the sender's avatar place
    const QPoint avatar = node->avatarRect().center();
    // At x = 580 this point lies in the empty part of the row, where only the highlight can change
    // the white.
    const QPoint margin(kWidth - 20, height / 2);  // right of a received bubble
    const QPoint inBubble(node->bubbleRect().left() + 4, node->bubbleRect().center().y());
    ASSERT_FALSE(node->bubbleRect().contains(margin));
    // Both sample points must be white without a highlight, since the expected colours below are
    // mixed over white.
    EXPECT_EQ(plain.pixelColor(margin), base);
    EXPECT_EQ(plain.pixelColor(avatar), base);

    // The highlight colour over white at the strength times its own alpha.
    const QColor overlay = historyMsgInPalette.selectOverlayColor.color();
    // Plain alpha blending per channel. For example, an overlay channel of 55 with alpha 0.5 at
    // strength 0.5 has a = 0.25, which over white gives 55 * 0.25 + 255 * 0.75 = 205.
    auto blended = [&](double strength) {
        const double a = overlay.alphaF() * strength;
        auto mix = [&](int over, int under) { return qRound(over * a + under * (1 - a)); };
        return QColor(mix(overlay.red(), base.red()), mix(overlay.green(), base.green()),
                      mix(overlay.blue(), base.blue()));
    };
    // Allows a difference of 2 per channel, because the painter's 8-bit premultiplied arithmetic
    // can round differently from the formula above.
    auto near = [](const QColor& got, const QColor& want) {
        return qAbs(got.red() - want.red()) <= 2 && qAbs(got.green() - want.green()) <= 2 &&
               qAbs(got.blue() - want.blue()) <= 2;
    };

    HighlightingMainWidget main;
    main.id = QStringLiteral("lit");
    // Up over 500 ms, then down over 3000 ms.
    const struct {
        qint64 elapsed;
        // The expected share of full strength. 250 of the 500 ms up give 0.5; at 1000 ms, 2500 of
        // the 3000 ms down are left, which gives 5/6; at 3500 ms nothing is left.
        double strength;
    } fades[] = {{250, .5}, {500, 1.}, {1000, 5. / 6.}, {2000, .5}, {3500, 0.}};
    for (const auto& fade : fades) {
        main.elapsed = fade.elapsed;
        const QImage lit = paintWith(&main);
        EXPECT_PRED2(near, lit.pixelColor(margin), blended(fade.strength)) << fade.elapsed;
        EXPECT_PRED2(near, lit.pixelColor(avatar), blended(fade.strength)) << fade.elapsed;
        // The bubble is compared with the plain image and not with a blend, since the highlight
        // must never tint it.
        EXPECT_EQ(lit.pixelColor(inBubble), plain.pixelColor(inBubble)) << fade.elapsed;
    }
    // The end is exclusive: at exactly 3500 ms the strength is already 0, but no stop has been
    // asked for yet.
    EXPECT_EQ(main.stops, 0);

    // Past its end the highlight is stopped once and nothing is drawn for it.
    main.elapsed = 3600;
    EXPECT_EQ(paintWith(&main), plain);
    EXPECT_EQ(main.stops, 1);
    // Another message's highlight leaves this row alone.
    main.id = QStringLiteral("other");
    // 1000 ms would be a clearly visible strength if the id matched, so an unchanged image proves
    // that the row asks about its own message. It must not stop the other message's highlight
    // either, hence the count stays at 1.
    main.elapsed = 1000;
    EXPECT_EQ(paintWith(&main), plain);
    EXPECT_EQ(main.stops, 1);
}

}  // namespace
