// The attention list's model, its delegate, the view's scroller bar and the
// calendar and user-id helpers, offscreen on the real stores.
#include "history_fixture.h"

#include "core/qt_printers.h"

#include "core/calendar_days.h"
#include "core/text_checks.h"
#include "historyUI/attention_delegate.h"
#include "historyUI/attention_model.h"
#include "historyUI/attention_node.h"
#include "historyUI/attention_scroller_bar.h"
#include "historyUI/attention_tree_view.h"
#include "historyUI/attention_watermark.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

#include <memory>

namespace {

// A message node of a fixed time and height, standing for the message
// kinds in tests of the tree alone.
class StubMessageNode : public HistoryItemBase {
public:
    // The id goes to the base class; the time alone decides where the model files the node, and
    // the kind lets one class pass for a text, a voice message or a tip.
    StubMessageNode(const QString& id, qint64 time, int kind = Text)
        : HistoryItemBase(id), time_(time), kind_(kind) {}
    int type() const override { return kind_; }
    qint64 sortTime() const override { return time_; }
    // The same height at any width, so a test can work out sums such as 9 * 20 by hand.
    int layoutHeight(int) override { return 20; }
    void paint(QPainter*, const NodePaintContext&) override {}

private:
    qint64 time_;
    int kind_;
};

qint64 ms(const QDateTime& when) {
    return when.toMSecsSinceEpoch();
}

// Each test starts with an empty model under Qt's model tester, fills it through add() and
// compares the whole tree as one line of text from layout(). The tester follows every change, so a
// wrong row count or a missing signal fails a test that only looks at the order.
class AttentionModelTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        model_ = std::make_unique<HistoryModel>();
        // Fatal ends the run at the first broken rule of the model interface, at the change that
        // caused it.
        tester_ = std::make_unique<QAbstractItemModelTester>(model_.get(),
                                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override {
        // The tester watches the model and goes first; the model and its nodes go before the base
        // class takes its stores down.
        tester_.reset();
        model_.reset();
        HistoryTest::TearDown();
    }

    // The node is handed to the model, and no test deletes it. The returned pointer is for
    // comparing and for finding its index.
    StubMessageNode* add(const QString& id, qint64 time, int kind = HistoryItemBase::Text) {
        auto* node = new StubMessageNode(id, time, kind);
        model_->addItem(node);
        return node;
    }

    // The root's rows as "space", "day:<date>[ids]".
    QString layout() const {
        QStringList rows;
        for (const HistoryItemBase* row : model_->root()->children()) {
            if (row->type() == HistoryItemBase::Space) {
                rows << QStringLiteral("space");
                continue;
            }
            QStringList ids;
            for (const HistoryItemBase* child : row->children()) {
                ids << child->id();
            }
            // The day is taken from the header's own time and read as local time, so a header
            // filed at a wrong midnight shows up as a wrong date.
            const QString day = QDateTime::fromMSecsSinceEpoch(row->sortTime()).date().toString(Qt::ISODate);
            rows << QStringLiteral("%1[%2]").arg(day, ids.join(QLatin1Char(' ')));
        }
        return rows.join(QLatin1Char('|'));
    }

    std::unique_ptr<HistoryModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(AttentionModelTest, TheFirstMessageBringsBothSpacersAndItsDayHeader) {
    StubMessageNode* node = add(QStringLiteral("a"), ms(at(5, 10)));
    EXPECT_EQ(layout(), QStringLiteral("space|2026-03-05[a]|space"));
    const QList<HistoryItemBase*>& rows = model_->root()->children();
    EXPECT_EQ(rows.at(0)->id(), QStringLiteral("HistoryItemSpaceKey:0:1"));
    // The ids end in 1 and 10, the same two heights that contentHeight() counts for the spacers in
    // the next test.
    EXPECT_EQ(rows.at(2)->id(), QStringLiteral("HistoryItemSpaceKey:4527120000000:10"));
    // A header's id holds its local midnight in milliseconds, so there is one id for each day and
    // messages of the same day lead to the same header.
    EXPECT_EQ(rows.at(1)->id(), QStringLiteral("DateKeyPrefix:%1").arg(ms(at(5, 0))));
    EXPECT_EQ(rows.at(1)->sortTime(), ms(at(5, 0)));
    EXPECT_EQ(model_->itemById(QStringLiteral("a")), node);
    const QModelIndex index = model_->indexOf(node);
    EXPECT_EQ(index.row(), 0);
    // The tree has two levels: the message is row 0 of its day, and the day is row 1 of the root
    // because the upper spacer is row 0.
    EXPECT_EQ(model_->parent(index).row(), 1);
    // Enabled only: rows can't be selected, and neither data() nor setData() gives access to a
    // node. Rows come in through the model's own methods, as insertRows() refuses too.
    EXPECT_EQ(model_->flags(index), Qt::ItemIsEnabled);
    EXPECT_FALSE(model_->data(index, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model_->setData(index, 1));
    EXPECT_FALSE(model_->insertRows(0, 1));
    // A row past the end gives an invalid index, not one that points to no node.
    EXPECT_FALSE(model_->index(7, 0).isValid());
}

TEST_F(AttentionModelTest, MessagesAreFiledUnderTheirLocalDayInTimeOrder) {
    struct Step {
        const char* id;
        QDateTime when;
        const char* layout;
    };
    const QDateTime midnight(QDate(2026, 3, 6), QTime(0, 0));
    // The steps build on each other: every layout is the whole tree after all steps so far. "h"
    // has the time of "a" and "g" and lands between them, so messages of equal time don't stay in
    // the order they arrived.
    const Step steps[] = {
        {"a", at(5, 12), "space|2026-03-05[a]|space"},
        {"b", at(5, 9), "space|2026-03-05[b a]|space"},
        {"c", at(6, 8), "space|2026-03-05[b a]|2026-03-06[c]|space"},
        {"d", at(3, 23, 59), "space|2026-03-03[d]|2026-03-05[b a]|2026-03-06[c]|space"},
        // Exactly at a local midnight: the day that midnight starts.
        {"e", midnight, "space|2026-03-03[d]|2026-03-05[b a]|2026-03-06[e c]|space"},
        {"f", midnight.addMSecs(-1), "space|2026-03-03[d]|2026-03-05[b a f]|2026-03-06[e c]|space"},
        // Equal times are all kept, each new one after the equal one found.
        {"g", at(5, 12), "space|2026-03-03[d]|2026-03-05[b a g f]|2026-03-06[e c]|space"},
        {"h", at(5, 12), "space|2026-03-03[d]|2026-03-05[b a h g f]|2026-03-06[e c]|space"},
        // Before 1970 is earlier than every day, not after the spacer.
        {"old", QDateTime(QDate(1969, 7, 20), QTime(20, 17)),
         "space|1969-07-20[old]|2026-03-03[d]|2026-03-05[b a h g f]|2026-03-06[e c]|space"},
    };
    for (const Step& step : steps) {
        add(QString::fromLatin1(step.id), ms(step.when));
        EXPECT_EQ(layout(), QString::fromLatin1(step.layout)) << step.id;
    }
    // "old" was added last but is the earliest, so the first message goes by time and not by
    // arrival.
    EXPECT_EQ(model_->firstMessageId(), QStringLiteral("old"));
    // 1 and 10 px for the spacers, 20 px for each of the nine messages and four day headers, that
    // is 191 px and four times a header's height. All headers count as equally high, so the first
    // one stands for them.
    EXPECT_EQ(model_->contentHeight(), 1 + 10 + 9 * 20 + 4 * model_->root()->children().at(1)->layoutHeight(-1));
}

TEST_F(AttentionModelTest, RemovingADaysLastMessageRemovesItsHeader) {
    add(QStringLiteral("a"), ms(at(5, 10)));
    add(QStringLiteral("b"), ms(at(5, 11)));
    add(QStringLiteral("c"), ms(at(6, 10)));
    // An id the model doesn't know changes nothing.
    model_->removeItemById(QStringLiteral("nobody"));
    EXPECT_EQ(layout(), QStringLiteral("space|2026-03-05[a b]|2026-03-06[c]|space"));
    // "c" was alone on its day, so the header goes with it. Removing "a" below leaves "b", and the
    // header stays.
    model_->removeItemById(QStringLiteral("c"));
    EXPECT_EQ(layout(), QStringLiteral("space|2026-03-05[a b]|space"));
    EXPECT_FALSE(model_->hasItem(QStringLiteral("c")));
    model_->removeItemById(QStringLiteral("a"));
    EXPECT_EQ(layout(), QStringLiteral("space|2026-03-05[b]|space"));
    // Removing rows directly leaves the header; rows past the end are skipped.
    const QModelIndex day = model_->index(1, 0);
    EXPECT_FALSE(model_->removeRows(3, 2, day));
    // Five rows are asked for and one is there: the count is cut to what exists, and the call
    // still reports success. Starting at row 3 removed nothing and reported failure.
    EXPECT_TRUE(model_->removeRows(0, 5, day));
    EXPECT_EQ(layout(), QStringLiteral("space|2026-03-05[]|space"));

    model_->clear();
    // clear() takes the spacers away too, so the next message has to bring both of them and its
    // header again.
    EXPECT_EQ(model_->rowCount(), 0);
    EXPECT_TRUE(model_->firstMessageId().isEmpty());
    add(QStringLiteral("x"), ms(at(7, 10)));
    EXPECT_EQ(layout(), QStringLiteral("space|2026-03-07[x]|space"));
}

TEST_F(AttentionModelTest, TheTopSpacerIsAtLeastOnePixelAndReportsOnlyChanges) {
    // The spacers come with the first message, so there is nothing to set yet, and the 50 is not
    // kept for later: after "a" is added the spacer is 1 px high.
    model_->setTopSpaceHeight(50);  // nothing to size yet
    add(QStringLiteral("a"), ms(at(5, 10)));
    HistoryItemBase* top = model_->root()->children().first();
    QSignalSpy changed(model_.get(), &HistoryModel::itemHeightChanged);
    // Both heights are raised to 1, which the spacer already has, so no signal may follow.
    for (int height : {0, -5}) {
        model_->setTopSpaceHeight(height);
        EXPECT_EQ(top->layoutHeight(-1), 1) << height;
    }
    EXPECT_EQ(changed.count(), 0);
    model_->setTopSpaceHeight(120);
    // The second call with the same height must stay silent, or the view would lay itself out
    // again for nothing.
    model_->setTopSpaceHeight(120);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), model_->indexOf(top));
    EXPECT_EQ(top->layoutHeight(-1), 120);
}

TEST_F(AttentionModelTest, TheFirstMessageSkipsSpacersHeadersAndTips) {
    EXPECT_TRUE(model_->firstMessageId().isEmpty());
    model_->addItem(new HistoryItemTip(QStringLiteral("u2 joined"), QStringLiteral("tip1"), ms(at(4, 9))));
    // This one is a stub of the kind Tip, the one above a real tip: the search goes by type() and
    // not by the class.
    add(QStringLiteral("tip2"), ms(at(5, 9)), HistoryItemBase::Tip);
    EXPECT_TRUE(model_->firstMessageId().isEmpty());
    add(QStringLiteral("m"), ms(at(5, 10)));
    // The search passes over the whole of 4 March, which holds only a tip, and over the tip that
    // comes first on the 5th.
    EXPECT_EQ(model_->firstMessageId(), QStringLiteral("m"));
}

TEST_F(AttentionModelTest, ANodeAddedTwiceIsFiledOnce) {
    StubMessageNode* node = add(QStringLiteral("a"), ms(at(5, 10)));
    // The same pointer again: filed twice, one node would stand in two rows. Null is passed over
    // in the same way.
    model_->addItem(node);
    model_->addItem(nullptr);
    EXPECT_EQ(layout(), QStringLiteral("space|2026-03-05[a]|space"));
    EXPECT_FALSE(model_->insertItem(0, nullptr, QModelIndex()));
    // An empty list is refused as well: announcing no rows would give Qt a range that ends before
    // it starts.
    EXPECT_FALSE(model_->insertItems(0, {}, QModelIndex()));
}

TEST(AttentionHelpers, UserIdNumbersAndCalendarDays) {
    // The number is what follows the last small "u": "u1u2" gives "2" and a lone "u" gives
    // nothing. Without one the id comes back whole, so "U77" and "admin" stay as they are.
    const struct {
        const char* id;
        const char* number;
    } ids[] = {{"u12345", "12345"}, {"admin", "admin"}, {"u1u2", "2"}, {"u", ""}, {"U77", "U77"}, {"", ""}};
    for (const auto& c : ids) {
        EXPECT_EQ(userIdNumber(QString::fromLatin1(c.id)), QString::fromLatin1(c.number)) << c.id;
    }
    const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_EQ(dayStart(ms(noon)), ms(QDateTime(QDate(2026, 3, 5), QTime(0, 0))));
    // A day runs from its midnight to just before the next: 23:59:59 still belongs to the 5th,
    // 00:00 to the 6th, and a midnight is its own day's start.
    EXPECT_TRUE(isSameDay(ms(noon), ms(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59)))));
    EXPECT_FALSE(isSameDay(ms(noon), ms(QDateTime(QDate(2026, 3, 6), QTime(0, 0)))));
    EXPECT_EQ(dayStart(ms(QDateTime(QDate(2026, 3, 6), QTime(0, 0)))), ms(QDateTime(QDate(2026, 3, 6), QTime(0, 0))));
}

