// The attention rows of cards, shared pages, channel articles, reviews and
// votes, from their JSON contents, offscreen on the real stores at 100 %.
#include "history_fixture.h"

#include "attention_rows.h"

#include "core/qt_printers.h"
#include "gui/image.h"
#include "gui/popup_menu.h"
#include "history/media_articles.h"
#include "historyUI/attention_content_nodes.h"
#include "xmpp/model/group.h"
#include "historyUI/attention_node_factory.h"
#include "lang/langtext.h"
#include "xmpp/store/peerstore.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace {

using Xmpp::Message;

// Every test here goes from a stored message to a finished row: content() files the message with
// its JSON, attentionRow() builds the row of the wanted class from it, and the checks then read
// its fields, its measures or the menu under a point. Rows are laid out or painted before their
// rectangles are read.
class AttentionContentTest : public HistoryTest {
protected:
    // Files a message of the chat u2_1, then gives it its type and JSON, so a row must be built
    // only after this returns. The sender follows the direction: u1001 for a sent message, u2 for
    // a received one.
    Message* content(const QString& id, Message::ChatMessageType type, const QString& json,
                     Message::MessageDir dir = Message::Recv) {
        Message* m = stored(id, QStringLiteral("u2_1"), at(5, 10), dir,
                            dir == Message::Send ? QStringLiteral("u1001") : QStringLiteral("u2"));
        m->setState(Message::Success);
        m->setType(type);
        m->setContent(json);
        return m;
    }
};

TEST_F(AttentionContentTest, CardsAreLabelledByTheirSubjectAndNeverWriteThePeerStore) {
    const struct {
        const char* name;
        // The expected label differs for each of the four names, though the JSON has no field for
        // the kind: what the name refers to has to decide it.
        int label;
    } cards[] = {{"u42", lng_friend_card}, {"bot_weather", lng_bot_card}, {"u2_1", lng_group_card},
                 {"news", lng_channel_card}};
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    int n = 0;
    for (const auto& c : cards) {
        // QString::arg() fills both places of %1, so u42 gives the name "u42" and the velkid
        // "v-u42". The nickname is the same for all four cards, and no peer is expected to take it
        // over.
        const QString json = QStringLiteral("{\"name\":\"%1\",\"velkid\":\"v-%1\",\"nickname\":\"Mallory\","
                                            "\"photo_thumb_url\":\"avatars/x\"}")
                                 .arg(QString::fromLatin1(c.name));
        // The counter gives each message an id of its own, c0 to c3, so that no card is filed over
        // an earlier one.
        std::unique_ptr<HistoryItemCard> card = attentionRow<HistoryItemCard>(content(QStringLiteral("c%1").arg(n++), Message::Card, json));
        EXPECT_EQ(card->kindLabel(), langText(c.label)) << c.name;
        EXPECT_EQ(card->fields().velkId, QStringLiteral("v-") + QString::fromLatin1(c.name));
        EXPECT_TRUE(card->forwardable);
        card->layoutHeight(600);
        EXPECT_EQ(card->bubbleWidth(), 266);
        // The hit rectangle is asked for only after a paint, and the click then goes to its
        // centre.
        paintRow(card.get(), 600);
        EXPECT_FALSE(card->hitRect().isEmpty());
        EXPECT_TRUE(card->clickAt(card->hitRect().center()));
    }
    // The card's nickname never reaches the store.
    EXPECT_EQ(peers->user(QStringLiteral("u42")), nullptr);
    EXPECT_EQ(peers->bot(QStringLiteral("bot_weather")), nullptr);
    // The group u2_1 is the one subject expected in the store beforehand. Its nickname must still
    // be "team"; a card that wrote to the store would have made it "Mallory".
    EXPECT_EQ(peers->group(QStringLiteral("u2_1"))->nickname(), QStringLiteral("team"));
}

