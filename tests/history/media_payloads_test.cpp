// The media of messages that carry a payload instead of a file: contact
// cards, group votes and reviews, link previews and shared web pages.

#include "held_loader.h"
#include "history_fixture.h"
#include "media_recorders.h"

#include "app/chat_background.h"
#include "app/media_records.h"
#include "gui/cloud_image_loader.h"
#include "gui/image.h"
#include "gui/text/text_links.h"
#include "history/history_message.h"
#include "history/item_animations.h"
#include "history/media_card.h"
#include "history/media_vote.h"
#include "history/media_webpage.h"
#include "history/message_links.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/attachment.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Turns the brace lists written in the tests into the compact JSON text that becomes a message's
// content. It can only yield well-formed objects, so broken content is given as raw strings
// instead.
QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Holds what the tests share: a shell that records its calls, and picture loaders that wait until
// a test calls arrive(). Messages come in through added(); painted() and linkAt() then probe the
// media of the returned item.
class PayloadMedia : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        // The status label of a sent message is painted on the background's colour.
        static const bool background = (App::initBackground(App::kDefaultBackgroundId, QImage(), true), true);
        (void)background;
        // The shell is a member of the fixture, so TearDown takes this pointer back before the
        // fixture goes.
        setMediaShell(&shell);
        // Each picture request gets a loader that is also filed under its key. A test can
        // therefore check that a request was made and later decide when it completes. A second
        // request for the same key replaces the earlier entry.
        cloudImageLoaderFactory() = [this](const QString&, const QString& key, qint32, bool, const QString&) {
            auto* loader = new HeldLoader(pngOf(400, 300));
            loaders.insert(key, loader);
            return loader;
        };
    }
    void TearDown() override {
        // The factory's lambda captures this, so it must not stay installed once the fixture is
        // destroyed.
        cloudImageLoaderFactory() = {};
        setMediaShell(nullptr);
        HistoryTest::TearDown();
    }

    // The item of a message of that kind and content, laid out 800 wide.
    HistoryItem* added(const QString& id, const QString& chat, Xmpp::Message::ChatMessageType type,
                       const QString& content, Xmpp::Message::MessageDir dir = Xmpp::Message::Recv,
                       const Xmpp::Attachment* attachment = nullptr) {
        // The minute rises with every call, so the messages of one test are stamped in the order
        // they are added.
        Xmpp::Message* message = stored(id, chat, at(6, 8, minute_++), dir);
        // Type, content and attachment are set before the message joins the history, so that its
        // item is made from the finished message.
        message->setType(type);
        message->setContent(content);
        if (attachment) {
            message->setAttachment(*attachment);
        }
        Histories::addNewMessage(message, MessageAddMode::Appended);
        // The tests read width and height straight from the media, and those hold only after a
        // layout. The chat exists by now because the message was just added to it.
        Histories::find(chat)->resize(800);
        return historyItem(chat, id);
    }

    // Gives null both for a missing item and for media of another class, so one ASSERT_TRUE on the
    // result covers both.
    template <typename Media>
    static Media* mediaOf(HistoryItem* item) {
        return item ? dynamic_cast<Media*>(item->getMedia()) : nullptr;
    }

    // The media painted alone into a white picture of its laid-out size.
    static QImage painted(const HistoryItem* item, bool selected = false, int width = -1) {
        const HistoryMedia* media = item->getMedia();
        // A QImage with a zero side is null and cannot be painted on, hence at least one pixel
        // each way. The size comes from the media and not from the width argument, which goes only
        // to draw().
        QImage image(qMax(media->width, 1), qMax(media->height, 1), QImage::Format_ARGB32_Premultiplied);
        // White is the colour blank() compares with, so whatever is drawn in another colour shows
        // up.
        image.fill(Qt::white);
        QPainter p(&image);
        media->draw(p, item, selected, width);
        return image;
    }

    // The comparison is exact: a single faintly tinted pixel, such as the edge of a smoothed
    // letter, already makes the picture count as painted.
    static bool blank(const QImage& image) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Asks the media what lies under a point given in the media's own coordinates. The state
    // starts at 0, so a getState() that leaves it alone reports 0 through cursor.
    static TextLinkPtr linkAt(const HistoryItem* item, int x, int y, int* cursor = nullptr) {
        TextLinkPtr link;
        int state = 0;
        item->getMedia()->getState(link, state, x, y, item);
        if (cursor) {
            *cursor = state;
        }
        return link;
    }

    RecordingShell shell;
    // Filled by the factory from SetUp. An empty hash means that no picture has been asked for in
    // this test.
    QHash<QString, HeldLoader*> loaders;
    int minute_ = 0;
};

// Cards.

