// The chat page on the real message store: a chat of 300 stored messages
// paged through the load task, a jump to an old message and back, the view
// and selection that come back after another chat was shown, and the
// pointer's work on the list (hover, selection, copy).
#include "gui_test_support.h"
#include "held_loader.h"
#include "history_page_fixture.h"
#include "placed_messages.h"

#include "app/chat_background.h"
#include "app/interaction_slots.h"
#include "app/media_setup.h"
#include "app/window_state.h"
#include "style/style_constants.h"
#include "history/history_text_options.h"
#include "style_test_support.h"
#include "app/main_widget_parts.h"
#include "history/history_item.h"
#include "history/item_animations.h"
#include "history/media_webpage.h"
#include "xmpp/model/attachment.h"
#include "historyUI/history_header.h"
#include "historyUI/history_input_bar.h"
#include "historyUI/history_widget.h"
#include "lang/langtext.h"
#include "xmpp/model/group.h"
#include "xmpp/store/peerstore.h"
#include "support/paint_counter.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

constexpr int kMessages = 300;

QString idOf(int i) {
    return QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0'));
}


QStringList expectedIds(int from, int to) {
    QStringList ids;
    for (int i = from; i <= to; ++i) {
        ids << idOf(i);
    }
    return ids;
}

class ChatView : public ChatPageTest {
protected:
    void SetUp() override {
        ChatPageTest::SetUp();
        // The background and the service colours, as the main widget sets them.
        App::initBackground(App::kDefaultBackgroundId, QImage(), true);
        // Read messages, a minute apart over several days, numbered as the
        // server numbers them.
        const qint64 start = at(1, 8).toMSecsSinceEpoch();
        for (int i = 0; i < kMessages; ++i) {
            Xmpp::Message* message = make(idOf(i), QStringLiteral("u2"), QStringLiteral("u2"),
                                          start + qint64(i) * 37 * 60 * 1000, quint64(i + 1));
            message->setReadState(Xmpp::Message::Read);
            messages()->addMessage(QStringLiteral("u2"), message);
        }
        for (int i = 0; i < 40; ++i) {
            Xmpp::Message* message = make(QStringLiteral("g%1").arg(i), QStringLiteral("u2_1"), QStringLiteral("u3"),
                                          start + qint64(i) * 60 * 1000, quint64(i + 1));
            message->setReadState(Xmpp::Message::Read);
            messages()->addMessage(QStringLiteral("u2_1"), message);
        }
        showPage();
    }

    bool settled() {
        return waitFor([&] {
            HistoryPager* pager = page->findChild<HistoryPager*>();
            return pager && !pager->loading();
        });
    }
    // Shows the chat and waits for its first page.
    bool open(const QString& peer, const QString& messageId = QString()) {
        page->showHistory(peer, messageId);
        return settled();
    }
    // Scrolls to the top until the list holds the whole stored chat.
    bool pageToTheStart(int maxPages = 20) {
        for (int i = 0; i < maxPages && !page->history()->oldLoaded; ++i) {
            page->scrollArea()->scrollToY(0);
            if (!settled()) {
                return false;
            }
        }
        return page->history()->oldLoaded;
    }
    // The item drawn at the viewport's y.
    HistoryItem* itemAtViewport(int y) {
        return page->list()->itemAt(page->scrollArea()->scrollTop() + y);
    }
    // The first and last x along the list's y where the item has a point
    // of its own, or with text a letter; -1 for none.
    std::pair<int, int> spanAt(const HistoryItem* item, int y, bool text = false) {
        std::pair<int, int> span{-1, -1};
        const int local = y - page->list()->itemTop(item);
        for (int x = 0; x < page->list()->width(); ++x) {
            quint16 symbol = 0;
            bool after = false;
            bool upon = false;
            item->getSymbol(symbol, after, upon, x, local);
            if (text ? upon : item->hasPoint(x, local)) {
                span.first = span.first < 0 ? x : span.first;
                span.second = x;
            }
        }
        return span;
    }
    int viewportTop(const HistoryItem* item) {
        return page->list()->itemTop(item) - page->scrollArea()->scrollTop();
    }
};

