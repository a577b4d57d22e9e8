// 10k text stanzas built (every setter rebuilds the properties element),
// serialised and parsed back, beside the same XML written once and read as a
// bare DOM; and 10k received messages filed through their setters (one
// enciphered put per property) beside one leveldb WriteBatch of the same
// entries; and 10k received stanzas parsed and filled into messages beside
// reading their texts alone.
#include "core/crypto_random.h"
#include "kxmpp/kxmppelementreader.h"
#include "storage/databasebatch.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "support/raw_leveldb.h"
#include "xmpp/model/contentmessages.h"
#include "xmpp/model/message.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>
#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Times the message model at three stages, each beside a barer version of the same work: build,
// serialise and parse; filing into an account database; and filling messages from elements already
// read. Each stage starts from textStanza, with xmlOf giving the wire text. The parsed stanzas and
// the UTF-8 texts are cached in function statics and fetched ahead of the timed loops, so making
// them is not measured. RecordingMessage catches the entries a message would have stored, which
// lets the bare leveldb run write the same keys and values. main sets up Qt and OpenSSL before it
// runs the benchmarks.
constexpr int kCount = 10000;
const QByteArray kHeadKey(32, '\x5a');

QTemporaryDir &folder()
{
    // Made at the first call and removed with its contents when the statics are destroyed after
    // main returns, so every database below it has to be closed by then.
    static QTemporaryDir dir;
    return dir;
}

// The number is padded with zeros to twelve digits, so 42 ends in 000000000042 and the id keeps
// the 36-character length of a UUID. The same number gives the same id at each call, which lets
// fileReceived look up what it stored.
QString stanzaId(int i) { return QStringLiteral("9b1deb4d-3b7d-4bad-9bdd-%1").arg(i, 12, 10, QLatin1Char('0')); }

// Only the body, the id and the sequence number depend on i; the other fields are the same in
// every stanza.
std::unique_ptr<Xmpp::ChatMessage> textStanza(int i)
{
    auto stanza = std::make_unique<Xmpp::TextMessage>();
    stanza->setBody(QStringLiteral("message number %1 with a little text").arg(i));
    stanza->setFrom(QStringLiteral("u1002@tarnovelix.test/pc"));
    stanza->setTo(QStringLiteral("u1001@tarnovelix.test"));
    stanza->setMsgId(stanzaId(i));
    stanza->setChatType(QStringLiteral("single"));
    stanza->setWith(QStringLiteral("u1001@tarnovelix.test"));
    stanza->setVelk(QStringLiteral("ukey"));
    stanza->setDestroy(QStringLiteral("never_burn"));
    stanza->setSecurity(QStringLiteral("plain"));
    // This and the time text below name the same instant, in milliseconds since the epoch and in
    // UTC, so change them together.
    stanza->setTimestamp(QStringLiteral("1700000000000"));
    stanza->setTime(QStringLiteral("2023-11-14 22:13:20 000"));
    stanza->setSourceDevice(QStringLiteral("pc-1"));
    // Sequence numbers start at 1: stanza 0 gets "1" and the last, 9999, gets "10000".
    stanza->setSeqNo(QString::number(i + 1));
    return stanza;
}

QString xmlOf(const KXmppStanza &stanza)
{
    QString xml;
    // Given a string and not a device, the writer appends to it directly, so the text can be
    // returned without a flush.
    QXmlStreamWriter writer(&xml);
    stanza.toXml(&writer);
    return xml;
}

void BM_TextStanzasBuiltSerialisedAndParsed(benchmark::State &state)
{
    state.SetLabel("against BM_BaselineSameXmlWrittenOnceAndRead");
    // The domain is state of the whole process. It is set here, and again where the cached stanzas
    // and texts are made, because a filter can run one benchmark without the others.
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            const QString xml = xmlOf(*textStanza(i));
            QDomDocument document;
            // The second argument turns on namespace processing, so the parse sees the properties
            // element with its namespace resolved.
            document.setContent(xml, true);
            Xmpp::ChatMessage parsed;
            parsed.parse(document.documentElement());
            benchmark::DoNotOptimize(parsed.msgId());
        }
    }
    // The iteration count is a 64-bit number, so the product does not overflow an int however many
    // passes are run.
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TextStanzasBuiltSerialisedAndParsed)->Unit(benchmark::kMillisecond);

