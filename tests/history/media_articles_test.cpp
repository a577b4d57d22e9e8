// The channel-article items: the card group of a channel's own chat and
// the compact bubble of a forwarded article.

#include "held_loader.h"
#include "history_fixture.h"
#include "rich_text_compare.h"

#include "gui/image.h"
#include "history/history_message.h"
#include "history/media_articles.h"
#include "history/shortened_text.h"
#include "style/style_constants.h"
#include "xmpp/model/channel.h"
#include "xmpp/store/peerstore.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Builds the content of an article message: a compact JSON array of articles numbered from 0, so
// the third has the id "a2", the title "Title 2" and the key "77,00000002". From the eleventh on
// the keys are one digit longer but still differ from each other. firstTitle replaces the title of
// article 0 alone, and an empty one keeps "Title 0".
QString articlesJson(int count, bool oneClosed = false, const QString& firstTitle = QString()) {
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        QJsonObject article{{"article_id", QStringLiteral("a%1").arg(i)},
                            {"title", i == 0 && !firstTitle.isEmpty() ? firstTitle : QStringLiteral("Title %1").arg(i)},
                            {"digest", QStringLiteral("Digest of article %1").arg(i)},
                            {"title_img_key", QStringLiteral("77,0000000%1").arg(i)},
                            {"channel_inner_id", QStringLiteral("c9")},
                            {"update_time", 1700000000 + i},
                            {"channel_name", QStringLiteral("News")}};
        if (oneClosed && i == count - 1) {
            // Just the last article gets this field. The others leave it out, so a missing value
            // has to count as allowed.
            article.insert(QStringLiteral("allow_forwarding"), false);
        }
        array.append(article);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Makes laid-out items from article content and keeps alive those messages that the store did not
// take.
class ArticleItems : public HistoryTest {
protected:
    // Takes a message the whole way: into the store, then given its type and content, then into
    // the history, which is laid out 800 wide. Type and content must be set before
    // addNewMessage(), as the item is built from them, and the resize must come before a test
    // reads positions. The item is returned by looking it up under its chat and id.
    HistoryItem* added(const QString& id, const QString& chat, const QString& content) {
        Xmpp::Message* message = stored(id, chat, at(6, 8));
        message->setType(Xmpp::Message::ChannelArticle);
        message->setContent(content);
        // The store keeps no message of a channel it does not follow.
        if (messages()->message(id) != message) {
            // Held here only when the store does not have it, so that a message has one owner.
            unkept_.emplace_back(message);
        }
        Histories::addNewMessage(message, MessageAddMode::Appended);
        Histories::find(chat)->resize(800);
        return historyItem(chat, id);
    }
    void TearDown() override {
        // The base class clears the histories first. The messages go after that, so no item
        // outlives the message it was made from.
        HistoryTest::TearDown();
        unkept_.clear();
    }
    std::vector<std::unique_ptr<Xmpp::Message>> unkept_;

    // Has to run before a message for channel_9 is added, so that the store already follows the
    // channel.
    void addChannel() {
        Xmpp::XmppPeerStorage::instance()->addChannel(Xmpp::Channel(QStringLiteral("channel_9")), false);
    }
};

TEST_F(ArticleItems, ThreeArticlesMakeACentredCardWhoseGapsOpenNothing) {
    addChannel();
    ASSERT_TRUE(Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("channel_9")));
    HistoryItem* item = added(QStringLiteral("art-3"), QStringLiteral("channel_9"), articlesJson(3));
    // The channel's own chat gives the card group; the same content in a contact's chat or a group
    // gives the compact HistoryArticle.
    auto* articles = dynamic_cast<HistoryArticles*>(item->getMedia());
    ASSERT_TRUE(articles);
    // The first article takes 190 px and each further row 70, so three make 190 + 2 * 70 = 330.
    EXPECT_EQ(articles->height, 330);
    EXPECT_EQ(articles->maxWidth, 400);
    const HistoryMessage::Bubble bubble = item->toHistoryMessage()->bubble();
    // Centred in the 800 that added() lays the chat out at, the card starts at 200.
    EXPECT_EQ(bubble.left, (800 - 400) / 2);
    EXPECT_EQ(articles->previewLine(), QStringLiteral("Title 0"));

    // Gives the id of the article whose link lies under a point, or an empty string where there is
    // none. The point counts from the card's own corner, not from the chat's, so 100 is inside the
    // card although the bubble starts at 200.
    auto linkAt = [&](int x, int y) {
        TextLinkPtr link;
        int cursor = 0;
        articles->getState(link, cursor, x, y, item);
        return link ? link->text() : QString();
    };
    EXPECT_EQ(linkAt(100, 100), QStringLiteral("a0"));
    // Row 1 starts at 190: its 10 px bands are no link.
    EXPECT_TRUE(linkAt(100, 195).isEmpty());
    EXPECT_EQ(linkAt(100, 215), QStringLiteral("a1"));
    // Row 1 ends and row 2 begins at 260. 255 lies in the lower band of the one and 265 in the
    // upper band of the other, so neither opens an article.
    EXPECT_TRUE(linkAt(100, 255).isEmpty());
    EXPECT_TRUE(linkAt(100, 265).isEmpty());
    EXPECT_EQ(linkAt(100, 285), QStringLiteral("a2"));
    // x = 10 is in the side margin, where even the height of the first cover gives no link.
    EXPECT_TRUE(linkAt(10, 100).isEmpty());
    EXPECT_TRUE(articles->allowsForward());
}