TEST_F(ChatView, PagesOlderFromTheStoreWithoutGapOrDuplicate) {
    ASSERT_TRUE(open(QStringLiteral("u2")));
    History* history = page->history();
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->newLoaded);
    // The first screen ends at the newest message.
    EXPECT_EQ(page->scrollArea()->scrollTop(), page->scrollArea()->maxScrollTop());
    ASSERT_FALSE(placedMessageIds(history).isEmpty());
    EXPECT_EQ(placedMessageIds(history).last(), idOf(kMessages - 1));
    EXPECT_LT(placedMessageIds(history).size(), kMessages);

    ASSERT_TRUE(pageToTheStart());
    const QStringList ids = placedMessageIds(history);
    EXPECT_EQ(ids, expectedIds(0, kMessages - 1));
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), kMessages);
    // Every item lies below the previous one, day separators between days.
    int lastBottom = -1;
    for (const HistoryItemBlock* block : history->blocks) {
        for (const HistoryItem* item : block->items) {
            const int top = page->list()->itemTop(item);
            EXPECT_GE(top, lastBottom) << item->id().toStdString();
            lastBottom = top + item->height;
        }
    }
    EXPECT_EQ(lastBottom, page->list()->height());
}

TEST_F(ChatView, AChatWithoutMessagesOpensEmptyAndStaysQuiet) {
    // u3 has no stored message: the chat opens with nothing placed, knows
    // its start, and scrolling asks for nothing more.
    ASSERT_TRUE(open(QStringLiteral("u3")));
    History* history = page->history();
    ASSERT_TRUE(history);
    EXPECT_TRUE(placedMessageIds(history).isEmpty());
    EXPECT_TRUE(history->oldLoaded);
    EXPECT_TRUE(history->newLoaded);
    page->scrollArea()->scrollToY(0);
    EXPECT_TRUE(settled());
    EXPECT_TRUE(placedMessageIds(history).isEmpty());
    // A chat with messages still opens after it.
    ASSERT_TRUE(open(QStringLiteral("u2")));
    EXPECT_EQ(placedMessageIds(page->history()).last(), idOf(kMessages - 1));
}

TEST_F(ChatView, AnOlderPageKeepsTheScreenWhereItWas) {
    ASSERT_TRUE(open(QStringLiteral("u2")));
    // Far enough from the top that no page loads, then to the top.
    page->scrollArea()->scrollToY(page->scrollArea()->maxScrollTop());
    HistoryItem* first = page->list()->placedItem(page->history()->firstItemId());
    ASSERT_TRUE(first);
    const int firstBefore = viewportTop(first) + page->scrollArea()->scrollTop();
    page->scrollArea()->scrollToY(0);
    const int shownAt = viewportTop(first);
    ASSERT_TRUE(settled());
    // The item that was first is still where the screen showed it.
    EXPECT_EQ(viewportTop(first), shownAt);
    EXPECT_GT(page->list()->itemTop(first), firstBefore);
}

