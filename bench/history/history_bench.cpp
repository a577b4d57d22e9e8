// A chat of 100,000 stored messages (mixed lengths, links, emoji, CJK) in a
// real account database. Opening it: the newest page read through the
// message load task, placed with addNewerSlice, laid out at the view width
// and its first screen painted; scrolling 1,000 messages back: older pages
// placed with addOlderSlice and one viewport painted per page. Each beside
// its baseline in the same run: the same entries read straight from a copy
// of the leveldb folder and the same texts laid out with QTextLayout at the
// same width.
#include "app/chat_background.h"
#include "app/media_setup.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/history_text_options.h"
#include "resources/art_resources.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "storage/taskqueue.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "style/style_startup.h"
#include "../support/bench_session.h"
#include "../support/history_styles.h"
#include "../support/store_copy.h"
#include "support/raw_leveldb.h"
#include "xmpp/model/message.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/messageloading.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextLayout>
#include <benchmark/benchmark.h>
#include <leveldb/db.h>

#include <memory>

namespace {

constexpr int kMessages = 100000;
constexpr int kPage = 50;
// Must be a multiple of kPage: 1000 / 50 = 20 pages, the number of viewports given to the
// baseline.
constexpr int kScrolled = 1000;
constexpr int kViewWidth = 700;
constexpr int kViewHeight = 800;
const QString kChat = QStringLiteral("u1002");

// The text depends on the index alone, so rawPages can rebuild the text of a stored message
// without decoding its entry.
QString textOf(int i) {
    static const QString words[] = {QStringLiteral("status"), QStringLiteral("release"), QStringLiteral("meeting"),
                                    QStringLiteral("tomorrow"), QStringLiteral("please"), QStringLiteral("review")};
    QString text;
    // Gives 1 to 40 words: for i = 3, 23757 % 40 = 37, so 38 words. The largest product, 99999 *
    // 7919, still fits in an int.
    const int length = 1 + (i * 7919) % 40;
    for (int w = 0; w < length; ++w) {
        text += words[(i + w) % 6] + QLatin1Char(' ');
    }
    if (i % 10 == 0) {
        text += QStringLiteral("https://news.tarno.test/page/%1 ").arg(i);
    }
    if (i % 7 == 0) {
        text += QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9F\x8E\x89 ");
    }
    if (i % 5 == 0) {
        text += QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87\xE6\xB6\x88\xE6\x81\xAF\xE5\x92\x8C\xE6\xB7\xB7\xE6\x8E\x92");
    }
    return text.trimmed();
}

// Zero-padded to six digits, enough for the highest index 99999, so ids have equal length and sort
// as their numbers do: 42 becomes bench-000042.
QString idOf(int i) {
    return QStringLiteral("bench-%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The store, built once per run.
struct Store {
    // Fills the account through the message store, closes the database, copies it for the baseline
    // and opens it again. A failure leaves open false, which each benchmark checks before using
    // anything else here.
    Store() {
        open = openBenchSessionAccount(dir.path(), &session);
        if (!open) {
            return;
        }
        startHistoryStyles();
        Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
        for (const char* id : {"u1001", "u1002"}) {
            addBenchUser(QString::fromLatin1(id), QStringLiteral("user ") + QLatin1String(id));
        }
        peers->addContactId(kChat, false);
        const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
        // Messages lie 45 seconds apart and every third is outgoing, from u1001. The last offset,
        // 99999 * 45000 = 4,499,955,000 ms, exceeds 32 bits, hence the qint64.
        for (int i = 0; i < kMessages; ++i) {
            const bool out = i % 3 == 0;
            Xmpp::Message* m = newBenchText(idOf(i), kChat, out ? QStringLiteral("u1001") : kChat, out,
                                            Xmpp::Message::SingleChat, textOf(i), start + qint64(i) * 45000);
            m->setState(Xmpp::Message::Success);
            m->setReadState(out ? Xmpp::Message::peerRead : Xmpp::Message::Read);
            Xmpp::XmppMessageStorage::instance()->addMessage(kChat, m);
        }
        lastId = idOf(kMessages - 1);
        // Later reads come from the database, not from the store's cache.
        Xmpp::XmppMessageStorage::instance()->clear();
        // Closed before the copy, so that the files are complete and no open database is writing
        // to them meanwhile.
        Local::closeDb();
        // The baseline's copy of the message database.
        BenchStoreCopy::copyFolder(QDir(dir.path() + QStringLiteral("/kdata")), QDir(copy.path()));
        // Replaces the result of the first opening, so a failed reopening is reported as well.
        open = reopenBenchSessionAccount();
    }

    QString messageFolder() const { return BenchStoreCopy::messageFolder(copy.path()); }

    // The folders are declared before the session and so are destroyed after it; the account's
    // files are still there while the session goes away.
    QTemporaryDir dir;
    QTemporaryDir copy;
    BenchSession session{false};
    bool open = false;
    QString lastId;
};

Store& store() {
    // Built by the first benchmark that asks, in its check ahead of the timed loop, and shared by
    // the rest.
    static Store value;
    return value;
}

// Reads one page through the load task on its queue, as the chat view does.
class PageReader : public OwnerLife {
public:
    // Turns the queued load into a blocking call: it queues the task and runs the event loop until
    // onPage has stored the ids. done_ is reset before the task is queued, otherwise the answer to
    // an earlier read would end the wait at once.
    QVector<QString> read(const QString& startId, int offset) {
        page_.clear();
        done_ = false;
        queue_.addTask(new Xmpp::MessageLoadTask(kChat, startId, offset, kPage,
                                                 Xmpp::makeOwnedReceiver(this, &PageReader::onPage)));
        while (!done_) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return page_;
    }

private:
    void onPage(const QString&, const QVector<QString>& ids) {
        page_ = ids;
        done_ = true;
    }

    TaskQueue queue_{nullptr, 0};
    QVector<QString> page_;
    bool done_ = false;
};

// Draws the items that meet the window from top to top + kViewHeight. Item positions are relative
// to their block, so both are added and top is taken off: with top 400, an item at 500 is drawn at
// 100.
void paintViewport(History* history, int top, QImage& image) {
    image.fill(QColor(0xD6, 0xE4, 0xEE));
    QPainter p(&image);
    for (const HistoryItemBlock* block : history->blocks) {
        // Skips a whole block without looking at its items. The comparisons are strict, so a block
        // that just touches an edge is still walked.
        if (block->y + block->height < top || block->y > top + kViewHeight) {
            continue;
        }
        for (const HistoryItem* item : block->items) {
            const int y = block->y + item->y;
            if (y + item->height < top || y > top + kViewHeight) {
                continue;
            }
            // Each item is moved from the same origin; without save and restore the offsets would
            // add up.
            p.save();
            p.translate(0, y - top);
            item->draw(p, 0);
            p.restore();
        }
    }
}

int countItems(const History* history) {
    int count = 0;
    for (const HistoryItemBlock* block : history->blocks) {
        for (const HistoryItem* item : block->items) {
            // The comparison adds 1 or 0, so items of other types leave the count as it is.
            count += item->itemType() == App::MessageItem::Message;
        }
    }
    return count;
}

// Clears both layers, the built histories and the store's cache, so that the next page is read
// from the database. Callers fetch their History again afterwards.
void resetHistories() {
    Histories::clear();
    Xmpp::XmppMessageStorage::instance()->clear();
}

void BM_OpenChat(benchmark::State& state) {
    if (!store().open) {
        state.SkipWithError("the store did not open");
        return;
    }
    PageReader reader;
    QImage image(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        resetHistories();
        state.ResumeTiming();
        History* history = Histories::findOrInsert(kChat, 0);
        history->getReadyFor(QString());
        history->addNewerSlice(reader.read(store().lastId, 0));
        history->resize(kViewWidth);
        // Shows the newest end: a height of 2000 gives top 1200, while a history shorter than the
        // view starts at 0.
        paintViewport(history, qMax(0, history->height - kViewHeight), image);
        benchmark::DoNotOptimize(image.bits());
        state.counters["items"] = countItems(history);
    }
}
BENCHMARK(BM_OpenChat)->Unit(benchmark::kMillisecond);

void BM_ScrollBack1000(benchmark::State& state) {
    if (!store().open) {
        state.SkipWithError("the store did not open");
        return;
    }
    PageReader reader;
    QImage image(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        resetHistories();
        History* history = Histories::findOrInsert(kChat, 0);
        // The newest page is placed and laid out with the timer stopped; only the older pages are
        // measured.
        history->addNewerSlice(reader.read(store().lastId, 0));
        history->resize(kViewWidth);
        state.ResumeTiming();
        // loaded runs from 50 to 1000 in steps of 50, which makes 20 pages or 1,000 messages.
        for (int loaded = kPage; loaded < kScrolled + kPage; loaded += kPage) {
            // Asked for again on every round, since each older slice puts a new item first.
            const QString first = history->firstItemId();
            int anchor = 0;
            // The start message is already in the history, hence offset 1, where the opening read
            // uses 0 to include it.
            history->addOlderSlice(reader.read(first, 1));
            history->resize(kViewWidth, &anchor);
            // Top 0 is where the page just added begins.
            paintViewport(history, 0, image);
        }
        benchmark::DoNotOptimize(image.bits());
        state.counters["items"] = countItems(history);
    }
}
BENCHMARK(BM_ScrollBack1000)->Unit(benchmark::kMillisecond);

// The baseline: the same message entries read straight from leveldb and
// the same texts laid out at the same width.
void rawPages(benchmark::State& state, int first, int count, int viewports) {
    // Opens the copy, because leveldb allows a database only one opener at a time and the account
    // holds its own.
    std::unique_ptr<leveldb::DB> db = openRaw(store().messageFolder());
    if (!db) {
        state.SkipWithError("the raw copy did not open");
        return;
    }
    const QFont font = baseMessageFont->font;
    const int width = int(historyMsgMaxWidth) - 26;
    for (auto _ : state) {
        qint64 bytes = 0;
        QImage image(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
        int painted = 0;
        for (int i = first; i > first - count; --i) {
            // The closing colon limits the match to this id. Keys are sorted, so Seek lands on the
            // first entry with the prefix and the loop stops at the first one without it.
            const std::string prefix = ("message:" + idOf(i) + ":").toStdString();
            std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
            for (it->Seek(prefix); it->Valid() && it->key().starts_with(prefix); it->Next()) {
                bytes += qint64(it->value().size());
            }
            QTextLayout layout(textOf(i), font);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
            }
            layout.endLayout();
            // Twelve texts stand for one viewport, drawn 60 pixels apart from 0 to 660. Opening
            // draws 12 of its 50 texts, scrolling 240 of its 1,000; the others are only read and
            // laid out.
            if (painted < viewports * 12) {
                QPainter p(&image);
                layout.draw(&p, QPointF(0, (painted % 12) * 60));
                ++painted;
            }
        }
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_OpenChatBaseline(benchmark::State& state) {
    if (!store().open) {
        state.SkipWithError("the store did not open");
        return;
    }
    // Covers messages 99999 down to 99950, the page that BM_OpenChat loads.
    rawPages(state, kMessages - 1, kPage, 1);
}
BENCHMARK(BM_OpenChatBaseline)->Unit(benchmark::kMillisecond);

void BM_ScrollBack1000Baseline(benchmark::State& state) {
    if (!store().open) {
        state.SkipWithError("the store did not open");
        return;
    }
    // Starts below the newest page, as the scrolling does: messages 99949 down to 98950, with 20
    // viewports.
    rawPages(state, kMessages - 1 - kPage, kScrolled, kScrolled / kPage);
}
BENCHMARK(BM_ScrollBack1000Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