TEST_F(AttentionContentTest, VoteOptionsFollowTheSubjectsLinesAndPollsAreNotForwarded) {
    const QString word = QStringLiteral("Lunch ");
    // The subject and the options share three lines: a subject of one line leaves 3 - 1 = 2
    // options, one of two lines leaves 1, and one of three lines leaves none. Trimmed, the
    // subjects are 5, 35 and 71 characters long.
    const struct {
        int repeats;
        int lines;
        int options;
    } subjects[] = {{1, 1, 2}, {6, 2, 1}, {12, 3, 0}};
    int n = 0;
    for (const auto& s : subjects) {
        // The first option is empty, yet the one-line subject still expects two shown options, so
        // an empty option takes its place like a filled one.
        const QString json = QStringLiteral("{\"vote_id\":7,\"vote_subject\":\"%1\",\"vote_option1\":\"\","
                                            "\"vote_option2\":\"Pizza\"}")
                                 .arg(word.repeated(s.repeats).trimmed());
        std::unique_ptr<HistoryItemVote> vote = attentionRow<HistoryItemVote>(content(QStringLiteral("v%1").arg(n++), Message::GroupVote, json));
        EXPECT_EQ(vote->subjectLines(), s.lines) << s.repeats;
        EXPECT_EQ(vote->shownOptions(), s.options) << s.repeats;
        EXPECT_FALSE(vote->forwardable);
        const int height = vote->layoutHeight(600);
        // A poll's row is 20 px taller than its bubble, against 8 px for a review further down.
        EXPECT_EQ(height, vote->bubbleHeight() + 20);
        paintRow(vote.get(), 600);
    }
    // Neither store, reply, forward, remote destroy nor attention for a poll.
    std::unique_ptr<HistoryItemVote> own = attentionRow<HistoryItemVote>(
        content(QStringLiteral("own"), Message::GroupVote, QStringLiteral("{\"vote_id\":1}"), Message::Send));
    paintRow(own.get(), 600);
    // The whole list is compared, not single entries, so an entry added to the menu of polls fails
    // here even if it is none of those named above.
    EXPECT_EQ(menuOf(own.get(), own->bubbleRect().center()),
              QStringList({langText(lng_context_delete_msg)}));
}

TEST_F(AttentionContentTest, AReviewSubjectIsCutAndShortenedAndItsRowIs8PxTaller) {
    // Thirty times "word " makes 150 characters, well over the limit, so the subject has to be
    // cut.
    const QString json = QStringLiteral("{\"review_id\":3,\"review_subject\":\"%1\"}").arg(QStringLiteral("word ").repeated(30));
    std::unique_ptr<HistoryItemReview> review = attentionRow<HistoryItemReview>(content(QStringLiteral("r"), Message::GroupReview, json));
    // 103 is 100 characters of text and the three dots. It is an upper bound because fitting the
    // subject into three lines may shorten it further.
    EXPECT_LE(review->subject().size(), 103);
    EXPECT_TRUE(review->subject().endsWith(QStringLiteral("...")));
    EXPECT_LE(review->subjectLines(), 3);
    EXPECT_EQ(review->layoutHeight(600), review->bubbleHeight() + 8);
    EXPECT_EQ(review->bubbleWidth(), 250);
}