TEST_F(ChatView, AJumpToAnOldMessageAndBackToTheNewest) {
    ASSERT_TRUE(open(QStringLiteral("u2")));
    const QString old = idOf(20);
    ASSERT_FALSE(page->list()->placedItem(old));

    // The history starts again around the message.
    ASSERT_TRUE(open(QStringLiteral("u2"), old));
    History* history = page->history();
    HistoryItem* target = page->list()->placedItem(old);
    ASSERT_TRUE(target);
    EXPECT_FALSE(history->newLoaded);
    EXPECT_FALSE(page->list()->placedItem(idOf(kMessages - 1)));
    EXPECT_EQ(page->currentMessageId(), old);
    // In view, highlighted.
    const int top = viewportTop(target);
    EXPECT_GE(top, 0);
    EXPECT_LE(top + target->height, page->scrollArea()->height());
    EXPECT_GT(page->highlightElapsed(old), 0);
    EXPECT_EQ(page->highlightElapsed(idOf(21)), 0);

    // Back to the newest in one step: the button over the list.
    ASSERT_TRUE(page->toEndButton()->isVisible());
    QTest::mouseClick(page->toEndButton(), Qt::LeftButton, Qt::NoModifier,
                      page->toEndButton()->rect().center());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(page->toEndButton()->isVisible());
    history = page->history();
    EXPECT_TRUE(history->newLoaded);
    EXPECT_FALSE(page->list()->placedItem(old));
    EXPECT_EQ(placedMessageIds(history).last(), idOf(kMessages - 1));
    EXPECT_EQ(page->scrollArea()->scrollTop(), page->scrollArea()->maxScrollTop());

    // Again to the old message, and down from there newer pages come
    // until the newest, without gap.
    ASSERT_TRUE(open(QStringLiteral("u2"), old));
    ASSERT_FALSE(page->history()->newLoaded);
    for (int i = 0; i < 20 && !history->newLoaded; ++i) {
        page->scrollArea()->scrollToY(page->scrollArea()->maxScrollTop());
        ASSERT_TRUE(settled());
    }
    ASSERT_TRUE(history->newLoaded);
    const QStringList down = placedMessageIds(history);
    ASSERT_FALSE(down.isEmpty());
    const int firstShown = down.first().mid(1).toInt();
    EXPECT_LE(firstShown, 20);
    EXPECT_EQ(down, expectedIds(firstShown, kMessages - 1));
}

TEST_F(ChatView, ScrollAndSelectionComeBackAfterAnotherChat) {
    ASSERT_TRUE(open(QStringLiteral("u2")));
    page->scrollArea()->scrollToY(page->scrollArea()->maxScrollTop() - 300);
    ASSERT_TRUE(settled());
    const int top = page->scrollArea()->scrollTop();
    HistoryItem* a = itemAtViewport(150);
    HistoryItem* b = itemAtViewport(350);
    ASSERT_TRUE(a && b && a != b);
    // A drag from one message to another selects both and those between.
    QWidget* list = page->list();
    const QPoint from(300, page->list()->itemTop(a) + a->height / 2);
    const QPoint to(300, page->list()->itemTop(b) + b->height / 2);
    QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(list, from + QPoint(0, 10));
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    QTest::mouseRelease(list, Qt::LeftButton, Qt::NoModifier, to);
    const HistoryInner::Selection selected = page->list()->selection();
    EXPECT_GE(page->list()->selectedCount(), 2);
    EXPECT_EQ(selected.value(a->id()), HistoryItem::FullSelection);
    EXPECT_EQ(selected.value(b->id()), HistoryItem::FullSelection);

    ASSERT_TRUE(open(QStringLiteral("u2_1")));
    EXPECT_EQ(page->openPeerName(), QStringLiteral("u2_1"));
    EXPECT_TRUE(page->list()->selection().isEmpty());
    EXPECT_EQ(page->scrollArea()->scrollTop(), page->scrollArea()->maxScrollTop());

    ASSERT_TRUE(open(QStringLiteral("u2")));
    EXPECT_EQ(page->scrollArea()->scrollTop(), top);
    EXPECT_EQ(page->list()->selection(), selected);
    EXPECT_EQ(itemAtViewport(150), a);

    // A chat left at its end opens at its end again.
    ASSERT_TRUE(open(QStringLiteral("u2_1")));
    EXPECT_EQ(page->scrollArea()->scrollTop(), page->scrollArea()->maxScrollTop());
}

