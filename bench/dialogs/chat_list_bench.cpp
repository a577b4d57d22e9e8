// The chat list of 10,000 chats, each with one received message, in a real
// account database, at the screen scale the program was built for. Each
// measure runs beside its baseline in the same run: a QListView over a
// model of the same histories whose delegate paints the same rows, a
// QSortFilterProxyModel refiltering the same search forms, and
// beginMoveRows/endMoveRows on that model.
#include "app/media_setup.h"
#include "bench_session.h"
#include "dialogs/dialog_row_painter.h"
#include "dialogs/dialogs_flags.h"
#include "dialogs/dialogs_inner.h"
#include "gui/gui_media.h"
#include "gui/scroll_area.h"
#include "history/history.h"
#include "history/history_text_options.h"
#include "resources/art_resources.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "style/style_startup.h"
#include "test_host.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// One ChatList is built the first time ready runs and serves the later benchmarks too, so each
// calls ready before its timed loop. It fills the account's stores and the program's own list with
// the same chats, and keeps the History pointers and search forms for the baselines, which wrap
// them in Qt models. BM_SortKeyMove changes the order of the shared list for good, while its
// baseline moves rows in a copy.
constexpr int kChats = 10000;
constexpr int kMoves = 10000;
constexpr int kWidth = 320, kHeight = 640;
const char* const kTyped = "kelle";

// The first name changes with each chat and the last name every eight, which gives 56 pairs; the
// number keeps the names unique. Chat 9 takes first[1] and last[1]: Bruno Novak 9. Keller, which
// the typed text matches, falls to 8 chats in every 56, or 1,432 of the 10,000.
QString nameOf(int i) {
    static const char* const first[] = {"Anna", "Bruno", "Chen", "Dara", "Emil", "Farah", "Goran", "Hana"};
    static const char* const last[] = {"Keller", "Novak", "Ivanova", "Moreau", "Lindqvist", "Tanaka", "Okafor"};
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(first[i % 8]), QLatin1String(last[(i / 8) % 7])).arg(i);
}

// The account, its 10,000 chats and the list over them, built once per run.
struct ChatList {
    ChatList() {
        open = openBenchSessionAccount(dir.path(), &session);
        // On failure the constructor stops here with open false and inner still null, which ready
        // turns into a skipped benchmark.
        if (!open) {
            return;
        }
        applyScreenFacts(96. * TVX_BENCH_SCALE, 1.);
        startStyles();
        initArtResources();
        initEmojiSheetResources();
        loadGuiMediaFromResources();
        App::initMedia();
        initHistoryTextOptions();
        dialogsLoadedFlag() = true;

        scroll = std::make_unique<ScrollArea>(nullptr, scrollAreaList, false);
        inner = new DialogsInner(scroll.get(), &host);
        scroll->setWidget(inner);
        scroll->resize(kWidth, kHeight);
        inner->resize(kWidth, inner->height());

        Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
        const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
        // Newest first, so that appending keeps the list in its order.
        for (int i = 0; i < kChats; ++i) {
            const QString peer = QStringLiteral("u%1").arg(2000 + i);
            Xmpp::User user{peer};
            user.setNickname(nameOf(i));
            peers->addUser(user, false);
            peers->addContactId(peer, false);
            auto* m = new Xmpp::Message(QStringLiteral("m%1").arg(i));
            m->setWith(peer);
            m->setSrc(peer);
            m->setDir(Xmpp::Message::Recv);
            m->setType(Xmpp::Message::Text);
            m->setChatType(Xmpp::Message::SingleChat);
            m->setReadState(i % 5 ? Xmpp::Message::Read : Xmpp::Message::Unread);
            m->setContent(QStringLiteral("see the release notes for build %1 before tomorrow").arg(i));
            // Chat i is i minutes older than chat 0, so the last is 9,999 minutes back, just under
            // seven days. BM_SortKeyMove starts its times a month later, newer than all of these.
            m->setTimestamp(QString::number(start - qint64(i) * 60000));
            Xmpp::XmppMessageStorage::instance()->addMessage(peer, m);
            Histories::addNewMessage(m, MessageAddMode::Incoming);
            History* history = Histories::find(peer);
            // The row handles are kept in the history, where RowDelegate later finds the row to
            // paint under QChar(0).
            history->rows = inner->dialogList().addToEnd(history);
            histories.push_back(history);
            searchForms << peers->peer(peer)->searchName();
        }
        inner->relayout();
        scroll->show();
    }