TEST_F(PayloadMedia, ACardIsLabelledByTheFormOfItsName) {
    // Comes before the table is checked, because the service_desk row relies on this name being
    // set.
    Xmpp::XmppManager::setCustomerServiceName(QStringLiteral("service_desk"));
    const struct {
        const char* name;
        int key;
    } cases[] = {
        {"u42", lng_friend_card},        {"u12_34", lng_group_card}, {"bot_news", lng_bot_card},
        {"tarno_news", lng_channel_card}, {"service_desk", -1},
        // An empty name is tested like any other: it is no user, group or bot.
        {"", lng_channel_card},
    };
    // A key of -1 means the card carries no label, so its label() must be empty. The other rows
    // are checked twice: by the bare name, and through a card that reads the name out of its JSON.
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(cardLabelKey(name), c.key) << c.name;
        HistoryContact card(json({{"name", name}}));
        EXPECT_EQ(card.label(), c.key < 0 ? QString() : langText(c.key)) << c.name;
    }
}

TEST_F(PayloadMedia, ACardNeverWritesThePeerStoreAndRefusesToTravelWithoutItsPeer) {
    // The nickname here differs from the one stored further down, so the test can tell which
    // source a value came from.
    const QString content =
        json({{"name", "u4242"}, {"nickname", "Planted Name"}, {"velkid", "vk-4242"}, {"photo_thumb_url", "77,ab"}});
    HistoryItem* item = added(QStringLiteral("card-1"), QStringLiteral("u2"), Xmpp::Message::Card, content);
    auto* card = mediaOf<HistoryContact>(item);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->fields().nickname, QStringLiteral("Planted Name"));
    EXPECT_EQ(card->fields().velkId, QStringLiteral("vk-4242"));
    EXPECT_EQ(card->label(), langText(lng_friend_card));
    // Its fields stay inside the card.
    EXPECT_FALSE(Xmpp::XmppPeerStorage::instance()->user(QStringLiteral("u4242")));
    // While the store does not know the name, peer() is null. Forwarding is refused in this state
    // and allowed below once the user is stored, with nothing else about the card changed.
    EXPECT_FALSE(card->peer());
    EXPECT_FALSE(item->allowsForward());
    EXPECT_FALSE(item->allowsCopy());
    EXPECT_EQ(card->previewPhrase(QStringLiteral("Ann"), false, true), QStringLiteral("Ann ") + langText(lng_in_dlg_card_recv));

    // No time cursor without a peer; with one, over the time it turns.
    const HistoryMessage* message = item->toHistoryMessage();
    const int W = card->width;
    // Starts at a value that is no result of linkAt(), so the check below shows that the cursor
    // was really written.
    int cursor = -1;
    // A point just inside the time: from the right edge back over the skip and the info's width to
    // its left end, then 2 px in; vertically 4 px above the skip at the bottom.
    const QPoint time(W - int(historyMsgInfoSkip.x()) - message->infoWidth() + 2,
                      card->height - int(historyMsgInfoSkip.y()) - 4);
    EXPECT_FALSE(linkAt(item, time.x(), time.y(), &cursor));
    EXPECT_EQ(cursor, HistoryItem::CursorNone);

    // The server's answer is what the store holds, and the card finds it.
    Xmpp::User answer(QStringLiteral("u4242"));
    answer.setNickname(QStringLiteral("Real Name"));
    // The card is neither rebuilt nor laid out again after this. That peer() then finds the user
    // shows that the store is looked up at the time of the call.
    Xmpp::XmppPeerStorage::instance()->addUser(answer, true);
    EXPECT_TRUE(card->peer());
    EXPECT_EQ(Xmpp::XmppPeerStorage::instance()->user(QStringLiteral("u4242"))->nickname(), QStringLiteral("Real Name"));
    EXPECT_TRUE(item->allowsForward());
    // The same point as before, so only the newly known peer can account for the different cursor.
    linkAt(item, time.x(), time.y(), &cursor);
    EXPECT_EQ(cursor, HistoryItem::CursorTime);
}

TEST_F(PayloadMedia, ABotCardTravelsOnlyWhileTheBotIsPublic) {
    // The bot is in the store from the start but not public. This separates the rule about public
    // bots from the rule that an unknown peer cannot travel.
    Xmpp::Bot bot(QStringLiteral("bot_helper"));
    bot.setIsPublic(false);
    Xmpp::XmppPeerStorage::instance()->addBot(bot, true);
    HistoryContact card(json({{"name", "bot_helper"}, {"nickname", "Helper"}}));
    ASSERT_TRUE(card.peer());
    EXPECT_FALSE(card.allowsForward());
    // The flag is flipped on the object the card itself returns, after the card was built. The
    // next allowsForward() must follow it, so the answer cannot be one kept from construction. The
    // cast holds because the name belongs to a stored bot.
    static_cast<Xmpp::Bot*>(card.peer())->setIsPublic(true);
    EXPECT_TRUE(card.allowsForward());
    EXPECT_TRUE(card.allowsCopy());
}

