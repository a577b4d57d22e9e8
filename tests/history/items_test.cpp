/*
 * Tries single history items and the texts drawn from them: service lines, the unread bar,
 * previews, and the registry that finds an item by chat and id. Some tests build items directly on
 * the stack and ask them for text or size; others store a message, add it to its history and
 * follow what the history does with it. The last two watch the preview cache, which lives outside
 * the item and is handed in at each drawPreview().
 */
#include "history_fixture.h"

#include "history/history_item.h"
#include "history/history_message.h"
#include "history/history_service.h"
#include "history/message_preview.h"
#include "xmpp/model/peer.h"

#include <QImage>
#include <QPainter>

namespace {

// A service line with a text of its own, for the text rules of the family.
class ServiceLine : public HistoryServiceMsg {
public:
    ServiceLine(History* history, const QString& text)
        : HistoryServiceMsg(history, nullptr, QString(), QDateTime::currentDateTime(), text, nullptr, QString()) {}
    int itemType() const override { return App::MessageItem::Tip; }
};

}  // namespace

TEST_F(HistoryTest, AMessageWhoseTimestampIsNoNumberIsDatedAtTheEpoch) {
    Xmpp::Message* message = stored(QStringLiteral("bad"), QStringLiteral("u2"), at(4, 9));
    // Changed after the store has filed the message under a valid time, so what is tested is how
    // the item reads the text, not how the store sorts it.
    message->setTimestamp(QStringLiteral("yesterday"));
    HistoryItem* item = Histories::addNewMessage(message, MessageAddMode::ExistingOnly);
    ASSERT_NE(item, nullptr);
    // Text that is no number counts as 0 ms, the epoch itself, and the item is still made with its
    // sender.
    EXPECT_EQ(item->msecs(), 0);
    EXPECT_EQ(item->date(), QDateTime::fromMSecsSinceEpoch(0));
    EXPECT_EQ(item->sender()->name(), QStringLiteral("u2"));
}

TEST_F(HistoryTest, ServiceTextsCutNotificationsAt256AndSelectPerKind) {
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    const QString exact(255, QLatin1Char('x'));
    ServiceLine fits(history, exact);
    EXPECT_EQ(fits.notificationText(), exact);
    ServiceLine cut(history, exact + QLatin1Char('y'));
    // 255 characters pass whole. With a 256th the text is cut back to 255 and gains "..", so the
    // result is 257 long, one more than what it replaces.
    EXPECT_EQ(cut.notificationText(), exact + QStringLiteral(".."));
    EXPECT_EQ(fits.selectedText(HistoryItem::FullSelection), exact);
    // A selection packs its start into the high 16 bits and its end, not included, into the low
    // ones: from 2 to 5 gives three characters.
    EXPECT_EQ(fits.selectedText((2u << 16) | 5u), QStringLiteral("xxx"));
    EXPECT_EQ(fits.previewText(), exact);

    HistoryDateMsg day(history, nullptr, QDate(2026, 3, 4));
    // Day lines and unread bars add nothing to copied text, even when fully selected.
    EXPECT_EQ(day.selectedText(HistoryItem::FullSelection), QString());
    EXPECT_EQ(day.message(), nullptr);
    HistoryUnreadBar bar(history, nullptr, 0, QDateTime::currentDateTime());
    EXPECT_EQ(bar.selectedText(HistoryItem::FullSelection), QString());
    EXPECT_EQ(bar.text(), QString());
    // A bar made with 0 never shows a text.
    bar.setCount(4);
    EXPECT_EQ(bar.text(), QString());
}