    QTemporaryDir dir;
    BenchSession session;
    TestHost host;
    bool open = false;
    // Declared after host, session and dir, so it is destroyed before them; the list inside it was
    // given a pointer to host.
    std::unique_ptr<ScrollArea> scroll;
    DialogsInner* inner = nullptr;
    std::vector<History*> histories;
    QStringList searchForms;
};

// Its widgets go before the application does.
ChatList& chatList() {
    static ChatList* value = [] {
        // Registered before the list exists, which works because the routine reads the static
        // pointer only when it runs, as the application object is destroyed.
        qAddPostRoutine([] { delete value; });
        return new ChatList;
    }();
    return *value;
}

// The baseline's model: the same histories in the list's order.
class HistoryModel : public QAbstractListModel {
public:
    // Takes its own copy of the pointers, so moveToTop leaves the order in chatList alone. The
    // histories themselves are shared, not owned.
    explicit HistoryModel(std::vector<History*> rows) : rows_(std::move(rows)) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::UserRole || !index.isValid()) {
            return QVariant();
        }
        return QVariant::fromValue(static_cast<void*>(rows_[size_t(index.row())]));
    }
    // Moves a row to the top as a sort-key change does.
    void moveToTop(int row) {
        // beginMoveRows refuses to move a row to its own place and returns false, and endMoveRows
        // must not follow a refused move.
        if (row == 0) {
            return;
        }
        // Destination 0 means before the first row: with rows a b c d, moving row 3 gives d a b c.
        // The vector changes only between the begin and end calls, so the view can keep its
        // indexes in step.
        beginMoveRows(QModelIndex(), row, row, QModelIndex(), 0);
        History* moved = rows_[size_t(row)];
        rows_.erase(rows_.begin() + row);
        rows_.insert(rows_.begin(), moved);
        endMoveRows();
    }

private:
    std::vector<History*> rows_;
};

class RowDelegate : public QStyledItemDelegate {
public:
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        auto* history = static_cast<History*>(index.data(Qt::UserRole).value<void*>());
        p->save();
        // paintDialogRow gets a width but no position, so the painter is shifted to the row; save
        // and restore keep the shift from reaching the next one.
        p->translate(option.rect.topLeft());
        paintDialogRow(*p, history->rows.value(QChar(0)), option.rect.width(), false, false, false);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(kWidth, int(baseRowHeight));
    }
};

struct BaselineView {
    explicit BaselineView(const std::vector<History*>& rows) : model(rows) {
        // The view may now take one size hint for all rows, which holds because sizeHint returns a
        // fixed height.
        view.setUniformItemSizes(true);
        // Makes the scroll bar count pixels. Counting items, a step of kHeight in
        // BM_ScrollPaintBaseline would skip 640 rows instead of one viewport.
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(kWidth, kHeight);
        view.show();
    }
    // The view only points to the model and the delegate, so it is declared last and destroyed
    // first.
    HistoryModel model;
    RowDelegate delegate;
    QListView view;
};

bool ready(benchmark::State& state) {
    if (!chatList().open) {
        state.SkipWithError("the account database did not open");
        return false;
    }
    return true;
}

void BM_ScrollPaint(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    ChatList& list = chatList();
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int top = 0; top <= list.scroll->maxScrollTop(); top += kHeight) {
            list.scroll->scrollToY(top);
            list.scroll->render(&canvas);
        }
        benchmark::DoNotOptimize(canvas.bits());
    }
    state.SetLabel("against BM_ScrollPaintBaseline");
}
BENCHMARK(BM_ScrollPaint)->Unit(benchmark::kMillisecond);