TEST_F(ChatView, TextSelectionInsideOneMessageAndCopies) {
    ASSERT_TRUE(open(QStringLiteral("u2")));
    HistoryItem* item = page->list()->placedItem(idOf(kMessages - 1));
    ASSERT_TRUE(item);
    QWidget* list = page->list();
    const int y = page->list()->itemTop(item) + item->height / 2;
    const auto [left, right] = spanAt(item, y, true);
    ASSERT_GE(left, 0);
    QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, QPoint(left + 1, y));
    QTest::mouseMove(list, QPoint(left + 12, y));
    QMouseEvent move(QEvent::MouseMove, QPoint(right, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    QTest::mouseRelease(list, Qt::LeftButton, Qt::NoModifier, QPoint(right, y));
    ASSERT_EQ(page->list()->selection().size(), 1);
    EXPECT_NE(page->list()->selection().first(), HistoryItem::FullSelection);
    EXPECT_EQ(page->list()->selectedCount(), 0);
    const QString text = page->list()->selectedText();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE((QStringLiteral("text ") + item->id()).contains(text)) << text.toStdString();

    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text);

    // Whole messages copy with their senders and times, oldest first.
    HistoryInner::Selection two;
    two.insert(idOf(kMessages - 1), HistoryItem::FullSelection);
    two.insert(idOf(kMessages - 2), HistoryItem::FullSelection);
    page->list()->setSelection(two);
    const QString copied = page->list()->selectedText();
    EXPECT_LT(copied.indexOf(QStringLiteral("text ") + idOf(kMessages - 2)),
              copied.indexOf(QStringLiteral("text ") + idOf(kMessages - 1)));
    EXPECT_TRUE(copied.contains(QStringLiteral("nick u2, [")));
    // Escape clears the selection first, then cancels the page.
    int cancels = 0;
    QObject::connect(page.get(), &HistoryWidget::cancelled, [&] { ++cancels; });
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(page->list()->selection().isEmpty());
    EXPECT_EQ(cancels, 0);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

TEST_F(ChatView, ThePointerSetsTheHoverAndContextIds) {
    ASSERT_TRUE(open(QStringLiteral("u2")));
    HistoryItem* item = page->list()->placedItem(idOf(kMessages - 1));
    ASSERT_TRUE(item);
    QWidget* list = page->list();
    const int y = page->list()->itemTop(item) + item->height / 2;
    const int x = spanAt(item, y).first;
    ASSERT_GE(x, 0);
    QTest::mouseMove(list, QPoint(x + 2, y));
    EXPECT_EQ(App::hoverItemId(), item->id());
    EXPECT_EQ(App::mouseItemId(), item->id());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(x + 2, y));
    QApplication::sendEvent(list, &menu);
    EXPECT_EQ(App::contextMessageId(), item->id());
    EXPECT_EQ(page->list()->contextItem(), item);
    // Another chat forgets them.
    ASSERT_TRUE(open(QStringLiteral("u2_1")));
    EXPECT_TRUE(App::hoverItemId().isEmpty());
    EXPECT_TRUE(App::contextMessageId().isEmpty());
}

// A scroll moves the hover to the item now under the pointer, also while Qt
// has not yet learned where the window manager placed the window: the cursor
// then stands elsewhere than the list maps it.
TEST_F(ChatView, AfterAScrollTheHoverIsTheItemNowUnderThePointer) {
    ASSERT_TRUE(open(QStringLiteral("u2")));
    HistoryInner* list = page->list();
    HistoryItem* last = list->placedItem(idOf(kMessages - 1));
    ASSERT_TRUE(last);
    const int y = list->itemTop(last) + last->height / 2;
    const QPoint at(spanAt(last, y).first + 2, y);
    ASSERT_GE(at.x(), 2);
    const QPoint misplacement(300, 190);
    const Pointer::MisplacedWindow misplaced(misplacement);
    QCursor::setPos(list->mapToGlobal(at) + misplacement);
    Pointer::move(list, at);
    ASSERT_EQ(App::hoverItemId(), last->id());

    const int viewportY = y - page->scrollArea()->scrollTop();
    page->scrollArea()->scrollToY(page->scrollArea()->scrollTop() - 3 * last->height);
    HistoryItem* under = itemAtViewport(viewportY);
    ASSERT_TRUE(under);
    ASSERT_NE(under, last);
    EXPECT_EQ(App::mouseItemId(), under->id());
}