TEST_F(ArticleItems, OneClosedArticleKeepsTheMessageFromTravelling) {
    HistoryItem* item = added(QStringLiteral("art-closed"), QStringLiteral("u2"), articlesJson(3, true));
    // Two of the three articles may travel, but permission goes by message: one closed article
    // holds back the forward and the copy of all of them. The item itself must give the same
    // answer as its media.
    EXPECT_FALSE(item->getMedia()->allowsForward());
    EXPECT_FALSE(item->getMedia()->allowsCopy());
    EXPECT_FALSE(item->allowsForward());
    HistoryItem* open = added(QStringLiteral("art-open"), QStringLiteral("u2"), articlesJson(2));
    EXPECT_TRUE(open->allowsForward());
}

TEST_F(ArticleItems, AForwardedArticleIsACompactBubble) {
    HistoryItem* item = added(QStringLiteral("art-fwd"), QStringLiteral("u2_1"), articlesJson(1));
    auto* article = dynamic_cast<HistoryArticle*>(item->getMedia());
    ASSERT_TRUE(article);
    EXPECT_EQ(article->maxWidth, 300);
    EXPECT_EQ(article->previewLine(), QStringLiteral("[Channel]Title 0"));
    // The name is joined with a bare colon and no space, in front of the same line that
    // previewLine() gives.
    EXPECT_EQ(article->previewPhrase(QStringLiteral("Ann"), false, true), QStringLiteral("Ann:[Channel]Title 0"));
    // Re-written with the article's keys in order.
    EXPECT_EQ(article->content(), QStringLiteral("[") + article->articles().front().toJsonText().mid(1).chopped(1) +
                                      QStringLiteral("]"));
    TextLinkPtr link;
    int cursor = 0;
    // 30 px above the bottom edge there is nothing to open. The link is expected further up, 12 px
    // past the height of one name line.
    article->getState(link, cursor, 100, article->height - 30, item);
    EXPECT_FALSE(link);
    article->getState(link, cursor, 100, historyMsgNameFont->height + 12, item);
    ASSERT_TRUE(link);
    EXPECT_EQ(QString(link->type()), QStringLiteral("ChannelArticleOpenLink"));
    // The cursor state is reported apart from the link: this point has a link and still answers
    // CursorTime.
    EXPECT_EQ(cursor, HistoryItem::CursorTime);
}