TEST_F(AttentionModelTest, TheWatermarkShowsTheLastFourDigitsOfTheUsersNumber) {
    // "u1234567" has seven digits and keeps "4567"; "u42" has fewer than four and keeps both.
    const struct {
        const char* id;
        const char* text;
    } users[] = {{"u1234567", "Sales - Ada  4567"}, {"u42", "Sales - Ada  42"}};
    for (const auto& c : users) {
        Xmpp::User user{QString::fromLatin1(c.id)};
        user.setNickname(QStringLiteral("Ada"));
        user.setDuty(QStringLiteral("Sales"));
        Xmpp::XmppPeerStorage::instance()->addUser(user, false);
        // The text is made for whoever the session names, so the user is stored first and the
        // session then switched to that id.
        session_.name = QString::fromLatin1(c.id);
        EXPECT_EQ(currentWatermarkText(), QString::fromUtf8(c.text)) << c.id;
    }
    session_.name = QStringLiteral("u999");
    // u999 was not added to the store, and a user without a record gets no text at all, not one
    // with an empty name.
    EXPECT_TRUE(currentWatermarkText().isEmpty());
    session_.name = QStringLiteral("u1001");
    const QPixmap layer = paintWatermarkLayer(QSize(300, 200), QStringLiteral("Sales - Ada  4567"));
    EXPECT_EQ(layer.size(), QSize(300, 200));
    const QImage image = layer.toImage();
    int painted = 0;
    for (int y = 0; y < image.height(); y += 4) {
        // Every fourth pixel in both directions gives 75 * 50 = 3750 samples; more than 40 of them
        // must carry some paint.
        for (int x = 0; x < image.width(); x += 4) {
            painted += qAlpha(image.pixel(x, y)) > 0;
        }
    }
    EXPECT_GT(painted, 40);  // text over the whole layer, not only one corner
}

