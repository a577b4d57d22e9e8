// The stores against bare baselines in the same run:
// - ingest of 100k messages, each filled and added through addMessage in
//   one batch scope (and again in one scope per pulled page of 50), beside
//   one raw leveldb WriteBatch of the same keys and stored bytes;
// - 10k messages filed newest first (each older than all held, as a history
//   pulled backwards arrives), beside the same filed in order;
// - a page of 50 older messages filed into chats of 1k, 10k and 100k
//   messages, beside the same page filed into an empty chat;
// - opening a chat of 100k messages in a fresh store with a cold read cache
//   and paging its newest 50, beside a bare leveldb read of those messages'
//   entries;
// - the stored owner of 10k received ids not stored, in a compacted
//   database holding 10k messages among its keys, beside the look-up of
//   their timestamp entry alone;
// - the peer search over 10k contacts, beside a linear QString::contains
//   scan of the same field texts.
#include "storage/localdatabase.h"
#include "../../support/bench_session.h"
#include "../../support/benchmark_end.h"
#include "storage/storagepaths.h"
#include "support/raw_leveldb.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/message.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <leveldb/db.h>
#include <leveldb/filter_policy.h>
#include <leveldb/write_batch.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMessages = 100000;
constexpr int kFiledRun = 10000;
constexpr int kPeers = 10000;
constexpr int kPage = 50;
const QByteArray kHeadKey(32, '\x5a');
const QString kAccount = QStringLiteral("u1001@bench.test");

struct Setup {
    QTemporaryDir dir;
    BenchSession session;
    Setup()
    {
        Local::setWorkingDir(dir.path() + QLatin1Char('/'));
        XmppServerInfo::instance()->xmppDomain = QStringLiteral("bench.test");
        Xmpp::setSessionContext(&session);
    }
    bool open()
    {
        Local::closeDb();
        return Local::openDb(kAccount, kHeadKey);
    }
    QString messageFolder() const { return Local::initDbPath(dir.path() + QStringLiteral("/kdata/"), kAccount + QStringLiteral("message")); }
    QString infoFolder() const { return Local::initDbPath(dir.path() + QStringLiteral("/kdata/"), kAccount); }
};

Setup &setup()
{
    // Its databases closed and its folder removed once every entry ran.
    return madeForTheRun<Setup>(&Local::closeDb);
}

Xmpp::XmppMessageStorage *messages() { return Xmpp::XmppMessageStorage::instance(); }
Xmpp::XmppPeerStorage *peers() { return Xmpp::XmppPeerStorage::instance(); }

void addContact(const QString &id, const QString &nick)
{
    Xmpp::User record(id);
    record.setNickname(nick);
    peers()->addUser(record, false);
    peers()->addContactId(id, false);
}

// A new message; each setter writes its own entry (or joins an open batch scope).
Xmpp::Message *newMessage(const QString &id, const QString &with, qint64 time, quint64 seqNo)
{
    auto *message = new Xmpp::Message(id);
    message->setWith(with);
    message->setSrc(with);
    message->setType(Xmpp::Message::Text);
    message->setContent(QStringLiteral("message text number %1").arg(id));
    message->setDir(Xmpp::Message::Recv);
    message->setReadState(Xmpp::Message::Read);
    message->setTimestamp(QString::number(time));
    message->setSeqNo(seqNo);
    return message;
}

// Every entry of a raw database: key and stored bytes.
std::vector<std::pair<std::string, std::string>> allEntries(const QString &folder)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::unique_ptr<leveldb::DB> db = openRaw(folder);
    if (!db)
        return entries;
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    for (it->SeekToFirst(); it->Valid(); it->Next())
        entries.emplace_back(it->key().ToString(), it->value().ToString());
    return entries;
}

// A fresh store with one contact to write to; false (the benchmark skipped)
// when the databases do not open.
bool openChat(benchmark::State &state, const QString &contact, const QString &nick)
{
    if (!setup().open()) {
        state.SkipWithError("the account databases did not open");
        return false;
    }
    messages()->clear();
    peers()->clear();
    addContact(contact, nick);
    return true;
}