TEST_F(PayloadMedia, BrokenCardContentPaintsAnEmptyCardWithTheDefaultAvatar) {
    // Four ways to be unusable: a syntax error, JSON that is an array, no text at all, and an
    // object with the right keys but values of the wrong type. All must end in empty fields and
    // not in a missing card.
    for (const char* content : {"{not json", "[1,2]", "", "{\"name\":7,\"nickname\":[]}"}) {
        HistoryItem* item =
            added(QStringLiteral("card-%1").arg(qHash(QString::fromLatin1(content))), QStringLiteral("u2_1"),
                  Xmpp::Message::Card, QString::fromLatin1(content));
        auto* card = mediaOf<HistoryContact>(item);
        ASSERT_TRUE(card) << content;
        EXPECT_TRUE(card->fields().name.isEmpty());
        EXPECT_TRUE(card->fields().nickname.isEmpty());
        EXPECT_FALSE(card->allowsForward());
        // The width does not depend on the texts, so an empty card is as wide as this one.
        EXPECT_EQ(card->maxWidth, 240);
        const QImage image = painted(item);
        // The default card avatar shows beside the empty texts.
        const int top = card->height - int(historyCardPaddingY) - int(historyCardAvatarSize) / 2;
        // The row is the middle of the avatar, counted up from the card's bottom by the padding
        // and half the avatar's size. The column lies 24 px in from the left padding.
        EXPECT_NE(image.pixel(int(historyCardPaddingX) + 24, top), qRgb(255, 255, 255)) << content;
    }
}

// Votes and reviews.

TEST_F(PayloadMedia, PollIdsAreIntegralNumbersOnly) {
    // An id of 0 stands for no usable id. Strings, fractions, booleans and null give 0 and are not
    // converted, while negative whole numbers pass. The upper limit is 2^53 - 1 =
    // 9007199254740991; a double cannot hold 2^53 + 1, which rounds to 2^53.
    const struct {
        const char* content;
        qint64 id;
    } cases[] = {
        {"{\"vote_id\":12}", 12},       {"{\"vote_id\":\"12\"}", 0},  {"{\"vote_id\":12.5}", 0},
        {"{\"vote_id\":-3}", -3},       {"{\"vote_id\":4294967296}", 4294967296LL},
        {"{\"vote_id\":1e300}", 0},     {"{\"vote_id\":null}", 0},     {"{}", 0},
        {"not json", 0},                {"{\"vote_id\":true}", 0},
        // The content keeps a 64-bit id as a JSON number: from 2^53 on, a
        // number may stand for a neighbouring id, so none is taken from it.
        {"{\"vote_id\":9007199254740991}", 9007199254740991LL},
        {"{\"vote_id\":9007199254740993}", 0},
        {"{\"vote_id\":-9007199254740993}", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readPollFields(QString::fromLatin1(c.content), "vote_id", "vote_subject").id, c.id) << c.content;
    }
    // With both keys present the review takes 31 from its own key and ignores the vote's 5.
    HistoryReview review(QStringLiteral("u2_1"), QStringLiteral("{\"review_id\":31,\"vote_id\":5}"));
    EXPECT_EQ(review.pollId(), 31);
}

TEST_F(PayloadMedia, AVoteSubjectIsCutThenShortenedToThreeLines) {
    // Shows the first of two steps alone: readPollFields() cuts 150 characters to 100 and adds no
    // dots. Shortening to three lines happens when the vote is built.
    const QString long150(150, QLatin1Char('a'));
    EXPECT_EQ(readPollFields(json({{"vote_subject", long150}}), "vote_id", "vote_subject").subject.size(), 100);
    // A wide subject ends in "..." and takes three lines at most.
    QString words;
    // Adds five characters a turn and stops at 150, past the cut at 100, so the vote starts from a
    // full 100 characters.
    while (words.size() < 150) {
        words += QStringLiteral("Word ");
    }
    HistoryVote vote(QStringLiteral("u2_1"), json({{"vote_subject", words}}));
    EXPECT_TRUE(vote.subject().endsWith(QStringLiteral("..."))) << vote.subject().toStdString();
    // At most the 100 characters left by the cut plus three dots.
    EXPECT_LE(vote.subject().size(), 103);
    EXPECT_EQ(vote.subjectLines(), 3);
    // Two characters are never shortened.
    HistoryVote tiny(QStringLiteral("u2_1"), json({{"vote_subject", "Hi"}}));
    EXPECT_EQ(tiny.subject(), QStringLiteral("Hi"));
}