TEST_F(ChatView, AnItemGrowingAtTheBottomKeepsTheEndInView) {
    ASSERT_TRUE(open(QStringLiteral("u2")));
    History* history = page->history();
    HistoryItem* last = page->list()->placedItem(idOf(kMessages - 1));
    ASSERT_TRUE(last);
    const int heightBefore = history->height;
    last->message()->setContent(QString(QStringLiteral("longer text ")).repeated(80));
    last->setText(last->message()->content(), {});
    last->measure();
    page->itemResized(last, true);
    EXPECT_GT(history->height, heightBefore);
    EXPECT_EQ(page->scrollArea()->scrollTop(), page->scrollArea()->maxScrollTop());
    // Away from the end, the screen stays on what it showed.
    page->scrollArea()->scrollToY(page->scrollArea()->maxScrollTop() - 400);
    HistoryItem* seen = itemAtViewport(20);
    const int seenAt = viewportTop(seen);
    last->setText(QStringLiteral("short"), {});
    last->measure();
    page->itemResized(last, true);
    EXPECT_EQ(viewportTop(seen), seenAt);
    // A null item lays the whole list out again.
    page->itemResized(nullptr, false);
    EXPECT_EQ(viewportTop(seen), seenAt);
}

TEST_F(ChatView, AnIdleChatOfLinkPreviewsPaintsNothingOnceLoaded) {
    std::vector<HeldLoader*> loaders;
    cloudImageLoaderFactory() = [&](const QString&, const QString&, qint32, bool, const QString&) {
        loaders.push_back(new HeldLoader(pngOf(400, 300)));
        return loaders.back();
    };
    // The newest 20 messages of the chat, after the fixture's.
    const qint64 start = at(20, 8).toMSecsSinceEpoch();
    for (int i = 0; i < 20; ++i) {
        const QString url = QStringLiteral("https://news.example/%1").arg(i);
        Xmpp::Message* message = make(QStringLiteral("p%1").arg(i), QStringLiteral("u2"), QStringLiteral("u2"),
                                      start + qint64(i) * 60 * 1000, quint64(kMessages + i + 1));
        message->setContent(url);
        Xmpp::Attachment attachment;
        attachment.aTitle = QStringLiteral("Canteen opens a second floor");
        attachment.aUrl = url;
        attachment.aDesc = QStringLiteral("From Monday the canteen serves on two floors.");
        attachment.aImgUrl = QStringLiteral("77,idle%1").arg(i);
        message->setAttachment(attachment);
        message->setReadState(Xmpp::Message::Read);
        messages()->addMessage(QStringLiteral("u2"), message);
    }
    ASSERT_TRUE(open(QStringLiteral("u2")));
    // The previews in view ask for their pictures when first painted.
    page->list()->repaint();
    ASSERT_FALSE(loaders.empty());
    // The pictures arrive; the list is laid out with them, as on a loaded
    // picture's announcement.
    for (HeldLoader* loader : loaders) {
        loader->arrive();
    }
    page->history()->resize(page->list()->width() + 1);
    page->itemResized(nullptr, false);
    page->list()->repaint();
    QTest::qWait(500);
    QList<HistoryItem*> previews;
    for (int i = 0; i < 20; ++i) {
        if (HistoryItem* item = page->list()->placedItem(QStringLiteral("p%1").arg(i))) {
            previews << item;
        }
    }
    ASSERT_EQ(previews.size(), 20);
    int shown = 0;
    for (HistoryItem* item : previews) {
        const auto* preview = dynamic_cast<const HistoryWebPage*>(item->getMedia());
        ASSERT_TRUE(preview) << item->id().toStdString();
        shown += preview->pictureShown() ? 1 : 0;
        EXPECT_FALSE(ItemAnimations::instance().contains(item)) << item->id().toStdString();
    }
    // The previews in view drew their pictures.
    EXPECT_GT(shown, 0);
    // Loaded and still, the chat asks for no paint at all.
    PaintCounter counter;
    for (QWidget* watched : std::initializer_list<QWidget*>{page.get(), page->list(), page->scrollArea()}) {
        watched->installEventFilter(&counter);
    }
    QTest::qWait(3000);
    EXPECT_EQ(counter.paints, 0);
    cloudImageLoaderFactory() = {};
}