// kMessages new messages, perScope of them filled and added in each batch
// scope, as the receiving side fills them: their entries join the commits
// of addMessage.
void ingest(benchmark::State &state, const QString &contact, const QString &idPrefix, int perScope)
{
    for (auto _ : state) {
        for (int first = 0; first < kMessages; first += perScope) {
            Xmpp::PersistentBatchScope batch;
            for (int i = first; i < first + perScope; ++i)
                messages()->addMessage(contact, newMessage(idPrefix + QString::number(i), contact, 1000000 + i,
                                                           quint64(i) + 1));
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

// The first and the last of an ingest read back from the database.
void checkStored(benchmark::State &state, const QString &idPrefix)
{
    for (int i : {0, kMessages - 1}) {
        Xmpp::Message stored(idPrefix + QString::number(i));
        if (!stored.loadFromDatabase()) {
            state.SkipWithError("the messages were not stored");
            return;
        }
    }
}

void BM_IngestThroughAddMessage(benchmark::State &state)
{
    state.SetLabel("against BM_IngestRawWriteBatch");
    if (!openChat(state, QStringLiteral("u2"), QStringLiteral("Ann")))
        return;
    ingest(state, QStringLiteral("u2"), QStringLiteral("m"), 1);
    checkStored(state, QStringLiteral("m"));
    Local::closeDb();
}
BENCHMARK(BM_IngestThroughAddMessage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IngestRawWriteBatch(benchmark::State &state)
{
    const auto entries = allEntries(setup().messageFolder());
    if (entries.empty()) {
        state.SkipWithError("nothing was ingested");
        return;
    }
    QTemporaryDir bare;
    std::unique_ptr<leveldb::DB> db = openRaw(bare.path() + QStringLiteral("/raw"), true);
    for (auto _ : state) {
        leveldb::WriteBatch batch;
        for (const auto &entry : entries)
            batch.Put(entry.first, entry.second);
        benchmark::DoNotOptimize(db->Write(leveldb::WriteOptions(), &batch));
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["entries"] = double(entries.size());
}
BENCHMARK(BM_IngestRawWriteBatch)->Unit(benchmark::kMillisecond)->Iterations(1);

// A pulled page of history in one scope: every page's messages reach each
// database in one write (beside the same raw batch above).
void BM_IngestPagesThroughAddMessage(benchmark::State &state)
{
    state.SetLabel("against BM_IngestRawWriteBatch");
    if (!openChat(state, QStringLiteral("u4"), QStringLiteral("Cy")))
        return;
    ingest(state, QStringLiteral("u4"), QStringLiteral("p"), kPage);
    checkStored(state, QStringLiteral("p"));
    messages()->clear();
    Local::closeDb();
}
BENCHMARK(BM_IngestPagesThroughAddMessage)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same messages filed in order, each the new newest, and newest first,
// each older than everything held, as a history pulled backwards arrives.
void fileRun(benchmark::State &state, const QString &contact, bool newestFirst)
{
    if (!openChat(state, contact, QStringLiteral("Bo")))
        return;
    for (auto _ : state) {
        for (int n = 1; n <= kFiledRun; ++n) {
            const int i = newestFirst ? kFiledRun + 1 - n : n;
            messages()->addMessage(contact, newMessage(contact + QString::number(i), contact, i, quint64(i)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiledRun);
    Xmpp::Message *oldest = messages()->message(contact + QStringLiteral("1"));
    if (!oldest || !oldest->prev().isEmpty() || peers()->user(contact)->lastMessage() != contact + QString::number(kFiledRun))
        state.SkipWithError("the chain is not in order");
    messages()->clear();
    Local::closeDb();
}

void BM_FileInOrder(benchmark::State &state) { fileRun(state, QStringLiteral("u5"), false); }
BENCHMARK(BM_FileInOrder)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FileNewestFirst(benchmark::State &state)
{
    state.SetLabel("against BM_FileInOrder");
    fileRun(state, QStringLiteral("u3"), true);
}
BENCHMARK(BM_FileNewestFirst)->Unit(benchmark::kMillisecond)->Iterations(1);

// Chats of 1k, 10k and 100k messages in one database, filled once in
// order; their messages are stamped from 10^6 ms on.
QString olderPageChat(int size)
{
    static QSet<int> filled;
    const QString contact = QStringLiteral("u7%1").arg(size);
    if (filled.contains(size))
        return contact;
    filled.insert(size);
    addContact(contact, contact);
    for (int first = 0; first < size; first += kPage) {
        Xmpp::PersistentBatchScope batch;
        for (int i = first; i < first + kPage && i < size; ++i)
            messages()->addMessage(contact, newMessage(contact + QStringLiteral("m") + QString::number(i), contact,
                                                       1000000 + i, quint64(i) + 1000000));
    }
    return contact;
}

// Pages of 50, each older than everything the chat holds, as scrolling up
// pulls them: filed oldest first as the server answers, into a store that
// holds only the chat's list entry (a cold cache). The pages stay, as they
// do for a user scrolling up, so a chat grows by 50 a round (at most 500);
// the baseline files each page into a chat of its own that holds nothing.
void fileOlderPage(benchmark::State &state, int size)
{
    // Every chat is filled before the first page, so each page meets the
    // same database.
    static bool opened = false;
    if (!opened) {
        opened = setup().open();
        messages()->clear();
        peers()->clear();
        for (int filled : {1000, 10000, 100000})
            olderPageChat(filled);
        // Reopened, and given time for the compaction of what was filled.
        messages()->clear();
        opened = setup().open();
        QThread::sleep(5);
    }
    if (!opened) {
        state.SkipWithError("the account databases did not open");
        return;
    }
    static QHash<int, int> rounds;
    int &round = rounds[size];
    QString contact = size > 0 ? olderPageChat(size) : QString();
    QString above = size > 0 ? contact + QStringLiteral("m0") : QString();
    bool placed = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (size == 0) {
            contact = QStringLiteral("u70%1").arg(round);
            addContact(contact, contact);
        }
        messages()->clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList ids;
        for (int i = 0; i < kPage; ++i)
            ids << QStringLiteral("%1p%2_%3").arg(contact).arg(round).arg(i);
        const int first = 1000000 - (round + 1) * kPage;
        ++round;
        state.ResumeTiming();
        for (int i = 0; i < kPage; ++i)
            messages()->addMessage(contact, newMessage(ids.at(i), contact, first + i, quint64(first + i)));
        state.PauseTiming();
        Xmpp::Message *newestOfPage = messages()->message(ids.last());
        if (!newestOfPage || newestOfPage->next() != above || !messages()->message(ids.first())->prev().isEmpty())
            placed = false;
        above = size > 0 ? ids.first() : QString();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPage);
    if (!placed)
        state.SkipWithError("a page is not below the chat's oldest message");
}

void BM_OlderPageIntoEmptyChat(benchmark::State &state) { fileOlderPage(state, 0); }
BENCHMARK(BM_OlderPageIntoEmptyChat)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OlderPageIntoChat(benchmark::State &state)
{
    state.SetLabel("against BM_OlderPageIntoEmptyChat");
    fileOlderPage(state, int(state.range(0)));
}
BENCHMARK(BM_OlderPageIntoChat)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Both sides time opening the account's two databases and reading the
// page: the store restores the chat and pages its newest 50 with a cold
// read cache, the baseline opens the same two folders raw and reads those
// messages' entries.
void BM_OpenChatNewestPage(benchmark::State &state)
{
    state.SetLabel("against BM_BareReadOfThePage");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto _ : state) {
        state.PauseTiming();
        messages()->clear();
        peers()->clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Local::closeDb();
        state.ResumeTiming();
        if (!Local::openDb(kAccount, kHeadKey)) {
            state.SkipWithError("the account databases did not open");
            return;
        }
        Xmpp::Peer *chat = peers()->user(QStringLiteral("u2"));
        if (!chat) {
            state.SkipWithError("no chat to open: BM_IngestThroughAddMessage files it, run it first");
            break;
        }
        const QVector<QString> page = messages()->loadMessages(QStringLiteral("u2"), chat->lastMessage(), 0, kPage, true);
        if (page.size() != kPage)
            state.SkipWithError("the page is short");
        benchmark::DoNotOptimize(page.data());
    }
    Local::closeDb();
}
BENCHMARK(BM_OpenChatNewestPage)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_BareReadOfThePage(benchmark::State &state)
{
    const QString folder = setup().messageFolder();
    std::vector<std::string> keys;
    for (const auto &entry : allEntries(folder)) {
        // The entries of the newest page's messages: m99950 .. m99999.
        const QByteArray key = QByteArray::fromStdString(entry.first);
        if (!key.startsWith("message:m"))
            continue;
        const int id = key.mid(9, key.indexOf(':', 9) - 9).toInt();
        if (id >= kMessages - kPage)
            keys.push_back(entry.first);
    }
    if (keys.empty()) {
        state.SkipWithError("no page to read: BM_IngestThroughAddMessage files it, run it first");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<leveldb::DB> info = openRaw(setup().infoFolder());
        std::unique_ptr<leveldb::DB> db = openRaw(folder);
        std::string value;
        for (const std::string &key : keys)
            benchmark::DoNotOptimize(db->Get(leveldb::ReadOptions(), key, &value));
        state.PauseTiming();
        db.reset();
        info.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(keys.size());
}
BENCHMARK(BM_BareReadOfThePage)->Unit(benchmark::kMicrosecond)->Iterations(20);

// Ids whose keys fall between those of the stored messages, none stored.
const QStringList &idsNotStored()
{
    static const QStringList ids = [] {
        QStringList made;
        for (int i = 0; i < kFiledRun; ++i)
            made << QStringLiteral("owner%1x").arg(i);
        return made;
    }();
    return ids;
}

// kFiledRun messages of one chat, the message database then compacted
// whole, so that the look-ups meet the same tables however far leveldb's
// own compactions of earlier benchmarks' writes had got.
bool fillOwnerChat(benchmark::State &state)
{
    static bool filled = false;
    if (filled)
        return setup().open();
    if (!openChat(state, QStringLiteral("u9"), QStringLiteral("Di")))
        return false;
    for (int first = 0; first < kFiledRun; first += kPage) {
        Xmpp::PersistentBatchScope batch;
        for (int i = first; i < first + kPage; ++i)
            messages()->addMessage(QStringLiteral("u9"), newMessage(QStringLiteral("owner%1").arg(i),
                                                                    QStringLiteral("u9"), 2000000 + i, quint64(i) + 1));
    }
    messages()->clear();
    Local::closeDb();
    {
        // Rewritten with the filter the account databases give their tables.
        const std::unique_ptr<const leveldb::FilterPolicy> filter(leveldb::NewBloomFilterPolicy(10));
        leveldb::Options options;
        options.filter_policy = filter.get();
        leveldb::DB *opened = nullptr;
        if (!leveldb::DB::Open(options, Local::nativeDbPath(setup().messageFolder()), &opened).ok())
            return false;
        const std::unique_ptr<leveldb::DB> db(opened);
        db->CompactRange(nullptr, nullptr);
    }
    filled = setup().open();
    return filled;
}

void lookUpIdsNotStored(benchmark::State &state, bool (*isStored)(const QString &))
{
    if (!fillOwnerChat(state)) {
        state.SkipWithError("the account databases did not open");
        return;
    }
    int stored = 0;
    for (auto _ : state)
        for (const QString &id : idsNotStored())
            stored += isStored(id) ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * idsNotStored().size());
    if (stored || !Xmpp::Message::storedOwner(QStringLiteral("owner0")).stored)
        state.SkipWithError("an id was stored or not as it should be");
    Local::closeDb();
}

void BM_StoredOwnerOfIdsNotStored(benchmark::State &state)
{
    state.SetLabel("against BM_TimestampLookUpOfIdsNotStored");
    lookUpIdsNotStored(state, [](const QString &id) { return Xmpp::Message::storedOwner(id).stored; });
}
BENCHMARK(BM_StoredOwnerOfIdsNotStored)->Unit(benchmark::kMillisecond);

void BM_TimestampLookUpOfIdsNotStored(benchmark::State &state) { lookUpIdsNotStored(state, Xmpp::Message::cached); }
BENCHMARK(BM_TimestampLookUpOfIdsNotStored)->Unit(benchmark::kMillisecond);

void fillPeers()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    setup().open();
    messages()->clear();
    peers()->clear();
    QStringList ids;
    for (int i = 0; i < kPeers; ++i) {
        Xmpp::User record(QStringLiteral("u%1").arg(100000 + i));
        record.persist = false;
        record.setNickname(QStringLiteral("Colleague %1").arg(i));
        record.setAlias(QStringLiteral("Alias %1").arg(i));
        record.setRemark(QStringLiteral("Works on project %1").arg(i % 97));
        record.setLocation(QStringLiteral("Floor %1").arg(i % 12));
        record.setDepartment(QStringLiteral("Department %1").arg(i % 31));
        peers()->addUser(record, false);
        ids << record.name();
    }
    peers()->setContactIds(ids, false);
}

void BM_PeerSearch(benchmark::State &state)
{
    state.SetLabel("against BM_PlainContainsScan");
    fillPeers();
    for (auto _ : state)
        benchmark::DoNotOptimize(peers()->search(QStringLiteral("project 42")));
    state.SetItemsProcessed(state.iterations() * kPeers);
}
BENCHMARK(BM_PeerSearch)->Unit(benchmark::kMillisecond);

void BM_PlainContainsScan(benchmark::State &state)
{
    fillPeers();
    QVector<QStringList> fields;
    for (const QString &id : peers()->contactIds()) {
        Xmpp::User *user = peers()->user(id);
        fields.append({user->nickname(), user->nicknamePinyin(), user->alias(), user->aliasPinyin(), user->remark(),
                       user->remarkPinyin(), user->location(), user->locationPinyin(), user->velkId(),
                       user->department(), user->departmentPinyin(), user->departmentGroup(),
                       user->departmentGroupPinyin()});
    }
    const QString keyword = QStringLiteral("project 42");
    for (auto _ : state) {
        int found = 0;
        for (const QStringList &texts : fields)
            for (const QString &text : texts)
                found += text.contains(keyword) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kPeers);
}
BENCHMARK(BM_PlainContainsScan)->Unit(benchmark::kMillisecond);

}  // namespace