// A sender picks how many articles a forwarded message lists and which
// pictures they name; the bubble shows the first one's cover only.
TEST_F(ArticleItems, OnlyTheCoversShownAreFetched) {
    // Writes down its key when started instead of fetching. Since arrive() is not called, its
    // picture stays pending and done() stays false.
    struct StartedLoader : HeldLoader {
        StartedLoader(QStringList* started, QString key) : HeldLoader(pngOf(60, 60)), started_(started), key_(key) {}
        void start() override { *started_ << key_; }
        QStringList* started_;
        QString key_;
    };
    // Empties the global factory however the test ends, also when an ASSERT returns early.
    // Otherwise later tests would call a lambda that refers to a list which no longer exists.
    struct FactoryReset {
        ~FactoryReset() { cloudImageLoaderFactory() = {}; }
    } reset;
    QStringList started;
    cloudImageLoaderFactory() = [&started](const QString&, const QString& key, qint32, bool, const QString&) {
        return new StartedLoader(&started, key);
    };
    const QString content = articlesJson(40);
    addChannel();
    HistoryItem* forwarded = added(QStringLiteral("art-many-fwd"), QStringLiteral("u2"), content);
    ASSERT_TRUE(dynamic_cast<HistoryArticle*>(forwarded->getMedia()));
    // An image of height 0 is null and cannot be painted on, hence at least one row.
    QImage canvas(800, qMax(forwarded->height, 1), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&canvas);
        forwarded->draw(p, 0);
    }
    // Checked after a paint as well, so a cover first asked for while drawing would show up too.
    // Of 40 articles only the first key may be in the list.
    EXPECT_EQ(started.join(QLatin1Char(' ')).toStdString(), "77,00000000");
    started.clear();
    HistoryItem* own = added(QStringLiteral("art-many-own"), QStringLiteral("channel_9"), content);
    ASSERT_TRUE(dynamic_cast<HistoryArticles*>(own->getMedia()));
    // The card group lists every article, so all 40 covers are started, and that without the test
    // drawing the item.
    EXPECT_EQ(started.size(), 40);
}

TEST_F(ArticleItems, TitlesAreCutAndShortenedToTheirLines) {
    const StyleFont& font = historyArticlesTitleFont;
    const QString narrow = QString(150, QLatin1Char('i'));
    // The numbers after the font are the width, the lines allowed, the most characters kept and
    // the characters dropped per step.
    const QString fitted = shortenedText(narrow, font, 370, 2, 100, 1).text();
    // The 150 letters are first held to 100, which fit into two lines. That first limit adds no
    // "...", which appears only when the text is too tall.
    EXPECT_EQ(fitted, QString(100, QLatin1Char('i')));
    QString wide;
    while (wide.size() < 150) {
        wide += QStringLiteral("WWW ");
    }
    const QString cut = shortenedText(wide, font, 370, 2, 100, 1).text();
    EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
    EXPECT_LE(RichText(font, cut, plainRichTextOptions).heightForWidth(370), 2 * font->height);
    // One character more would not fit: the longest that does.
    const QString longer = wide.left(cut.size() - 3 + 1) + QStringLiteral("...");
    EXPECT_GT(RichText(font, longer, plainRichTextOptions).heightForWidth(370), 2 * font->height);
    // A text of two characters comes back whole, even at a width of 1.
    EXPECT_EQ(shortenedText(QStringLiteral("WW"), font, 1, 1, 100, 1).text(), QStringLiteral("WW"));
    // The digest drops two characters a step.
    const QString digest = shortenedText(wide + wide, historyArticleDigestFont, 205, 3, 120, 2).text();
    ASSERT_TRUE(digest.endsWith(QStringLiteral("...")));
    // Starting from 120 in steps of two, the kept part can be 118, 116 and so on, so its distance
    // from 120 is even.
    EXPECT_EQ((120 - (digest.size() - 3)) % 2, 0);
}