TEST_F(PayloadMedia, SubjectLinesLeaveRoomForTwoOneOrNoOptions) {
    // Subjects grown word by word until they take 1, 2 and 3 lines.
    const StyleFont& font = historyVoteTitleFont;
    // Comes to 156 px. It has to equal the width in which the vote wraps its subject; otherwise
    // the samples measured here would take a different number of lines inside the vote.
    const int column = 250 - (56 + 10 + 14) - 14;
    // Indexed by the number of lines, so entry 0 stays unused.
    QString subjects[4];
    QString text;
    // Ends once a three-line sample exists. One short word is added per turn, so the text cannot
    // jump from one line to three and leave the two-line entry empty.
    while (subjects[3].isEmpty()) {
        text += QStringLiteral("lunch ");
        const int lines = RichText(font, text.trimmed(), plainRichTextOptions).heightForWidth(column) / font->height;
        // Only the first text for each count is kept, which is the shortest one. The trailing
        // space is trimmed so that it plays no part in the wrapping.
        if (lines >= 1 && lines <= 3 && subjects[lines].isEmpty()) {
            subjects[lines] = text.trimmed();
        }
    }
    for (int lines = 1; lines <= 3; ++lines) {
        HistoryVote vote(QStringLiteral("u2_1"), json({{"vote_subject", subjects[lines]}, {"vote_option1", "Pizza"}}));
        EXPECT_EQ(vote.subjectLines(), lines);
        // Subject and options share three lines: a subject of one line leaves two options, two
        // lines leave one, and three leave none.
        EXPECT_EQ(vote.shownOptions(), 3 - lines);
        // The option's text stays readable even where shownOptions() is 0. The second option was
        // not given and falls back on the default wording.
        EXPECT_EQ(vote.option1(), QStringLiteral("Pizza"));
        EXPECT_EQ(vote.option2(), langText(lng_group_vote_msg_option_2));
    }
    // Content that is no object: id 0, no subject, both default options.
    HistoryVote broken(QStringLiteral("u2_1"), QStringLiteral("[\"vote_subject\"]"));
    EXPECT_EQ(broken.pollId(), 0);
    EXPECT_TRUE(broken.subject().isEmpty());
    EXPECT_EQ(broken.shownOptions(), 2);
    EXPECT_EQ(broken.option1(), langText(lng_group_vote_msg_option_1));
}

// Subjects cut to 100 characters and shortened to three lines: the kept
// subject is the longest cut that fits, and its lines leave room for two,
// one or no options, as the kept text laid out on its own does.
TEST_F(PayloadMedia, ShortenedSubjectsKeepTheirLinesAndOptions) {
    const StyleFont& font = historyVoteTitleFont;
    const int column = 250 - (56 + 10 + 14) - 14;
    // The result is used as an index into optionsBelow, so it is held within 0 to 3.
    const auto linesOf = [&](const QString& text) {
        return qBound(0, RichText(font, text, plainRichTextOptions).heightForWidth(column) / font->height, 3);
    };
    // Compares heights and not the clamped count, because linesOf() would report 3 for a text of
    // four lines as well.
    const auto fits = [&](const QString& text) {
        return RichText(font, text, plainRichTextOptions).heightForWidth(column) <= 3 * font->height;
    };
    // Each cut of the first 100 characters tried, from the longest down.
    const auto longestFitting = [&](const QString& subject) {
        // A plain search that serves as the yardstick for the vote's own shortening. It lays out
        // each candidate in full, so it needs no assumption about how widths add up.
        const QString whole = subject.left(100);
        if (whole.size() <= 2 || fits(whole)) {
            return whole;
        }
        // A cut text always loses at least one character before the dots are added: from 100
        // characters the first try is 99 plus "...", 102 in all.
        int kept = whole.size() - 1;
        // The dots are measured with the text, since they can push the last word onto a fourth
        // line. The search stops at two characters whether or not those fit.
        while (kept > 2 && !fits(whole.left(kept) + QStringLiteral("..."))) {
            --kept;
        }
        return whole.left(kept) + QStringLiteral("...");
    };
    // Indexed by line count. An empty subject takes no line but still gets two options, the same
    // as a subject of one line.
    const int optionsBelow[] = {2, 2, 1, 0};
    // The kerned row matters because a pair's width is not the sum of its letters, so a cut worked
    // out letter by letter could differ from the laid-out one. The long word tests a break inside
    // a word.
    const struct {
        const char* name;
        QString subject;
    } cases[] = {
        {"150 letters", QString(150, QLatin1Char('a'))},
        {"150 narrow letters", QString(150, QLatin1Char('i'))},
        {"words past three lines", QStringLiteral("Team lunch on Friday at the new place ").repeated(4)},
        {"kerned pairs at the cut", QStringLiteral("AV To Ty Wa Yo LT P. F, ").repeated(6)},
        {"a long word on the last line", QStringLiteral("Vote on the ") + QString(60, QLatin1Char('m'))},
        {"one line", QStringLiteral("Lunch?")},
        {"two lines", QStringLiteral("Team lunch on Friday at the new place")},
        {"three lines", QStringLiteral("Team lunch on Friday at the new place by the river")},
        {"two characters", QStringLiteral("Hi")},
    };
    for (const auto& c : cases) {
        HistoryVote vote(QStringLiteral("u2_1"), json({{"vote_subject", c.subject}}));
        // Starts from the uncut subject, so the limit of 100 characters is applied here
        // independently of the vote.
        const QString expected = longestFitting(c.subject);
        EXPECT_EQ(vote.subject(), expected) << c.name;
        EXPECT_EQ(vote.subjectLines(), linesOf(expected)) << c.name;
        EXPECT_EQ(vote.shownOptions(), optionsBelow[linesOf(expected)]) << c.name;
    }
}

