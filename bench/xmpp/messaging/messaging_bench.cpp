// The manager's bookkeeping of 10k sends confirmed by their echoes, and one
// tick over 10k pending tasks, beside bare QHash insert, find and erase of
// the same ids; the worker's parse of a 1,000-record page beside a plain
// QDomDocument parse of the same records.
#include "kxmpp/kxmppstanza.h"
#include "xmpp/messaging/messageworker.h"
#include "xmpp/messaging/xmppmessagemanager.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QDomDocument>
#include <QHash>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kTasks = 10000;
constexpr int kRecords = 1000;

QString stanzaId(int i) { return QStringLiteral("9b1deb4d-3b7d-4bad-9bdd-%1").arg(i, 12, 10, QLatin1Char('0')); }

Xmpp::ChatMessage *chat(int i)
{
    auto *message = new Xmpp::ChatMessage;
    message->setPropType(Xmpp::ChatMessage::kTypeChat);
    message->setChatType(QStringLiteral("single"));
    message->setTo(QStringLiteral("u1002@tarnovelix.test"));
    message->setMsgId(stanzaId(i));
    return message;
}

// Made outside the timed part; whoever sends them takes them.
std::vector<Xmpp::ChatMessage *> freshMessages()
{
    std::vector<Xmpp::ChatMessage *> messages;
    for (int i = 0; i < kTasks; ++i)
        messages.push_back(chat(i));
    return messages;
}

std::unique_ptr<Xmpp::XmppMessageManager> quietManager()
{
    auto manager = std::make_unique<Xmpp::XmppMessageManager>();
    manager->setTickInterval(3600 * 1000);
    manager->setStanzaWriter([](const KXmppStanza &) { return true; });
    return manager;
}

void BM_ManagerSendsAndEchoes(benchmark::State &state)
{
    auto manager = quietManager();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<Xmpp::ChatMessage *> messages = freshMessages();
        state.ResumeTiming();
        for (int i = 0; i < kTasks; ++i)
            manager->sendChatMessage(messages[i], 10, 6);
        for (int i = 0; i < kTasks; ++i)
            manager->messageSent(stanzaId(i));
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_ManagerSendsAndEchoes)->Unit(benchmark::kMillisecond);

void BM_BareHashInsertFindErase(benchmark::State &state)
{
    struct Entry
    {
        std::unique_ptr<Xmpp::ChatMessage> message;
        quint16 ticks = 10, retries = 6;
    };
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<Xmpp::ChatMessage *> messages = freshMessages();
        state.ResumeTiming();
        QHash<QString, std::shared_ptr<Entry>> tasks;
        for (int i = 0; i < kTasks; ++i) {
            auto entry = std::make_shared<Entry>();
            entry->message.reset(messages[i]);
            tasks.insert(messages[i]->id(), entry);
        }
        for (int i = 0; i < kTasks; ++i) {
            const QString id = stanzaId(i);
            benchmark::DoNotOptimize(tasks.find(id));
            tasks.remove(id);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_BareHashInsertFindErase)->Unit(benchmark::kMillisecond);

void BM_ManagerTickOverPendingTasks(benchmark::State &state)
{
    auto manager = quietManager();
    for (int i = 0; i < kTasks; ++i)
        manager->sendChatMessage(chat(i), 60000, 6);
    for (auto _ : state)
        manager->timeoutHandler();
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_ManagerTickOverPendingTasks)->Unit(benchmark::kMicrosecond);

QList<QByteArray> pageRecords()
{
    QList<QByteArray> records;
    for (int i = 0; i < kRecords; ++i) {
        records.append(QStringLiteral(
                           "<message xmlns=\"jabber:client\" type=\"chat\" id=\"%1\" from=\"u1002@tarnovelix.test/pc\" "
                           "to=\"u1001@tarnovelix.test\"><body>hello number %2</body>"
                           "<properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">"
                           "<property><name>message.prop.type</name><value>message.prop.type.chat</value></property>"
                           "<property><name>message.prop.chattype</name><value>single</value></property>"
                           "<property><name>message.prop.id</name><value>%1</value></property>"
                           "<property><name>message.prop.with</name><value>u1002@tarnovelix.test</value></property>"
                           "<property><name>message.prop.timestamp</name><value>1700000000000</value></property>"
                           "</properties></message>")
                           .arg(stanzaId(i))
                           .arg(i)
                           .toUtf8());
    }
    return records;
}

void BM_WorkerParsesAPage(benchmark::State &state)
{
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
    const QList<QByteArray> records = pageRecords();
    for (auto _ : state) {
        for (const QByteArray &record : records)
            benchmark::DoNotOptimize(Xmpp::MessageWorker::parseElementText(record));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WorkerParsesAPage)->Unit(benchmark::kMillisecond);

void BM_PlainDomParseOfThePage(benchmark::State &state)
{
    const QList<QByteArray> records = pageRecords();
    for (auto _ : state) {
        for (const QByteArray &record : records) {
            QDomDocument document;
            document.setContent(record, true);
            benchmark::DoNotOptimize(document.documentElement().attribute(QStringLiteral("id")));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainDomParseOfThePage)->Unit(benchmark::kMillisecond);

}  // namespace
