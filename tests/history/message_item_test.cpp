/*
 * Checks history message items and the delivery status beside them: read counts, icons and labels,
 * bubble geometry, hit tests, derived texts and quotes. In most tests a message is made with
 * stored(), given its state or text, and turned into an item by Histories::addNewMessage, after
 * which the item is asked for its results. The delivery status test works on the stored messages
 * alone and makes no items. Geometry and hit tests also need the history resized first. The chat
 * u2 stands for a single chat and u2_1 for a group, and several expectations differ between the
 * two.
 */
#include "history_fixture.h"

#include "history/history_item.h"
#include "history/history_message.h"
#include "history/message_links.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/usersettings.h"

// Counts below 1 show as 1, and counts below 10000 show in full. Above that one decimal is kept,
// cut off rather than rounded, and a zero decimal is dropped: 12345 is 12.345 thousand and shows
// 12.3K, 20000 shows 20K. Cutting keeps 999999 at 999.9K, where rounding would give 1000K. M is
// the largest unit, so the largest int shows 2147.4M.
TEST(MessageTimeCorner, ReadCountsAreShownShortened) {
    const struct {
        int count;
        const char* text;
    } cases[] = {{-3, "1"},       {0, "1"},          {1, "1"},           {9999, "9999"}, {10000, "10K"},
                 {10500, "10.5K"}, {12345, "12.3K"}, {20000, "20K"},     {999999, "999.9K"},
                 {1000000, "1M"},  {1250000, "1.2M"}, {2147483647, "2147.4M"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatReadCount(c.count), QString::fromLatin1(c.text)) << c.count;
    }
}

// The rows pin an order of precedence. Receipts switched off hide everything, even the sending
// icon. Next, a message that is not yet sent or has failed shows the sending icon, in the own chat
// too. Then the own chat shows nothing, and only after that does the read state choose icon and
// label.
TEST_F(HistoryTest, TheDeliveryStatusFollowsStateChatAndReadState) {
    using M = Xmpp::Message;
    Xmpp::Message* single = stored(QStringLiteral("s"), QStringLiteral("u2"), at(4, 9), M::Send);
    Xmpp::Message* group = stored(QStringLiteral("g"), QStringLiteral("u2_1"), at(4, 9), M::Send);
    // NoIcon occurs with two meanings, so the label has to be compared as well: with "Sent" the
    // message is sent but unread, with an empty label there is nothing to show at all.
    const struct {
        Xmpp::Message* message;
        M::MessageStatus state;
        M::ReadStatus read;
        bool ownChat;
        bool receipts;
        DeliveryStatus::Icon icon;
        const char* label;
    } cases[] = {
        {single, M::Inprogress, M::Sent, false, true, DeliveryStatus::Sending, ""},
        {single, M::Error, M::Sent, false, true, DeliveryStatus::Sending, ""},
        {single, M::Success, M::peerReceived, false, true, DeliveryStatus::Received, "Received"},
        {single, M::Success, M::peerRead, false, true, DeliveryStatus::ReadIcon, "Read"},
        {single, M::Success, M::Sent, false, true, DeliveryStatus::NoIcon, "Sent"},
        {group, M::Success, M::groupSomeoneRead, false, true, DeliveryStatus::Received, "Some one read"},
        {group, M::Success, M::groupSomeoneBurnt, false, true, DeliveryStatus::Received, "Some one burnt"},
        {group, M::Success, M::groupAllRead, false, true, DeliveryStatus::ReadIcon, "All read"},
        {group, M::Success, M::groupUnread, false, true, DeliveryStatus::NoIcon, "Sent"},
        // The own chat: nothing once sent, the sending icon before.
        {single, M::Success, M::peerRead, true, true, DeliveryStatus::NoIcon, ""},
        {single, M::Inprogress, M::Sent, true, true, DeliveryStatus::Sending, ""},
        // Receipts off: not even the sending icon.
        {single, M::Inprogress, M::Sent, false, false, DeliveryStatus::NoIcon, ""},
        {single, M::Success, M::peerRead, false, false, DeliveryStatus::NoIcon, ""},
    };
    for (const auto& c : cases) {
        // The rows share two messages, so each row sets both state and read state before it asks.
        // Otherwise a row would be judged by what the row before it left behind.
        c.message->setState(c.state);
        c.message->setReadState(c.read);
        const DeliveryStatus status = deliveryStatus(c.message, c.ownChat, c.receipts);
        EXPECT_EQ(status.icon, c.icon) << c.message->uniqueId().toStdString() << " " << int(c.read);
        EXPECT_EQ(status.label, QString::fromLatin1(c.label)) << int(c.read);
    }
    // The same successful, read message in a single chat had the label "Read" as a text; as a file
    // its label becomes "File Received".
    single->setType(M::File);
    single->setState(M::Success);
    single->setReadState(M::peerRead);
    EXPECT_EQ(deliveryStatus(single, false, true).label, QStringLiteral("File Received"));
    // The group message still has the state Success from the last group row above, so only its
    // burn type and read state need to change here.
    group->setBurnType(M::BurnShould);
    group->setReadState(M::groupUnburnt);
    EXPECT_EQ(deliveryStatus(group, false, true).label, QStringLiteral("No one burnt"));
}