TEST_F(HistoryTest, TheUnreadBarFreezesAtZero) {
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    HistoryUnreadBar bar(history, nullptr, 5, QDateTime::currentDateTime());
    EXPECT_EQ(bar.text(), QStringLiteral("5 unread messages"));
    bar.setCount(1);
    EXPECT_EQ(bar.text(), QStringLiteral("1 unread message"));
    // Zero freezes the bar but leaves its text alone, so the 7 that follows is ignored and the
    // text made for 1 stays.
    bar.setCount(0);
    EXPECT_TRUE(bar.frozen());
    bar.setCount(7);
    EXPECT_EQ(bar.text(), QStringLiteral("1 unread message"));
    bar.measure();
    // resize() answers with the item's height, so 32 is the height of the bar and not a width.
    EXPECT_EQ(bar.resize(500), 32);
}

TEST_F(HistoryTest, AServiceLineInNoWidthKeepsItsMinimumBand) {
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    ServiceLine line(history, QStringLiteral("some words of a tips line"));
    line.measure();
    const int tiny = line.resize(0);
    // With no width there is no room for a word, yet the height must not fall below 21; no point
    // of the line answers then.
    EXPECT_GE(tiny, 21);
    EXPECT_FALSE(line.hasPoint(5, 10));
    // The line and its history are both told the new width, as nothing here resizes the history as
    // a whole.
    history->width = 600;
    line.resize(600);
    // The whole band answers, not only the plate.
    EXPECT_TRUE(line.hasPoint(12, 10));
    // At the same height x = 12 is inside the band and x = 5 in the margin to its left.
    EXPECT_FALSE(line.hasPoint(5, 10));
}

TEST_F(HistoryTest, ADuplicateItemIsDroppedWithoutTouchingTheRegisteredOne) {
    Xmpp::Message* message = stored(QStringLiteral("dup"), QStringLiteral("u2"), at(4, 9));
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    // createItem() also registers the item, which makes the two built below duplicates of the same
    // chat and id.
    HistoryItem* first = history->createItem(nullptr, message);
    ASSERT_NE(first, nullptr);
    // The last argument picks the answer for a duplicate: false gives null, true gives the item
    // already registered. Either way the lookup afterwards still finds the first one. The new
    // items are passed without keeping a pointer, since they must not be used after the call.
    EXPECT_EQ(regItem(QStringLiteral("u2"), new HistoryMessage(history, nullptr, message), false), nullptr);
    EXPECT_EQ(regItem(QStringLiteral("u2"), new HistoryMessage(history, nullptr, message), true), first);
    EXPECT_EQ(historyItem(QStringLiteral("u2"), QStringLiteral("dup")), first);
}