TEST_F(ChatView, NewMessagesAtTheEndFollowAndSendingRights) {
    ASSERT_TRUE(open(QStringLiteral("u2")));
    Xmpp::Message* message = make(QStringLiteral("fresh"), QStringLiteral("u2"), QStringLiteral("u2"),
                                  at(30, 9).toMSecsSinceEpoch(), kMessages + 1);
    messages()->addMessage(QStringLiteral("u2"), message);
    ASSERT_TRUE(Histories::addNewMessage(message, MessageAddMode::Appended));
    page->peerMessagesChanged(QStringLiteral("u2"));
    HistoryItem* fresh = page->list()->placedItem(QStringLiteral("fresh"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(page->scrollArea()->scrollTop(), page->scrollArea()->maxScrollTop());
    EXPECT_EQ(viewportTop(fresh) + fresh->height, page->scrollArea()->height());

    auto* peers = Xmpp::XmppPeerStorage::instance();
    EXPECT_TRUE(page->canSendTo(peers->peer(QStringLiteral("u2"))));
    EXPECT_FALSE(page->canSendTo(peers->peer(QStringLiteral("u3"))));
    ASSERT_TRUE(open(QStringLiteral("u2_1")));
    Xmpp::Group* group = peers->group(QStringLiteral("u2_1"));
    ASSERT_TRUE(group);
    EXPECT_TRUE(page->canSendTo(group));
    // A silenced group takes messages only from its owner and managers.
    group->setForbiddenState(true);
    EXPECT_FALSE(page->canSendTo(group));
    group->setOwner(QStringLiteral("u1001"));
    EXPECT_TRUE(page->canSendTo(group));
    group->setForbiddenState(false);
    group->setMembers({QStringLiteral("u2"), QStringLiteral("u3")});
    EXPECT_FALSE(page->canSendTo(group));
}

// Messages that came in before the chat was first opened are already in
// its list: the unread bar still marks the first of them, and the list
// opens there.
TEST_F(ChatView, AChatOpenedOnMessagesThatCameInBeforeShowsTheUnreadBar) {
    for (int i = 1; i <= 30; ++i) {
        Xmpp::Message* message = make(QStringLiteral("new%1").arg(i), QStringLiteral("u2"), QStringLiteral("u2"),
                                      at(30, 9, i).toMSecsSinceEpoch(), quint64(kMessages + i));
        messages()->addMessage(QStringLiteral("u2"), message);
        ASSERT_TRUE(Histories::addNewMessage(message, MessageAddMode::Appended));
    }
    History* history = Histories::find(QStringLiteral("u2"));
    ASSERT_FALSE(history->blocks.isEmpty());
    history->setUnreadCount(30, true);

    ASSERT_TRUE(open(QStringLiteral("u2")));
    ASSERT_NE(history->unreadBar, nullptr);
    const HistoryItemBlock* block = history->unreadBar->block();
    const int at = block->items.indexOf(history->unreadBar);
    ASSERT_LT(at + 1, block->items.size());
    EXPECT_EQ(block->items.at(at + 1)->id(), QStringLiteral("new1"));
    EXPECT_EQ(viewportTop(history->unreadBar), 0);
}

// Only the newest of two unread messages came in during this run: the list
// does not reach back to the first unread one, so it is read again from the
// store, and the bar stands above the stored one.
TEST_F(ChatView, AListThatDoesNotReachTheFirstUnreadIsReadAgainForTheUnreadBar) {
    messages()->message(idOf(kMessages - 1))->setReadState(Xmpp::Message::Unread);
    Xmpp::Message* message = make(QStringLiteral("late"), QStringLiteral("u2"), QStringLiteral("u2"),
                                  at(30, 9).toMSecsSinceEpoch(), quint64(kMessages + 1));
    messages()->addMessage(QStringLiteral("u2"), message);
    ASSERT_TRUE(Histories::addNewMessage(message, MessageAddMode::Appended));
    History* history = Histories::find(QStringLiteral("u2"));
    history->setUnreadCount(2, true);

    ASSERT_TRUE(open(QStringLiteral("u2")));
    ASSERT_NE(history->unreadBar, nullptr);
    const HistoryItemBlock* block = history->unreadBar->block();
    const int at = block->items.indexOf(history->unreadBar);
    ASSERT_LT(at + 1, block->items.size());
    EXPECT_EQ(block->items.at(at + 1)->id(), idOf(kMessages - 1));
    EXPECT_EQ(placedMessageIds(history).last(), QStringLiteral("late"));
}

TEST_F(ChatView, TheHeaderAndTheTopBarsShareOfTheSelection) {
    ASSERT_TRUE(open(QStringLiteral("u2_1")));
    const ChatHeaderTitle group = chatHeaderTitle(page->peer());
    EXPECT_EQ(group.name, QStringLiteral("team"));
    EXPECT_EQ(group.status, QStringLiteral("3 members"));
    ASSERT_TRUE(open(QStringLiteral("u1001")));
    EXPECT_EQ(chatHeaderTitle(page->peer()).name, langText(lng_my_velk_cloud));
    ASSERT_TRUE(open(QStringLiteral("u2_1")));
    // The title is painted inside the header's padding.
    QImage header(400, 54, QImage::Format_ARGB32_Premultiplied);
    header.fill(Qt::white);
    {
        QPainter p(&header);
        page->paintHeader(p, header.width(), header.height(), 0., 100);
    }
    int inked = 0;
    for (int y = 0; y < header.height(); ++y) {
        for (int x = 0; x < header.width(); ++x) {
            if (header.pixel(x, y) != qRgb(255, 255, 255)) {
                ++inked;
                EXPECT_LT(x, header.width() - 100) << "into the reserved part";
            }
        }
    }
    EXPECT_GT(inked, 50);
    // In one column the back arrow keeps a zone at the left as wide as the
    // one at the right, and the title starts after it.
    const auto inkIn = [](const QImage& image, int from, int to) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = from; x < to; ++x) {
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    return true;
                }
            }
        }
        return false;
    };
    const int zone = chatTopBarPadding.right();
    EXPECT_TRUE(inkIn(header, chatTopBarPadding.left(), zone)) << "the title starts at the padding";
    App::setWideMode(false);
    header.fill(Qt::white);
    {
        QPainter p(&header);
        page->paintHeader(p, header.width(), header.height(), 0., 100);
    }
    App::setWideMode(true);
    const int arrowLeft = (zone - chatTopBarArrowLeft.width()) / 2;
    EXPECT_TRUE(inkIn(header, arrowLeft, arrowLeft + chatTopBarArrowLeft.width())) << "the back arrow";
    EXPECT_FALSE(inkIn(header, arrowLeft + chatTopBarArrowLeft.width(), zone)) << "nothing else in its zone";
    EXPECT_TRUE(inkIn(header, zone, header.width() - 100)) << "the title after it";

    HistoryInner::Selection two;
    two.insert(QStringLiteral("g3"), HistoryItem::FullSelection);
    two.insert(QStringLiteral("g1"), HistoryItem::FullSelection);
    page->list()->setSelection(two);
    const QVector<App::ChatPagePart::SelectedMessage> selected = page->selectedMessages();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected.first().sender, QStringLiteral("u3"));
    EXPECT_EQ(selected.first().type, int(Xmpp::Message::Text));
    page->selectionAction(App::ChatPagePart::SelectionAction::Delete);
    EXPECT_EQ(page->list()->selectedCount(), 2);
    page->selectionAction(App::ChatPagePart::SelectionAction::Clear);
    EXPECT_TRUE(page->selectedMessages().isEmpty());
    // Without a main widget a press on the header does nothing.
    page->headerClicked();
}