// A lower count is ignored: after 5, setting 3 still shows 5, and only a higher one such as 12345
// replaces it. A negative count is the exception and empties the text.
TEST_F(HistoryTest, AReadCountNeverDropsAndWidensTheCorner) {
    Xmpp::Message* message = stored(QStringLiteral("r"), QStringLiteral("u2_1"), at(4, 9), Xmpp::Message::Send);
    HistoryMessage* item = Histories::addNewMessage(message, MessageAddMode::Appended)->toHistoryMessage();
    ASSERT_NE(item, nullptr);
    // Taken before any count is set, this width is the baseline. The corner must later grow by
    // exactly readCountWidth(), which is 0 until there is a count.
    const int bare = item->infoWidth();
    EXPECT_EQ(item->readCountWidth(), 0);
    item->setReadCount(5);
    EXPECT_EQ(item->readCountText(), QStringLiteral("5"));
    EXPECT_GT(item->infoWidth(), bare);
    EXPECT_EQ(item->infoWidth() - bare, item->readCountWidth());
    item->setReadCount(3);
    EXPECT_EQ(item->readCountText(), QStringLiteral("5"));
    item->setReadCount(12345);
    EXPECT_EQ(item->readCountText(), QStringLiteral("12.3K"));
    item->setReadCount(-1);
    EXPECT_EQ(item->readCountText(), QString());
}