TEST_F(PayloadMedia, AVoteOrReviewOpensItsGroupsBoxAnywhereInTheBubble) {
    HistoryItem* vote = added(QStringLiteral("vote-1"), QStringLiteral("u2_1"), Xmpp::Message::GroupVote,
                              json({{"vote_id", 77}, {"vote_subject", "Team lunch on Friday?"}}));
    // Sent, while the vote above is received, so the loop meets both directions in the same group
    // chat.
    HistoryItem* review = added(QStringLiteral("review-1"), QStringLiteral("u2_1"), Xmpp::Message::GroupReview,
                                json({{"review_id", 78}, {"review_subject", "Quarter review"}}), Xmpp::Message::Send);
    ASSERT_TRUE(mediaOf<HistoryVote>(vote));
    ASSERT_TRUE(mediaOf<HistoryReview>(review));
    for (HistoryItem* item : {vote, review}) {
        const HistoryMedia* media = item->getMedia();
        EXPECT_EQ(media->maxWidth, 250);
        // The name line pushes the rest of the bubble down. Heights and hit points below are
        // counted from this offset, so the same checks serve an item with the line and one
        // without.
        const int top = item->showsSenderName() ? historyMsgNameFont->height + 7 : 0;
        // For a name font 18 px high this is 56 + 10 + 10 + 18 + 6 = 100 without the sender's
        // line, and 25 more, 125, with it.
        EXPECT_EQ(media->height, 56 + 10 + 10 + historyMsgNameFont->height + 6 + top);
        const TextLinkPtr link = linkAt(item, 100, top + 30);
        ASSERT_TRUE(link);
        // The cast must succeed for the review's link too; the two kinds are told apart by type(),
        // checked below.
        const auto* open = dynamic_cast<const GroupVoteOpenLink*>(link.get());
        ASSERT_TRUE(open);
        EXPECT_EQ(open->text(), QStringLiteral("u2_1"));
        EXPECT_EQ(open->voteId(), item == vote ? 77 : 78);
        EXPECT_EQ(QString(link->type()), item == vote ? QStringLiteral("GroupVoteOpenLink")
                                                       : QStringLiteral("GroupReviewOpenLink"));
        // Columns run from 0 to width - 1, so this is the first one outside the bubble.
        EXPECT_FALSE(linkAt(item, media->width, top + 30));
        EXPECT_FALSE(painted(item).isNull());
    }
    EXPECT_EQ(vote->getMedia()->previewPhrase(QStringLiteral("Ann"), false, true),
              QStringLiteral("Ann ") + langText(lng_in_dlg_vote_recv));
    // With true as the second argument the name is left out and the phrase for a sent message is
    // used.
    EXPECT_EQ(review->getMedia()->previewPhrase(QStringLiteral("Ann"), true, true), langText(lng_in_dlg_review_sent));
    // The sender's name line of a received group vote is the sender's link.
    const TextLinkPtr sender = linkAt(vote, 16, 7 + historyMsgNameFont->height / 2);
    ASSERT_TRUE(sender);
    EXPECT_EQ(QString(sender->type()), QStringLiteral("PeerLink"));
}

TEST_F(PayloadMedia, NothingIsPaintedOrHitBelowOnePixel) {
    HistoryItem* vote = added(QStringLiteral("vote-2"), QStringLiteral("u2"), Xmpp::Message::GroupVote,
                              json({{"vote_id", 1}}));
    HistoryItem* card = added(QStringLiteral("card-2"), QStringLiteral("u2"), Xmpp::Message::Card,
                              json({{"name", "u2"}}));
    for (HistoryItem* item : {vote, card}) {
        // The picture keeps the media's full size and only draw() is told a width of 0. A blank
        // result therefore means that nothing was drawn, not that there was no room to draw on.
        EXPECT_TRUE(blank(painted(item, false, 0)));
        TextLinkPtr link;
        int cursor = 0;
        // Called directly because linkAt() has no width to pass on. Link and cursor must come back
        // as they went in.
        item->getMedia()->getState(link, cursor, 5, 5, item, 0);
        EXPECT_FALSE(link);
        EXPECT_EQ(cursor, 0);
    }
}