TEST_F(AttentionContentTest, ArticlesKeepTheirForwardingSwitchAndCoversFillTheirSquare) {
    // The content is an array with one article object. The switch that forbids forwarding is a
    // field of the article, not of the message.
    const QString forbidden = QStringLiteral(
        "[{\"article_id\":\"a1\",\"title\":\"Quarterly numbers\",\"digest\":\"d\",\"title_img_key\":\"covers/1\","
        "\"channel_inner_id\":\"c9\",\"update_time\":5,\"channel_name\":\"News\",\"allow_forwarding\":false}]");
    std::unique_ptr<HistoryItemArticle> article = attentionRow<HistoryItemArticle>(content(QStringLiteral("a"), Message::ChannelArticle, forbidden));
    EXPECT_FALSE(article->forwardable);
    // The JSON the row hands on must still carry the switch, or a copy made from it would count as
    // free to forward. The text is matched without a space after the colon.
    EXPECT_TRUE(article->articleJson().contains(QStringLiteral("\"allow_forwarding\":false")));
    paintRow(article.get(), 600);
    const QStringList inside = menuOf(article.get(), article->hitRect().center());
    EXPECT_TRUE(inside.contains(langText(lng_context_open_article)));
    // The menu has to agree with the forwardable flag: the article can be opened, but forwarding
    // is not offered even on the article itself.
    EXPECT_FALSE(inside.contains(langText(lng_context_forward_msg)));
    std::unique_ptr<HistoryItemArticle> open = attentionRow<HistoryItemArticle>(content(
        QStringLiteral("b"), Message::ChannelArticle, QStringLiteral("[{\"article_id\":\"a2\",\"title\":\"t\"}]")));
    // With no allow_forwarding field the article may be forwarded; only an explicit false forbids
    // it.
    EXPECT_TRUE(open->forwardable);
    // Not an array: every field empty, the frame still laid out.
    std::unique_ptr<HistoryItemArticle> broken =
        attentionRow<HistoryItemArticle>(content(QStringLiteral("x"), Message::ChannelArticle, QStringLiteral("{oops")));
    EXPECT_GT(broken->layoutHeight(600), 0);
    // The width does not depend on the content: a row with nothing to show is as wide as any frame
    // of 300 px.
    EXPECT_EQ(broken->bubbleWidth(), 300);

    // Covers of 100 x 40 and 40 x 100 fill the 50 x 50 square.
    for (const QSize size : {QSize(100, 40), QSize(40, 100), QSize(5000, 1)}) {
        // Filling means scaling by the shorter side and cropping the rest: 100 x 40 becomes 125 x
        // 50 and 40 x 100 becomes 50 x 125. For 5000 x 1 a complete scaled copy would be 250000 x
        // 50, far more than the square shows.
        QPixmap picture(size);
        picture.fill(Qt::red);
        LocalImage cover(picture, "PNG");
        QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so without this fill the alpha check outside the
        // square would mean nothing.
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        paintArticleCover(p, &cover, 5, 5, 50, 50);
        p.end();
        EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::red)) << size.width();
        // The square starts at 5 and is 50 px wide, so 5 + 50 - 1 = 54 is its last pixel. The
        // pixel at 56 lies outside and must stay transparent, which shows that the overhang was
        // cropped.
        EXPECT_EQ(canvas.pixelColor(54, 54), QColor(Qt::red)) << size.width();
        EXPECT_EQ(qAlpha(canvas.pixel(56, 56)), 0) << size.width();
    }
}

TEST_F(AttentionContentTest, SharesOpenOnlyWebAddressesAndLoadOnlyStoreKeys) {
    // The icon is given as a store key and the thumbnail as a web address, so the two image checks
    // below take the two different ways. The title of 156 characters pushes the bubble to its full
    // width.
    const QString json = QStringLiteral(
        "{\"vk_share_web_url\":\"https://example.com/page\",\"vk_share_app_icon\":\"icons/app\","
        "\"vk_share_app_name\":\"Docs\",\"vk_share_web_title\":\"%1\",\"vk_share_web_des\":\"About\","
        "\"vk_share_web_thumb\":\"https://tracker.example/pixel.png\"}")
                             .arg(QStringLiteral("A long title ").repeated(12));
    std::unique_ptr<HistoryItemShare> share = attentionRow<HistoryItemShare>(content(QStringLiteral("s"), Message::Share, json));
    EXPECT_TRUE(share->iconImage());
    EXPECT_FALSE(share->thumbImage());  // an outside address is never fetched
    share->layoutHeight(600);
    EXPECT_EQ(share->bubbleWidth(), 400);
    paintRow(share.get(), 600);
    const QStringList inside = menuOf(share.get(), share->hitRect().center());
    EXPECT_TRUE(inside.contains(langText(lng_context_open_link)));
    EXPECT_TRUE(inside.contains(langText(lng_context_reply_msg)));
    // Same column, but 2 px above the bubble's lower edge: still inside the bubble, yet below the
    // shared content. Opening the link belongs to the content alone.
    const QStringList below = menuOf(share.get(), QPoint(share->hitRect().center().x(), share->bubbleRect().bottom() - 2));
    EXPECT_FALSE(below.contains(langText(lng_context_open_link)));
}

}  // namespace