TEST_F(HistoryTest, MessagePreviewTextsByKindDirectionAndChat) {
    using M = Xmpp::Message;
    // In the chat u2 the sender goes unnamed; in the group u2_1 a received message starts with the
    // sender's nick and the sent picture with "You". Article content must be an array: the same
    // title in a bare object leaves just "[Channel]". A message set to burn hides its text
    // "secret" behind a fixed phrase.
    const struct {
        const char* chat;
        M::ChatMessageType type;
        M::MessageDir dir;
        const char* content;
        bool burn;
        const char* text;
    } cases[] = {
        {"u2", M::Text, M::Recv, "two\nwords\r", false, "twowords"},
        {"u2", M::Image, M::Recv, "", false, "sent you a picture"},
        {"u2_1", M::Image, M::Recv, "", false, "nick u2 sent you a picture"},
        {"u2_1", M::Image, M::Send, "", false, "You sent a picture"},
        {"u2", M::Audio, M::Recv, "", false, "sent you a piece of audio"},
        {"u2_1", M::GroupVote, M::Recv, "", false, "nick u2 start a vote"},
        {"u2", M::ChannelArticle, M::Recv, "[{\"title\":\"News\"}]", false, "[Channel]News"},
        {"u2_1", M::ChannelArticle, M::Recv, "[{\"title\":\"News\"}]", false, "nick u2[Channel]News"},
        {"u2", M::ChannelArticle, M::Recv, "{\"title\":\"News\"}", false, "[Channel]"},
        {"u2", M::Share, M::Recv, "{\"vk_share_web_title\":\"Page\"}", false, "[Share]Page"},
        {"u2", M::Share, M::Recv, "not json", false, "[Share]"},
        {"u2_1", M::Text, M::Recv, "secret", true, "nick u2 sent you a self-destroy message"},
        {"u2", M::Tips, M::Recv, "", false, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Ids follow the row order from p0, which the checks after the loop rely on.
        const QString id = QStringLiteral("p%1").arg(n++);
        M* message = stored(id, QString::fromLatin1(c.chat), at(4, 9), c.dir);
        message->setType(c.type);
        message->setContent(QString::fromUtf8(c.content));
        if (c.burn) {
            message->setBurnType(M::BurnShould);
        }
        EXPECT_EQ(messagePreviewText(id), QString::fromUtf8(c.text)) << id.toStdString();
    }
    EXPECT_EQ(messagePreviewText(QStringLiteral("nowhere")), QString());
    // p1 is the picture of the second row and p4 the audio of the fifth: audio does not count as
    // media here.
    EXPECT_TRUE(messageHasMedia(QStringLiteral("p1")));
    EXPECT_FALSE(messageHasMedia(QStringLiteral("p4")));
}

TEST_F(HistoryTest, AChatListPreviewShowsColourMarksOfTheSenderAndTextAsWritten) {
    // Only the template's marks colour the sender; the same marks in a
    // peer's text or name are shown, not obeyed.
    Xmpp::Message* message = stored(QStringLiteral("marks"), QStringLiteral("u2_1"), at(4, 9));
    message->setContent(QStringLiteral("[c]Boss:[/c] pay"));
    HistoryItem* item = Histories::addNewMessage(message, MessageAddMode::ExistingOnly);
    ASSERT_NE(item, nullptr);
    QImage canvas(300, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    // Starting with no cached item makes drawPreview() lay the text out and record whom it did so
    // for.
    HistoryItem* cachedFor = nullptr;
    RichText cache;
    item->drawPreview(p, QRect(0, 0, 300, 40), false, cachedFor, cache);
    EXPECT_EQ(cachedFor, item);
    // The marks from the message come out as plain characters, while those the template puts
    // around the sender's name are absent from the exported text.
    EXPECT_EQ(cache.exportText(), QStringLiteral("nick u2: [c]Boss:[/c] pay"));
}

TEST_F(HistoryTest, TheChatListPreviewForgetsItsItemWhenTheItemGoes) {
    // The preview is kept for the item it was laid out for, known by its
    // address: a later item made at the address of a gone one would show
    // the gone message's text as its own.
    QImage canvas(300, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    // Hands in the history's own cache fields, as these are what must be reset when the item goes.
    const auto paintPreview = [&p](History* history) {
        history->lastMsg->drawPreview(p, QRect(0, 0, 300, 40), false, history->previewCachedFor,
                                      history->previewCacheText);
    };
    Histories::addNewMessage(stored(QStringLiteral("a"), QStringLiteral("u2"), at(4, 9)), MessageAddMode::Appended);
    // Two messages, because destroying the second must leave the first as lastMsg for the next
    // paint.
    Histories::addNewMessage(stored(QStringLiteral("b"), QStringLiteral("u2"), at(4, 10)), MessageAddMode::Appended);
    History* history = Histories::find(QStringLiteral("u2"));
    paintPreview(history);
    HistoryItem* shown = history->lastMsg;
    ASSERT_EQ(history->previewCachedFor, shown);
    destroyHistoryItem(shown);
    // From here the old pointer is compared but not followed, as its item is gone.
    EXPECT_NE(history->previewCachedFor, shown);

    // Clearing the chat destroys the item the preview was laid out for.
    paintPreview(history);
    shown = history->lastMsg;
    ASSERT_EQ(history->previewCachedFor, shown);
    history->clear(false);
    EXPECT_NE(history->previewCachedFor, shown);
}