// The same wire text written in one pass and read as a DOM only.
void BM_BaselineSameXmlWrittenOnceAndRead(benchmark::State &state)
{
    const QString model = xmlOf(*textStanza(0));
    QDomDocument sample;
    sample.setContent(model, true);
    const QDomElement properties = sample.documentElement().firstChildElement(QStringLiteral("properties"));
    std::vector<std::pair<QString, QString>> pairs;
    // A property has its name as first child and its value as last, so the two texts make one
    // pair. A stanza without properties would give a null element here, and the loop would end at
    // once with no pairs.
    for (QDomElement p = properties.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
        pairs.emplace_back(p.firstChildElement().text(), p.lastChildElement().text());
    // The pairs come from stanza 0 and are reused for all messages; only the id attribute and the
    // body change from one to the next.
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            QString xml;
            QXmlStreamWriter writer(&xml);
            writer.writeStartElement(QStringLiteral("message"));
            writer.writeAttribute(QStringLiteral("id"), stanzaId(i));
            writer.writeAttribute(QStringLiteral("to"), QStringLiteral("u1001@tarnovelix.test"));
            writer.writeAttribute(QStringLiteral("from"), QStringLiteral("u1002@tarnovelix.test/pc"));
            writer.writeAttribute(QStringLiteral("type"), QStringLiteral("chat"));
            writer.writeTextElement(QStringLiteral("body"), QStringLiteral("message number %1 with a little text").arg(i));
            writer.writeStartElement(QStringLiteral("properties"));
            // Called while the start tag of properties is still open, so the declaration lands on
            // that element and the property elements inherit it.
            writer.writeDefaultNamespace(QStringLiteral("http://www.jivesoftware.com/xmlns/xmpp/properties"));
            for (const auto &[name, value] : pairs) {
                writer.writeStartElement(QStringLiteral("property"));
                writer.writeTextElement(QStringLiteral("name"), name);
                // Written out by hand because writeTextElement has no place for the type
                // attribute, which must come before the characters.
                writer.writeStartElement(QStringLiteral("value"));
                writer.writeAttribute(QStringLiteral("type"), QStringLiteral("string"));
                writer.writeCharacters(value);
                writer.writeEndElement();
                writer.writeEndElement();
            }
            writer.writeEndElement();
            writer.writeEndElement();
            QDomDocument document;
            document.setContent(xml, true);
            benchmark::DoNotOptimize(document.documentElement().attribute(QStringLiteral("id")));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BaselineSameXmlWrittenOnceAndRead)->Unit(benchmark::kMillisecond);

// A message whose entries are collected instead of stored: one by one and
// in the commit that a parse makes of them.
class RecordingMessage : public Xmpp::Message
{
public:
    using Message::Message;
    // Not owned. It must be set before the first parse, since write and commit use it unchecked,
    // and the list must outlive the message.
    std::vector<std::pair<QString, QVariant>> *entries = nullptr;

protected:
    // Returning true reports the entry as stored although no database is touched. A key written
    // twice is kept twice, in the order of the writes.
    bool write(const QString &key, const QVariant &value) override
    {
        entries->emplace_back(key, value);
        return true;
    }
    bool commit(const Local::DbBatch &batch) override
    {
        for (const Local::DbBatchEntry &entry : batch.entries()) {
            // Removals are left out, so the list holds only what the baseline can repeat as a Put.
            if (!entry.removed)
                entries->emplace_back(entry.key, entry.value);
        }
        return true;
    }
};

std::vector<std::unique_ptr<Xmpp::ChatMessage>> &receivedStanzas()
{
    // The lambda runs once, at the first call, and later callers share the result. Each stanza
    // goes through XML and back, so what is kept was parsed as a received one is, not merely built
    // by setters.
    static std::vector<std::unique_ptr<Xmpp::ChatMessage>> all = [] {
        XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
        std::vector<std::unique_ptr<Xmpp::ChatMessage>> stanzas;
        for (int i = 0; i < kCount; ++i) {
            QDomDocument document;
            document.setContent(xmlOf(*textStanza(i)), true);
            auto parsed = std::make_unique<Xmpp::ChatMessage>();
            parsed->parse(document.documentElement());
            stanzas.push_back(std::move(parsed));
        }
        return stanzas;
    }();
    return all;
}

// The received messages parsed into new ones, each writing its entries
// through its setters: one commit each, or runs of them gathered in one
// batch scope and committed together, as a catch-up files them.
void fileReceived(benchmark::State &state, const QString &account, int perRun)
{
    state.SetLabel("against BM_BaselineSameEntriesInOneWriteBatch");
    const auto &stanzas = receivedStanzas();
    Local::setWorkingDir(folder().path() + QStringLiteral("/"));
    if (!Local::openDb(account, kHeadKey)) {
        state.SkipWithError("the account database did not open");
        return;
    }
    for (auto _ : state) {
        // With perRun at 100, first takes 0, 100 and so on up to 9900, which makes 100 runs; with
        // perRun at 1 there are 10000 runs of one message.
        for (size_t first = 0; first < stanzas.size(); first += size_t(perRun)) {
            // Declared inside the loop so that the scope ends with its run, after the run's
            // messages are gone and before the next scope is made. For single messages it stays
            // null and no batch is gathered.
            std::unique_ptr<Xmpp::PersistentBatchScope> run;
            if (perRun > 1)
                run = std::make_unique<Xmpp::PersistentBatchScope>();
            // The minimum cuts the last run short when the count is not a multiple of perRun.
            for (size_t i = first; i < std::min(stanzas.size(), first + size_t(perRun)); ++i) {
                // The braces matter: with QString() in their place the line would declare a
                // function and not a message.
                Xmpp::Message message(QString{});
                message.parse(stanzas[i].get());
            }
        }
    }
    // The parse takes the id from the stanza: each message is stored.
    for (int i : {0, kCount - 1}) {
        // The first and last ids stand for the first and last runs. A failure breaks out of the
        // loop and does not return, so the database is still closed below.
        Xmpp::Message stored(stanzaId(i));
        if (!stored.loadFromDatabase() || stored.content().isEmpty()) {
            state.SkipWithError("the messages were not stored");
            break;
        }
    }
    Local::closeDb();
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_MessagesFiledThroughTheirSetters(benchmark::State &state)
{
    fileReceived(state, QStringLiteral("bench@tarnovelix.test"), 1);
}
// One iteration only: a second would file the same ids into a database that already holds them.
BENCHMARK(BM_MessagesFiledThroughTheirSetters)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MessagesFiledInRunsOf100(benchmark::State &state)
{
    // An account name of its own keeps these messages apart from those filed one by one under the
    // same folder.
    fileReceived(state, QStringLiteral("runs@tarnovelix.test"), 100);
}
BENCHMARK(BM_MessagesFiledInRunsOf100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BaselineSameEntriesInOneWriteBatch(benchmark::State &state)
{
    std::vector<std::pair<QString, QVariant>> entries;
    for (const auto &stanza : receivedStanzas()) {
        RecordingMessage message{QString{}};
        message.entries = &entries;
        message.parse(stanza.get());
    }
    // Fewer entries than messages means that at least one message gave none, and the comparison
    // would then be against too little work.
    if (entries.size() < size_t(kCount)) {
        state.SkipWithError("the messages made no entries to write");
        return;
    }
    const std::unique_ptr<leveldb::DB> db = openRaw(folder().path() + QStringLiteral("/bare"), true);
    if (!db) {
        state.SkipWithError("the bare database did not open");
        return;
    }
    for (auto _ : state) {
        leveldb::WriteBatch batch;
        for (const auto &[key, value] : entries)
            batch.Put(key.toStdString(), serialised(value).toStdString());
        // Default write options do not wait for the disk to sync. Filling the batch and
        // serialising the values are inside the timing too.
        benchmark::DoNotOptimize(db->Write(leveldb::WriteOptions(), &batch).ok());
    }
    // Counts messages and not entries, so the rate can be set beside the filing benchmarks; the
    // counter below gives the number of entries.
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["entries"] = double(entries.size());
}
BENCHMARK(BM_BaselineSameEntriesInOneWriteBatch)->Unit(benchmark::kMillisecond)->Iterations(1);

// Received text stanzas, read into elements beforehand, parsed into their
// stanza objects and filled into new messages whose entries are collected,
// as a catch-up does for each pulled message on the main thread; beside the
// same texts read into elements alone.
const std::vector<QByteArray> &receivedTexts()
{
    static const std::vector<QByteArray> all = [] {
        XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
        std::vector<QByteArray> texts;
        for (int i = 0; i < kCount; ++i)
            texts.push_back(xmlOf(*textStanza(i)).toUtf8());
        return texts;
    }();
    return all;
}

void BM_ReceivedStanzasParsedAndFilled(benchmark::State &state)
{
    state.SetLabel("against BM_BaselineSameTextsReadIntoElements");
    KXmppElementReader reader;
    std::vector<QDomElement> elements;
    for (const QByteArray &text : receivedTexts())
        elements.push_back(reader.read(text));
    std::vector<std::pair<QString, QVariant>> entries;
    {
        // One stanza is tried before the timing starts, because a refused parse would return early
        // and look like a fast one.
        Xmpp::ChatMessage stanza;
        stanza.parse(elements.front());
        RecordingMessage message{QString{}};
        message.entries = &entries;
        if (!message.parse(&stanza, Xmpp::Message::StoredOwner{}) || entries.empty()) {
            state.SkipWithError("the received messages were refused");
            return;
        }
        entries.clear();
    }
    for (auto _ : state) {
        for (const QDomElement &element : elements) {
            Xmpp::ChatMessage stanza;
            stanza.parse(element);
            RecordingMessage message{QString{}};
            message.entries = &entries;
            benchmark::DoNotOptimize(message.parse(&stanza, Xmpp::Message::StoredOwner{}));
            // Clearing keeps the vector's capacity, so later messages reuse the memory and the
            // list does not grow across the run.
            entries.clear();
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ReceivedStanzasParsedAndFilled)->Unit(benchmark::kMillisecond);

void BM_BaselineSameTextsReadIntoElements(benchmark::State &state)
{
    const auto &texts = receivedTexts();
    KXmppElementReader reader;
    for (auto _ : state) {
        // This reading is not part of BM_ReceivedStanzasParsedAndFilled, which reads its elements
        // before its loop; the two times add up to the whole path from text to message.
        for (const QByteArray &text : texts)
            benchmark::DoNotOptimize(reader.read(text).isNull());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BaselineSameTextsReadIntoElements)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Done before any benchmark runs, since the filing ones open databases with a key.
    initOpenSsl();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