// Each colour the layer paints at full coverage of the text.
QSet<QRgb> watermarkColours(const QString& text) {
    const QImage image = paintWatermarkLayer(QSize(300, 200), text).toImage();
    // The first pass finds the highest alpha in the layer, the second collects the colours at that
    // alpha. Softened edges of letters have a lower one and would add shades that depend on the
    // shape of the text.
    int top = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            top = qMax(top, qAlpha(image.pixel(x, y)));
        }
    }
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // On an empty layer the highest alpha is 0 and every pixel would match; the check of
            // top keeps the set empty, which the caller asserts against.
            if (top && qAlpha(image.pixel(x, y)) == top) {
                colours.insert(image.pixel(x, y));
            }
        }
    }
    return colours;
}

TEST_F(AttentionModelTest, TheWatermarkDrawsANameThatLooksLikeALinkOrHasLinesInItsOwnColourOnOneLine) {
    const QSet<QRgb> plain = watermarkColours(QStringLiteral("Sales - Ada  4567"));
    ASSERT_FALSE(plain.isEmpty());
    for (const char* name : {"www.example.com - Ada  4567", "Sales - https://ada.example.com/x  4567",
                             "Sales - ada@example.com  4567"}) {
        // Comparing sets finds a second colour as well as a changed one, which is what text drawn
        // as a link would bring.
        EXPECT_EQ(watermarkColours(QString::fromLatin1(name)), plain) << name;
    }
    // A line feed in a name would stack two lines into the next row of tiles.
    const QImage broken = paintWatermarkLayer(QSize(300, 200), QStringLiteral("Sales\n\n\nAda  4567")).toImage();
    // Three line feeds have to look exactly like three spaces, so each is replaced by one and they
    // are not merged. Whole images are compared, which also covers where the text stands.
    const QImage joined = paintWatermarkLayer(QSize(300, 200), QStringLiteral("Sales   Ada  4567")).toImage();
    EXPECT_EQ(broken, joined);
}