void BM_ScrollPaintBaseline(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    BaselineView baseline(chatList().histories);
    QScrollBar* bar = baseline.view.verticalScrollBar();
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int top = 0; top <= bar->maximum(); top += kHeight) {
            bar->setValue(top);
            baseline.view.render(&canvas);
        }
        benchmark::DoNotOptimize(canvas.bits());
    }
}
BENCHMARK(BM_ScrollPaintBaseline)->Unit(benchmark::kMillisecond);

// One iteration types the five letters, one filter and relayout each.
void BM_TypeFilter(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    DialogsInner* inner = chatList().inner;
    const QString typed = QString::fromLatin1(kTyped);
    for (auto _ : state) {
        for (int n = 1; n <= typed.size(); ++n) {
            inner->setFilterText(typed.left(n));
        }
        // Going back to the full list is not timed, but it must happen, or the next iteration's
        // first letter would start from the results of the whole word.
        state.PauseTiming();
        inner->clearFilter();
        inner->relayout();
        state.ResumeTiming();
        benchmark::DoNotOptimize(inner->localResults().size());
    }
    state.counters["keystrokes"] = typed.size();
    state.SetLabel("against BM_TypeFilterBaseline");
}
BENCHMARK(BM_TypeFilter)->Unit(benchmark::kMillisecond);

void BM_TypeFilterBaseline(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    QStringListModel forms(chatList().searchForms);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&forms);
    // Lets the lower-case typed text match whatever case the search forms have.
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QListView view;
    view.setModel(&proxy);
    view.resize(kWidth, kHeight);
    const QString typed = QString::fromLatin1(kTyped);
    for (auto _ : state) {
        for (int n = 1; n <= typed.size(); ++n) {
            proxy.setFilterFixedString(typed.left(n));
        }
        state.PauseTiming();
        proxy.setFilterFixedString(QString());
        state.ResumeTiming();
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.counters["keystrokes"] = typed.size();
}
BENCHMARK(BM_TypeFilterBaseline)->Unit(benchmark::kMillisecond);

// One iteration: a random chat gets a newer message time, moves to the
// top, and the viewport is painted.
void BM_SortKeyMove(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    ChatList& list = chatList();
    // The baseline uses the same seed and bound, so both draw the same numbers. Here a number
    // picks a chat by its place when the list was built; there it picks the row now at that place.
    QRandomGenerator random(7);
    QDateTime when(QDate(2026, 2, 1), QTime(8, 0));
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // BM_ScrollPaint may have left the list near its end, where a move to the top would not show.
    list.scroll->scrollToY(0);
    for (auto _ : state) {
        History* history = list.histories[random.bounded(kChats)];
        // One second more each time makes this chat newer than all the others, so it belongs at
        // the top; 10,000 moves add under three hours.
        when = when.addSecs(1);
        history->updateSortKey(when, true);
        list.inner->onSortKeyChanged(history);
        list.scroll->render(&canvas);
    }
    benchmark::DoNotOptimize(canvas.bits());
    state.SetLabel("against BM_SortKeyMoveBaseline");
}
// The fixed count gives both sides exactly 10,000 moves, whatever one move costs.
BENCHMARK(BM_SortKeyMove)->Iterations(kMoves)->Unit(benchmark::kMicrosecond);

void BM_SortKeyMoveBaseline(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    BaselineView baseline(chatList().histories);
    QRandomGenerator random(7);
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A draw of row 0 moves nothing but is still painted and counted.
        baseline.model.moveToTop(int(random.bounded(kChats)));
        baseline.view.render(&canvas);
    }
    benchmark::DoNotOptimize(canvas.bits());
}
BENCHMARK(BM_SortKeyMoveBaseline)->Iterations(kMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