// Pictures of the page at 100 % and 200 % in the build folder, to be looked
// at: a group chat with both directions, a long text, a selected message.
TEST_F(ChatView, PicturesOfThePageAtBothScales) {
    const qint64 start = at(2, 10).toMSecsSinceEpoch();
    const char* const lines[] = {
        "Morning! Is the release checklist at https://news.tarno.test/checklist final?",
        "Almost: one more pass this afternoon, then it goes out to every department for review.",
        "中文消息和 English 混排 🎉",
    };
    for (int i = 0; i < 9; ++i) {
        const bool out = i % 3 == 1;
        Xmpp::Message* message = make(QStringLiteral("look%1").arg(i), QStringLiteral("u2_1"),
                                      out ? QStringLiteral("u1001") : (i % 2 ? QStringLiteral("u2") : QStringLiteral("u3")),
                                      start + i * 90000, quint64(100 + i), out ? Xmpp::Message::Send : Xmpp::Message::Recv);
        message->setContent(QString::fromUtf8(lines[i % 3]));
        message->setReadState(out ? Xmpp::Message::peerRead : Xmpp::Message::Read);
        message->setState(Xmpp::Message::Success);
        messages()->addMessage(QStringLiteral("u2_1"), message);
    }
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    for (int scale : {k200, k100}) {
        page.reset();
        Histories::clear();
        App::deinitMedia(false);
        startStylesAt(scale);
        App::initMedia();
        initHistoryTextOptions();
        App::initBackground(App::kDefaultBackgroundId, QImage(), true);
        const int factor = scale == k200 ? 2 : 1;
        page = std::make_unique<HistoryWidget>(nullptr);
        page->resize(720 * factor, 560 * factor);
        page->show();
        ASSERT_TRUE(open(QStringLiteral("u2_1")));
        HistoryInner::Selection one;
        one.insert(QStringLiteral("look7"), HistoryItem::FullSelection);
        page->list()->setSelection(one);
        const QImage picture = page->grab().toImage();
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/chat_page-%1.png").arg(factor * 100)));
    }
}