// Link previews and shares.

Xmpp::Attachment articleAttachment(const QString& url, const QString& image = QString()) {
    // Title and description are fixed; the tests vary just the address and the picture. Without an
    // image argument the attachment names no picture.
    Xmpp::Attachment attachment;
    attachment.aTitle = QStringLiteral("Canteen opens a second floor");
    attachment.aUrl = url;
    attachment.aDesc = QStringLiteral("From Monday the canteen serves on two floors, with a salad bar upstairs.");
    attachment.aImgUrl = image;
    return attachment;
}

TEST_F(PayloadMedia, ALinkPreviewsHitAreasSpareTheMarginsAndTheSiteLine) {
    const Xmpp::Attachment attachment = articleAttachment(QStringLiteral("https://mp.weixin.qq.com/s/abc"));
    HistoryItem* item = added(QStringLiteral("page-1"), QStringLiteral("u2"), Xmpp::Message::Text,
                              QStringLiteral("see https://mp.weixin.qq.com/s/abc"), Xmpp::Message::Recv, &attachment);
    auto* page = mediaOf<HistoryWebPage>(item);
    ASSERT_TRUE(page);
    // articleAttachment() sets no site name, so this one is derived from the address.
    EXPECT_EQ(page->record()->appName, langText(lng_msg_article_site_wechat));
    EXPECT_EQ(page->maxWidth, 250);
    EXPECT_FALSE(page->isDisplayed());
    EXPECT_TRUE(page->mediaIsBusy());
    EXPECT_EQ(page->thumb(), blankImage());
    // An empty phrase is what makes the chat list use the message's own text, as checked next.
    EXPECT_TRUE(page->previewPhrase(QStringLiteral("Ann"), false, true).isEmpty());
    // The chat list falls back on the message's text.
    EXPECT_EQ(item->previewText(), QStringLiteral("see https://mp.weixin.qq.com/s/abc"));

    // All rows in the table are counted from this offset of 12 px.
    const int top = 7 + 5;
    const int url = historyWebPageSiteFont->height + 5;  // one line of address
    const int site = historyWebPageTitleFont->height;
    // Pairs of neighbouring points pin the edges down to the pixel. Across, the link covers x from
    // 10 to 219, since 250 - 31 is in and 250 - 30 is out. Down, it runs past the media's height
    // by one line of the skip font.
    const struct {
        int x, y;
        bool link;
    } points[] = {
        {9, top + 2, false},                    // the left margin
        {10, top + 2, true},                    // the address
        {250 - 31, top + 2, true},
        {250 - 30, top + 2, false},             // the right strip
        {100, top + url + site / 2, false},     // the site's name
        {100, top + url + site + 1, true},      // the title and below
        {100, page->height - 2, true},          // the time's row
        {100, page->height + historyWebPageSkipFont->height - 1, true},
        {100, page->height + historyWebPageSkipFont->height, false},
        {100, top - 1, false},
    };
    for (const auto& point : points) {
        int cursor = 0;
        const TextLinkPtr link = linkAt(item, point.x, point.y, &cursor);
        EXPECT_EQ(bool(link), point.link) << point.x << "," << point.y;
        // The cursor is the text cursor at every point of the table, also where there is no link.
        EXPECT_EQ(cursor, HistoryItem::CursorText);
        if (link) {
            // Compares the pointers: the hit must return the page's one link, not an equal copy.
            EXPECT_EQ(link, page->urlLink());
            EXPECT_EQ(link->text(), QStringLiteral("https://mp.weixin.qq.com/s/abc"));
        }
    }
    // Every text keeps inside the bubble.
    QImage wide(320, page->height + 20, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is read.
        QPainter p(&wide);
        page->draw(p, item, false);
    }
    EXPECT_TRUE(blank(wide.copy(page->maxWidth, 0, 320 - page->maxWidth, page->height)));

    // Without an address there is no link anywhere.
    const Xmpp::Attachment bare = articleAttachment(QString());
    HistoryItem* plain = added(QStringLiteral("page-2"), QStringLiteral("u2"), Xmpp::Message::Text,
                               QStringLiteral("no link here"), Xmpp::Message::Recv, &bare);
    ASSERT_TRUE(mediaOf<HistoryWebPage>(plain));
    EXPECT_FALSE(mediaOf<HistoryWebPage>(plain)->urlLink());
    // Goes on 20 px below the media, because the link of a page with an address also reaches past
    // the bottom.
    for (int y = 0; y < plain->getMedia()->height + 20; y += 3) {
        EXPECT_FALSE(linkAt(plain, 50, y));
    }
}