// Wherever the search starts, it ends at the longest cut that fits: the
// same answer as trying every cut from the longest down, laid out as that
// cut is when laid out whole. The texts include what the estimate and the
// layout of a cut from the whole text's words must not get wrong: cuts
// inside words and inside surrogate pairs and emoji, a link, right-to-left
// and CJK lines, line feeds, spaces the layout drops and a word wider than
// a line.
TEST_F(ArticleItems, ShortenedTextIsTheLongestCutThatFits) {
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    QString emoji, surrogates;
    for (int i = 0; i < 12; ++i) {
        emoji += QStringLiteral("go %1%2 ").arg(i % 2 ? grin : family).arg(i);
        // A space follows the pairs at i = 0, 3, 6 and 9 and an x otherwise, which joins several
        // pairs into one long word for cuts to fall into.
        surrogates += QString::fromUtf8("\xF0\x9D\x90\x80\xF0\x9D\x90\x81") + QLatin1Char(i % 3 ? 'x' : ' ');
    }
    const QString texts[] = {
        QString(60, QLatin1Char('W')) + QStringLiteral(" tail"),
        QStringLiteral("Quarterly planning review for the infrastructure department, "
                       "second round, with the budget figures attached and the notes"),
        QStringLiteral("a bb ccc dddd eeeee ffffff ggggggg hhhhhhhh iiiiiiiii jjjjjjjjjj kkkkkkkkkkk"),
        emoji,
        surrogates,
        QStringLiteral("See https://news.tarno.test/articles/2026/quarterly-budget-review?id=77 and "
                       "mail budget@tarno.test before Friday"),
        QString::fromUtf8("\xD7\xA1\xD7\xA7\xD7\x99\xD7\xA8\xD7\xAA \xD7\xAA\xD7\xA7\xD7\xA6\xD7\x99\xD7\x91 "
                          "\xD7\xA8\xD7\x91\xD7\xA2\xD7\x95\xD7\xA0\xD7\x99\xD7\xAA ")
            .repeated(5),
        QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xA7\xD8\xAC\xD8\xB9\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x85\xD9\x8A\xD8\xB2\xD8\xA7\xD9\x86\xD9\x8A\xD8\xA9 "
                          "budget ")
            .repeated(6),
        QString::fromUtf8("\xE5\xAD\xA3\xE5\xBA\xA6\xE9\xA2\x84\xE7\xAE\x97\xE5\xAE\xA1\xE6\xA0\xB8\xE4\xBC\x9A\xE8\xAE\xAE").repeated(8),
        QStringLiteral("First line of the notes\n   indented second line of the notes\nthird\tline with a tab"),
        QStringLiteral("short ") + QString(80, QLatin1Char('m')) + QStringLiteral(" end"),
        // Pairs a font sets closer beside the "...".
        QStringLiteral("TYPE VALLEY WAVY AVATAR Tuesday PTA: T.V. Yo-yo F.Y.I. rr.ff.yy.ww.vv. LT.AV.WA.Ty.Vo.Pa."),
    };
    // Each cut tried, from the longest down, until one fits.
    const auto tryingEveryCut = [](const QString& whole, const StyleFont& font, int width, int lines, int step) {
        const int limit = lines * font->height;
        // A text that fits stays as it is; the dots are tried only after this fails.
        if (RichText(font, whole, plainRichTextOptions).heightForWidth(width) <= limit) {
            return whole;
        }
        // The most steps that may be taken, rounded up, so that one or two characters remain: 100
        // characters in steps of 2 give 49 and leave 2, 99 also give 49 and leave 1. The loop
        // stops there whether or not that last cut fits.
        const int most = (whole.size() - 2 + step - 1) / step;
        int steps = 1;
        while (steps < most &&
               RichText(font, whole.left(whole.size() - steps * step) + QStringLiteral("..."), plainRichTextOptions)
                       .heightForWidth(width) > limit) {
            ++steps;
        }
        // left() returns the whole string for a negative count, so the count is held at 0 or
        // above.
        return whole.left(qMax(0, whole.size() - steps * step)) + QStringLiteral("...");
    };
    // The fonts of article titles and digests and of vote subjects.
    for (const StyleFont* font : {&historyArticlesTitleFont, &historyArticleDigestFont, &historyVoteTitleFont}) {
        for (const QString& text : texts) {
            for (const int lines : {2, 3}) {
                // With three fonts, twelve texts, two line limits and two steps these eight widths
                // make 1152 comparisons, so a failure names its own combination.
                for (const int width : {40, 97, 150, 156, 205, 233, 270, 370}) {
                    for (const int step : {1, 2}) {
                        // Cut to 100 beforehand, because shortenedText() is given the same limit
                        // and the slow search knows nothing of it.
                        const QString expected = tryingEveryCut(text.left(100), *font, width, lines, step);
                        // Compares the layouts at this width and not just the strings, as equal
                        // text could still be broken or placed differently.
                        EXPECT_TRUE(sameLayout(shortenedText(text, *font, width, lines, 100, step),
                                               RichText(*font, expected, plainRichTextOptions), width))
                            << (*font)->size << " px, " << lines << " lines, width " << width << " step " << step
                            << ": " << text.toStdString();
                    }
                }
            }
        }
    }
}