TEST_F(AttentionModelTest, TheDelegateSizesByTheNodeAndReportsFirstPaintsOfReadKinds) {
    HistoryDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, 50);
    // An invalid index has no node to ask and takes no room.
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(0, 0));
    add(QStringLiteral("t"), ms(at(5, 10)), HistoryItemBase::Text);
    add(QStringLiteral("v"), ms(at(5, 11)), HistoryItemBase::Audio);
    const QModelIndex day = model_->index(1, 0);
    // The width comes from the option and the height from the node: 400 x 20, although the
    // option's rectangle is 50 px high.
    EXPECT_EQ(delegate.sizeHint(option, model_->index(0, 0, day)), QSize(400, 20));
    QSignalSpy read(&delegate, &HistoryDelegate::itemRead);
    QImage canvas(400, 50, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    // Both rows are painted twice, but one report is expected: the text's first paint. The second
    // round is silent for it, and the voice message is silent in both.
    for (int i = 0; i < 2; ++i) {
        delegate.paint(&p, option, model_->index(0, 0, day));
        delegate.paint(&p, option, model_->index(1, 0, day));
    }
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(read.at(0).at(0).toString(), QStringLiteral("t"));
    // The voice message is marked as shown all the same, so being shown and being reported as read
    // are two things.
    EXPECT_TRUE(model_->itemById(QStringLiteral("v"))->shown);
}