TEST_F(PayloadMedia, ALinkPreviewGrowsByItsPictureOnceLaidOutWithIt) {
    // The picture is named by a full web address here and by a key of the store below. Only the
    // key may reach the loader factory.
    const Xmpp::Attachment outside =
        articleAttachment(QStringLiteral("https://news.example/a"), QStringLiteral("https://tracker.example/p.png"));
    HistoryItem* tracked = added(QStringLiteral("page-3"), QStringLiteral("u2"), Xmpp::Message::Text,
                                 QStringLiteral("https://news.example/a"), Xmpp::Message::Recv, &outside);
    // An outside address fetches nothing.
    EXPECT_TRUE(loaders.isEmpty());
    EXPECT_FALSE(mediaOf<HistoryWebPage>(tracked)->loadedPicture());

    // This local hides the fixture's stored() for the rest of the test; added() still calls the
    // method.
    const Xmpp::Attachment stored = articleAttachment(QStringLiteral("https://news.example/b"), QStringLiteral("77,c0ffee"));
    HistoryItem* item = added(QStringLiteral("page-4"), QStringLiteral("u2"), Xmpp::Message::Text,
                              QStringLiteral("https://news.example/b"), Xmpp::Message::Recv, &stored);
    auto* page = mediaOf<HistoryWebPage>(item);
    ASSERT_TRUE(page);
    ASSERT_TRUE(loaders.contains(QStringLiteral("77,c0ffee")));
    const int before = page->height;
    // A paint while the loader is still waiting must not count the picture as shown.
    painted(item);
    EXPECT_FALSE(page->pictureShown());
    loaders.value(QStringLiteral("77,c0ffee"))->arrive();
    ASSERT_TRUE(page->loadedPicture());
    // Painting before the next layout keeps the old height.
    painted(item);
    EXPECT_EQ(page->height, before);
    // Only a layout takes the picture into the height. The arrival and the paint above leave the
    // height alone, so the items around the page do not shift in the middle of painting.
    item->resize(800);
    EXPECT_TRUE(page->pictureShown());
    // The picture adds its fitted height: the scale is the smaller of 220 / 400 = 0.55 and 160 /
    // 300 = 0.533, and 300 × 0.533 = 160.
    EXPECT_EQ(page->height, before + 160);
    // Drawn fitted into 220 × 160 at x 20: 400 × 300 becomes 213 × 160.
    const QImage image = painted(item);
    int left = -1;
    for (int x = 0; x < image.width() && left < 0; ++x) {
        // Looks along a row that crosses the picture for the first pixel in the colour of the test
        // picture. If there is none, left stays -1 and the check fails.
        if (image.pixelColor(x, page->height - 100) == QColor(Qt::darkCyan)) {
            left = x;
        }
    }
    EXPECT_EQ(left, 20);
}