TEST_F(HistoryTest, BubblesSitByDirectionAndGroupSenderAndHitTestTheirParts) {
    Xmpp::Message* in = stored(QStringLiteral("in"), QStringLiteral("u2"), at(4, 9));
    Xmpp::Message* out = stored(QStringLiteral("out"), QStringLiteral("u2"), at(4, 9), Xmpp::Message::Send);
    Xmpp::Message* member = stored(QStringLiteral("member"), QStringLiteral("u2_1"), at(4, 9));
    Xmpp::Message* failed = stored(QStringLiteral("failed"), QStringLiteral("u2"), at(4, 9), Xmpp::Message::Send);
    failed->setState(Xmpp::Message::Error);
    // The text is set before the item is made. It is short enough for each single-chat bubble to
    // be as wide as its item's maxWidth instead of being limited by the history's 800 px.
    for (Xmpp::Message* m : {in, out, member, failed}) {
        m->setContent(QStringLiteral("hi"));
        Histories::addNewMessage(m, MessageAddMode::Appended);
    }
    History* single = Histories::find(QStringLiteral("u2"));
    History* group = Histories::find(QStringLiteral("u2_1"));
    // Positions follow from this width: an outgoing bubble has to end at 800 - 13 = 787. Both
    // histories are therefore resized before a bubble is read or a point is tested.
    single->resize(800);
    group->resize(800);
    auto bubbleOf = [](const QString& chat, const QString& id) {
        return historyItem(chat, id)->toHistoryMessage()->bubble();
    };
    HistoryMessage* inItem = historyItem(QStringLiteral("u2"), QStringLiteral("in"))->toHistoryMessage();
    const HistoryMessage::Bubble inBubble = bubbleOf(QStringLiteral("u2"), QStringLiteral("in"));
    EXPECT_EQ(inBubble.left, 13);
    EXPECT_EQ(inBubble.width, inItem->maxWidth);
    const HistoryMessage::Bubble outBubble = bubbleOf(QStringLiteral("u2"), QStringLiteral("out"));
    HistoryMessage* outItem = historyItem(QStringLiteral("u2"), QStringLiteral("out"))->toHistoryMessage();
    // Outgoing bubbles end 13 px before the right edge.
    EXPECT_EQ(outBubble.left + outBubble.width, 800 - 13);
    EXPECT_EQ(outBubble.width, outItem->maxWidth);
    const HistoryMessage::Bubble memberBubble = bubbleOf(QStringLiteral("u2_1"), QStringLiteral("member"));
    // In a group the sender's avatar takes the place at 13 where a single chat's bubble begins,
    // and the bubble moves 40 px to the right, to 53.
    EXPECT_EQ(memberBubble.avatarLeft, 13);
    EXPECT_EQ(memberBubble.left, 53);

    // The bubble contains its points, not the margins.
    EXPECT_TRUE(inItem->hasPoint(inBubble.left + 2, 10));
    // With the bubble starting at 13, x = 11 lies in the left margin.
    EXPECT_FALSE(inItem->hasPoint(inBubble.left - 2, 10));
    // This x is the one that hit the bubble above; y = 1 misses because it lies over the bubble's
    // top edge.
    EXPECT_FALSE(inItem->hasPoint(inBubble.left + 2, 1));

    // getState answers through these two variables, the link under the point and the kind of
    // cursor, and the same pair serves every call below.
    TextLinkPtr link;
    int cursor = -1;
    HistoryMessage* memberItem = historyItem(QStringLiteral("u2_1"), QStringLiteral("member"))->toHistoryMessage();
    // x = 20 lies between the avatar's left edge at 13 and the bubble at 53. The link has to name
    // the sender u2, not the group u2_1 in which the message stands.
    memberItem->getState(link, cursor, 20, 10);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("PeerLink"));
    EXPECT_EQ(link->text(), QStringLiteral("u2"));
    // The name line, 4 px below where it is painted.
    memberItem->getState(link, cursor, memberBubble.left + 15, 12);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("PeerLink"));

    HistoryMessage* failedItem = historyItem(QStringLiteral("u2"), QStringLiteral("failed"))->toHistoryMessage();
    const HistoryMessage::Bubble failedBubble = failedItem->bubble();
    // The point is 23 px to the left of the outgoing bubble, halfway down the item. The resend
    // link is expected there because the message was set to Error before its item was made.
    failedItem->getState(link, cursor, failedBubble.left - 13 - 10, failedItem->height / 2);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("FailedMsgResendLink"));

    // The time: the last line of the text, by the corner.
    const int right = inBubble.left + inBubble.width;
    const int bottom = inItem->height - 4;
    // The corner ends 11 px before the bubble's right edge and is infoWidth() wide. Adding
    // readCountWidth() skips the read count at its left end, and 2 px more lands inside the time.
    // The y lies 7 px above the bubble's bottom.
    inItem->getState(link, cursor, right - 11 - inItem->infoWidth() + inItem->readCountWidth() + 2, bottom - 3 - 4);
    EXPECT_EQ(cursor, HistoryItem::CursorTime);
    // The same offset from the bubble hit the name line in the group. A single chat shows no name
    // line, so here the point falls on the text.
    inItem->getState(link, cursor, inBubble.left + 15, 12);
    EXPECT_EQ(cursor, HistoryItem::CursorText);
}