TEST_F(ArticleItems, CoversComeOnlyFromTheStoreAndAnyShapeIsDrawn) {
    // A key is a plain name, with or without a folder. The refused ones carry a scheme, start with
    // two slashes or are empty.
    EXPECT_TRUE(isObjectStoreKey(QStringLiteral("77,00000001")));
    EXPECT_TRUE(isObjectStoreKey(QStringLiteral("covers/a1.jpg")));
    EXPECT_FALSE(isObjectStoreKey(QStringLiteral("https://tracker.example/p.gif")));
    EXPECT_FALSE(isObjectStoreKey(QStringLiteral("//tracker.example/p.gif")));
    EXPECT_FALSE(isObjectStoreKey(QStringLiteral("data:image/png;base64,AAAA")));
    EXPECT_FALSE(isObjectStoreKey(QString()));
    HistoryArticles outside(QStringLiteral("channel_9"),
                            QStringLiteral("[{\"article_id\":\"x\",\"title_img_key\":\"http://10.0.0.1/admin\"},"
                                           "{\"article_id\":\"y\",\"title_img_key\":\"77,01\"}]"));
    const std::vector<ArticleRecord>& records = outside.articles();
    ASSERT_EQ(records.size(), 2u);
    // An article with a refused key stays in the list and merely has no cover, so the records keep
    // their number and order.
    EXPECT_FALSE(records[0].cover);
    EXPECT_TRUE(records[1].cover);
    // A single object outside an array is not read as one article; it gives no records.
    EXPECT_TRUE(readArticles(QStringLiteral("{\"article_id\":\"x\"}")).empty());

    QImage canvas(400, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    // Far too wide, far too tall, a single pixel and exactly the size of the area. Scaling must
    // not round a side down to nothing, so the point near the middle of the area has to turn red
    // for each of them.
    for (const QSize size : {QSize(5000, 2), QSize(2, 5000), QSize(1, 1), QSize(370, 175)}) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::red);
        std::unique_ptr<Image> cover(imageFromPixmap(pixmap, "PNG"));
        paintArticleCover(p, cover.get(), 15, 15, 370, 175);
        EXPECT_EQ(canvas.pixelColor(200, 100), QColor(Qt::red)) << size.width() << "x" << size.height();
        // Back to white, so that red left by one shape cannot pass for the next.
        canvas.fill(Qt::white);
    }
    std::unique_ptr<Image> empty(imageFromPixmap(QPixmap(), "PNG"));
    paintArticleCover(p, empty.get(), 15, 15, 370, 175);
    // An empty picture paints nothing and leaves the white from the end of the loop.
    EXPECT_EQ(canvas.pixelColor(200, 100), QColor(Qt::white));
}

}  // namespace