TEST_F(PayloadMedia, AShareOpensOnlyWebAddressesAndShowsTheirHost) {
    // Only the first address is a web address. The others name a script, a local file, the
    // application's own scheme and nothing at all; they open nothing and add no host to the
    // footer.
    const struct {
        const char* url;
        const char* opened;  // null: nothing opens
        const char* footer;
    } cases[] = {
        {"https://docs.tarno.test/sheet/9", "shared https://docs.tarno.test/sheet/9", "Docs \u00b7 docs.tarno.test"},
        {"javascript:alert(document.cookie)", nullptr, "Docs"},
        {"file:///home/u/.ssh/id_rsa", nullptr, "Docs"},
        {"tarnovelix://join?group=1", nullptr, "Docs"},
        {"", nullptr, "Docs"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString content = json({{"vk_share_web_url", c.url},
                                      {"vk_share_web_title", "Budget 2027"},
                                      {"vk_share_web_des", "The sheet everyone edits"},
                                      {"vk_share_app_name", "Docs"},
                                      {"vk_share_app_icon", "http://cdn.example/icon.png"},
                                      {"vk_share_web_thumb", "77,thumb"}});
        HistoryItem* item = added(QStringLiteral("share-%1").arg(n++), QStringLiteral("u2"), Xmpp::Message::Share,
                                  content);
        auto* share = mediaOf<HistoryShare>(item);
        ASSERT_TRUE(share) << c.url;
        EXPECT_EQ(share->footerText(), QString::fromUtf8(c.footer)) << c.url;
        // The shell records for the whole test, so it is emptied to leave only this row's clicks.
        shell.calls.clear();
        const TextLinkPtr link = linkAt(item, 50, 30);
        // The link exists even for an address that must not open; the refusal comes when it is
        // clicked.
        ASSERT_TRUE(link) << c.url;
        // Only the left button opens. Two clicks with a single expected call show that the right
        // one did nothing.
        link->onClick(Qt::RightButton);
        link->onClick(Qt::LeftButton);
        EXPECT_EQ(shell.calls, c.opened ? QStringList{QString::fromLatin1(c.opened)} : QStringList()) << c.url;
    }
    // The page's picture from an outside address is never fetched; the
    // application's icon from the store is.
    EXPECT_FALSE(loaders.contains(QStringLiteral("http://cdn.example/icon.png")));
    // Named by a key of the store, so it is requested, unlike the web address checked above.
    EXPECT_TRUE(loaders.contains(QStringLiteral("77,thumb")));
}

TEST_F(PayloadMedia, AShareKeepsItsTitleToTwoLinesAndItsTimeAtTheFixedRight) {
    QString title;
    while (title.size() < 300) {
        title += QStringLiteral("Quarterly budget ");
    }
    // The title is compared exactly below, so the space left by the loop has to go.
    title = title.trimmed();
    HistoryItem* item = added(QStringLiteral("share-long"), QStringLiteral("u2"), Xmpp::Message::Share,
                              json({{"vk_share_web_url", "https://docs.tarno.test/x"},
                                    {"vk_share_web_title", title},
                                    {"vk_share_app_name", "Docs"}}));
    auto* share = mediaOf<HistoryShare>(item);
    ASSERT_TRUE(share);
    const int lineHeight = historyWebPageTitleFont->height;
    // The title would need far more than two lines but counts for two. With a title line of 20 px
    // and a skip font of 18 px this is 60 + 20 + 40 + 5 + 18 = 143.
    EXPECT_EQ(share->height, 60 + 20 + 2 * lineHeight + 5 + historyWebPageSkipFont->height);
    // The shortening applies to the bubble only; the preview carries the title in full.
    EXPECT_EQ(share->previewString(), langText(lng_in_dlg_share_pre) + title);
    EXPECT_EQ(item->previewText(), langText(lng_in_dlg_share_pre) + title);
    EXPECT_FALSE(share->isDisplayed());
    EXPECT_TRUE(share->mediaIsBusy());
    // Its hit area: from 10 px in, to 30 px short of the right and above
    // the footer.
    const int W = share->width < 400 ? share->width : 400;
    EXPECT_TRUE(linkAt(item, 10, 10));
    EXPECT_FALSE(linkAt(item, 9, 10));
    EXPECT_FALSE(linkAt(item, W - 30, 10));
    EXPECT_FALSE(linkAt(item, 50, share->height - historyWebPageSkipFont->height - 10));
    // The last row that still hits, one above the miss tested just before.
    EXPECT_TRUE(linkAt(item, 50, share->height - historyWebPageSkipFont->height - 11));

    // Painted 300 wide, the time still ends against 400 - 10.
    QImage image(400, share->height + 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        share->draw(p, item, false, 300);
    }
    // Columns are visited from left to right, so the last one noted is the rightmost with paint.
    // The band runs from 20 px above the share's bottom to 10 px below it, where the time is.
    int rightmost = -1;
    for (int x = 300; x < 400; ++x) {
        for (int y = share->height - 20; y < share->height + 10; ++y) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                rightmost = x;
            }
        }
    }
    // Paint beyond 300 shows that the time did not move in with the narrower width.
    EXPECT_GT(rightmost, 300);
    EXPECT_LT(rightmost, 400 - 10 - int(historyMsgInfoSkip.x()));
}


TEST_F(PayloadMedia, AnIdleChatOfLinkPreviewsAsksForNothingOnceLoaded) {
    std::vector<HistoryItem*> items;
    // Twenty different keys, so each preview gets a loader of its own and none replaces another in
    // the hash.
    for (int i = 0; i < 20; ++i) {
        const Xmpp::Attachment attachment = articleAttachment(QStringLiteral("https://news.example/%1").arg(i),
                                                              QStringLiteral("77,idle%1").arg(i));
        items.push_back(added(QStringLiteral("idle-%1").arg(i), QStringLiteral("u2"), Xmpp::Message::Text,
                              QStringLiteral("https://news.example/%1").arg(i), Xmpp::Message::Recv, &attachment));
    }
    // The pictures arrive before the first paint, while the layouts made in added() are still
    // those without a picture.
    for (HeldLoader* loader : loaders) {
        loader->arrive();
    }
    for (HistoryItem* item : items) {
        painted(item);
    }
    // A width other than the 800 used by added(), so the chat is laid out again, this time with
    // the pictures at hand.
    Histories::find(QStringLiteral("u2"))->resize(801);
    // Runs the event loop, so that work started by the first paints can finish before the quiet
    // state is checked.
    QTest::qWait(300);
    for (HistoryItem* item : items) {
        // Laid out with its picture, a paint asks for no new layout, and no
        // animation repaints it.
        painted(item);
        EXPECT_TRUE(mediaOf<HistoryWebPage>(item)->pictureShown()) << item->id().toStdString();
        EXPECT_FALSE(ItemAnimations::instance().contains(item));
    }
}

}  // namespace