// A self-destroy message is described by a fixed phrase in place of its content. The preview in a
// group puts the sender's name before it, the copied text leaves the name out, and an own message
// says "You sent" instead.
TEST_F(HistoryTest, MessageTextsForCopyPreviewAndNotification) {
    Xmpp::Message* burn = stored(QStringLiteral("burn"), QStringLiteral("u2_1"), at(4, 9));
    burn->setBurnType(Xmpp::Message::BurnShould);
    Xmpp::Message* longText = stored(QStringLiteral("long"), QStringLiteral("u2"), at(4, 9));
    longText->setContent(QString(300, QLatin1Char('w')));
    Xmpp::Message* outBurn = stored(QStringLiteral("outburn"), QStringLiteral("u2"), at(4, 9), Xmpp::Message::Send);
    outBurn->setBurnType(Xmpp::Message::BurnShould);
    for (Xmpp::Message* m : {burn, longText, outBurn}) {
        Histories::addNewMessage(m, MessageAddMode::Appended);
    }
    HistoryItem* burnItem = historyItem(QStringLiteral("u2_1"), QStringLiteral("burn"));
    EXPECT_EQ(burnItem->previewText(), QStringLiteral("nick u2 sent you a self-destroy message"));
    EXPECT_EQ(burnItem->selectedText(HistoryItem::FullSelection), QStringLiteral("sent you a self-destroy message"));
    EXPECT_EQ(burnItem->notificationHeader(), QStringLiteral("nick u2"));
    HistoryItem* longItem = historyItem(QStringLiteral("u2"), QStringLiteral("long"));
    // The text of 300 characters is cut to 255 and gets two dots, 257 characters in all. The
    // header is empty because a single chat, unlike the group above, does not name the sender
    // there.
    EXPECT_EQ(longItem->notificationText(), QString(255, QLatin1Char('w')) + QStringLiteral(".."));
    EXPECT_EQ(longItem->notificationHeader(), QString());
    // A selection packs two offsets into one number, one in the upper 16 bits and one in the
    // lower. Here they are 1 and 4, and with the end left out that makes 4 - 1 = 3 characters.
    EXPECT_EQ(longItem->selectedText((1u << 16) | 4u), QStringLiteral("www"));
    // The cut belongs to the notification alone; the original text keeps its full 300 characters.
    EXPECT_EQ(longItem->originalText(), QString(300, QLatin1Char('w')));
    EXPECT_EQ(historyItem(QStringLiteral("u2"), QStringLiteral("outburn"))->previewText(),
              QStringLiteral("You sent a self-destroy message"));
}

// A reply carries its own account of the quoted message, which its sender can fill in freely. When
// the named id is in the message store, sender and text are taken from there. Otherwise the
// reply's account is shown, with verified set to false.
TEST_F(HistoryTest, AQuoteShowsTheHeldMessageAndMarksAnyOtherUnverified) {
    Xmpp::Message* original = stored(QStringLiteral("orig"), QStringLiteral("u2"), at(4, 8));
    original->setContent(QStringLiteral("what u2 really wrote"));
    Xmpp::Message* reply = stored(QStringLiteral("reply"), QStringLiteral("u2"), at(4, 9));
    reply->setReplyInfo(true);
    // The attachment claims that u3 wrote "forged words", while the id it names belongs to a
    // message from u2. The quote must follow the id and ignore both claims.
    reply->setReplyAttachment(QStringLiteral("forged words"), Xmpp::Message::Text, QStringLiteral("u3@tarnovelix.test"),
                              QStringLiteral("orig"), QString());
    Xmpp::Message* forged = stored(QStringLiteral("forged"), QStringLiteral("u2"), at(4, 10));
    forged->setReplyInfo(true);
    // No message with the id "missing" is stored, so this attachment is all the quote can show. As
    // a share its content is JSON, from which the quote takes the title, giving "[Share]Page"
    // rather than the raw text.
    forged->setReplyAttachment(QStringLiteral("{\"vk_share_web_title\":\"Page\"}"), Xmpp::Message::Share,
                               QStringLiteral("u3@tarnovelix.test"), QStringLiteral("missing"), QString());
    // Only the two replies become items. The quoted message is merely stored, so finding it must
    // not depend on an item in the history.
    HistoryMessage* replyItem = Histories::addNewMessage(reply, MessageAddMode::Appended)->toHistoryMessage();
    HistoryMessage* forgedItem = Histories::addNewMessage(forged, MessageAddMode::Appended)->toHistoryMessage();
    const HistoryMessage::Quote held = replyItem->quote();
    EXPECT_TRUE(held.verified);
    EXPECT_EQ(held.sender, QStringLiteral("u2"));
    EXPECT_EQ(held.text, QStringLiteral("what u2 really wrote"));
    const HistoryMessage::Quote other = forgedItem->quote();
    EXPECT_FALSE(other.verified);
    // The sender is shown as the part of the attachment's address before the @.
    EXPECT_EQ(other.sender, QStringLiteral("u3"));
    EXPECT_EQ(other.text, QStringLiteral("[Share]Page"));
}