TEST_F(AttentionModelTest, TheScrollerBarSitsInsideTheViewAndMirrorsItsRange) {
    // The view only borrows the model and, as a local, is gone before TearDown() deletes it.
    HistoryTreeView view;
    view.setModel(model_.get());
    view.resize(300, 400);
    view.show();
    HistoryTreeScrollerBar* bar = view.scrollerBar();
    // 300 - 6 - 3 = 291 puts the 6 px wide bar 3 px from the right edge; 400 less 3 px above and
    // below leaves a height of 394.
    EXPECT_EQ(bar->geometry(), QRect(300 - 6 - 3, 3, 6, 394));

    QScrollBar* source = view.verticalScrollBar();
    // With nothing to scroll there is no thumb, and a press must neither move the view nor draw
    // anything.
    source->setRange(0, 0);
    EXPECT_EQ(bar->thumbHeight(), 0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 200), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    EXPECT_EQ(source->value(), 0);
    QImage shot(bar->size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so a pixel with any alpha could only
    // come from the bar's own painting.
    bar->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(shot.pixel(3, 200)), 0);
    // Ends the press, so that the one further down starts afresh and is not taken for part of a
    // drag.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 200), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);

    source->setPageStep(394);
    source->setRange(0, 394);
    // The content is the range and one page, 394 + 394 = 788 px. The page is half of that, so the
    // thumb takes half of the bar: 197 px. At the end of the range its top is at 394 - 197 = 197.
    EXPECT_EQ(bar->thumbHeight(), 197);
    source->setValue(394);
    EXPECT_EQ(bar->thumbTop(), 197);
    EXPECT_FALSE(bar->faded());
    // A press below the thumb's top jumps there.
    source->setValue(0);
    QMouseEvent jump(QEvent::MouseButtonPress, QPointF(3, 300), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &jump);
    // The press at 300 is mapped from the bar's height to the range: 394 * 300 / 394 = 300, and 1
    // is added, which gives 301.
    EXPECT_EQ(source->value(), 394 * 300 / 394 + 1);
}

}  // namespace
