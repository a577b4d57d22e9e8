// The topic panel's first page in a group chat of 100,000 stored messages
// with a "#plan" message every 1,000 (so the page walks 50,000 messages back)
// in a real account database: bound, read through the list's load task on
// its queue, items made and laid out at the panel's width. Beside it in the
// same run: a bare leveldb walk of the same previous-message links, the
// entries the walk needs of each message read straight from a copy of the
// folder (as stored, enciphered).
// Between rounds the histories and the store's cache are emptied, untimed,
// so that each round reads the database.
#include "history/history.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "../support/bench_session.h"
#include "../support/history_styles.h"
#include "../support/store_copy.h"
#include "support/raw_leveldb.h"
#include "window/topic_side_list.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <leveldb/db.h>

#include <memory>

namespace {

constexpr int kMessages = 100000;
constexpr int kTopicEvery = 1000;
constexpr int kPage = 50;
constexpr int kPanelWidth = 700;
const QString kGroup = QStringLiteral("u1001_7");

QString idOf(int i) {
    return QStringLiteral("topic-bench-%1").arg(i, 6, 10, QLatin1Char('0'));
}

struct Store {
    Store() {
        open = openBenchSessionAccount(dir.path(), &session);
        if (!open) {
            return;
        }
        startHistoryStyles();
        Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
        for (const char* id : {"u1001", "u1002", "u1003"}) {
            addBenchUser(QString::fromLatin1(id), QStringLiteral("user ") + QLatin1String(id));
        }
        Xmpp::Group group(kGroup);
        group.setNickname(QStringLiteral("planning"));
        group.setOwner(QStringLiteral("u1002"));
        group.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002"), QStringLiteral("u1003")});
        peers->addGroup(group, false);
        const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
        for (int i = 0; i < kMessages; ++i) {
            const QString text = i % kTopicEvery
                                     ? QStringLiteral("status of the release, message %1").arg(i)
                                     : QStringLiteral("#plan step %1: book the room and send the agenda").arg(i);
            Xmpp::Message* m = newBenchText(idOf(i), kGroup, i % 2 ? QStringLiteral("u1002") : QStringLiteral("u1003"),
                                            false, Xmpp::Message::GroupChat, text, start + qint64(i) * 45000);
            m->setState(Xmpp::Message::Success);
            m->setReadState(Xmpp::Message::Read);
            Xmpp::XmppMessageStorage::instance()->addMessage(kGroup, m);
        }
        Xmpp::XmppMessageStorage::instance()->clear();
        Local::closeDb();
        BenchStoreCopy::copyFolder(QDir(dir.path() + QStringLiteral("/kdata")), QDir(copy.path()));
        open = reopenBenchSessionAccount();
    }

    QString messageFolder() const { return BenchStoreCopy::messageFolder(copy.path()); }

    QTemporaryDir dir;
    QTemporaryDir copy;
    BenchSession session{false};
    bool open = false;
};

Store& store() {
    static Store* value = new Store;
    return *value;
}

void forgetLoaded() {
    Histories::clear();
    Xmpp::XmppMessageStorage::instance()->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_TopicPanelFirstPage(benchmark::State& state) {
    if (!store().open) {
        state.SkipWithError("the store did not open");
        return;
    }
    SideHistoryInner list(nullptr, nullptr);
    list.resizeToWidth(kPanelWidth);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.clear();
        forgetLoaded();
        state.ResumeTiming();
        list.showTopic(kGroup, QStringLiteral("#plan"));
        while (list.loading()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        rows = list.rows().size();
    }
    list.clear();
    forgetLoaded();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_TopicPanelFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same chain walked in the bare database: the entries the walk reads of
// each message (its kind, its text and its link to the one before), from the
// newest back until the page's 50 topic messages are passed.
void BM_TopicPanelFirstPageBaseline(benchmark::State& state) {
    if (!store().open) {
        state.SkipWithError("the store did not open");
        return;
    }
    std::unique_ptr<leveldb::DB> db = openRaw(store().messageFolder());
    if (!db) {
        state.SkipWithError("the raw copy did not open");
        return;
    }
    const int oldest = kMessages - kPage * kTopicEvery;
    for (auto _ : state) {
        qint64 bytes = 0;
        std::string value;
        for (int i = kMessages - 1; i >= oldest; --i) {
            for (const char* name : {"type", "content", "prev"}) {
                const std::string key = ("message:" + idOf(i) + ":" + QLatin1String(name)).toStdString();
                if (db->Get(leveldb::ReadOptions(), key, &value).ok()) {
                    bytes += qint64(value.size());
                }
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_TopicPanelFirstPageBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