TEST_F(ChatView, TheInputBarShowsBelowTheListForAChatTheUserMayWriteTo) {
    ASSERT_TRUE(open(QStringLiteral("u2")));
    HistoryInputBar* bar = page->inputBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->history(), page->history());
    EXPECT_GT(bar->height(), 0);
    EXPECT_EQ(bar->geometry().bottom() + 1, page->height());
    EXPECT_EQ(page->scrollArea()->height() + bar->height(), page->height());
    // The newest message stays at the list's bottom, above the bar.
    EXPECT_EQ(page->scrollArea()->scrollTop(), page->scrollArea()->maxScrollTop());
    page->focusInput();
    EXPECT_TRUE(bar->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == bar);

    // A group that no longer has the user shows no bar.
    Xmpp::Group* group = Xmpp::XmppPeerStorage::instance()->group(QStringLiteral("u2_1"));
    ASSERT_TRUE(group);
    group->setMembers({QStringLiteral("u2"), QStringLiteral("u3")});
    ASSERT_TRUE(open(QStringLiteral("u2_1")));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(page->scrollArea()->height(), page->height());
    EXPECT_TRUE(page->canSendTo(QStringLiteral("u2")) == false) << "only the open chat";
    EXPECT_FALSE(page->canSendTo(QStringLiteral("u2_1")));

    // Messages waiting for a key bundle are the page's to keep.
    EXPECT_TRUE(page->addPendingMessage(QStringLiteral("u2"), QStringLiteral("waiting")));
    EXPECT_EQ(page->pendingMessages()->take(QStringLiteral("u2")), QStringList{QStringLiteral("waiting")});
}

TEST_F(ChatView, TheMainWidgetMakesThePage) {
    HistoryUI::installChatPage();
    QWidget parent;
    std::unique_ptr<App::ChatPagePart> part(App::mainWidgetParts().createChatPage(&parent));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->widget()->parentWidget(), &parent);
    EXPECT_TRUE(qobject_cast<HistoryWidget*>(part->widget()));
    EXPECT_TRUE(part->openPeerName().isEmpty());
    part->showHistory(QStringLiteral("u2"), QString());
    EXPECT_EQ(part->openPeerName(), QStringLiteral("u2"));
    part->showHistory(QString(), QString());
    EXPECT_TRUE(part->openPeerName().isEmpty());
    App::mainWidgetParts() = App::MainWidgetParts();
}

}  // namespace
