// A burst of 1,000 read receipts for sent messages as the main widget
// applies them (looked up in the real message store, checked against the
// conversation, state and read state written, media marked read), beside
// the store's own writes of the same read state for the same ids, in the
// same run. Between rounds the messages go back to Sent, untimed.
#include "storage/localdatabase.h"
#include "../support/bench_session.h"
#include "storage/storagepaths.h"
#include "style/style_screen.h"
#include "style/style_startup.h"
#include "window/main_widget.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kReceipts = 1000;
const QString kContact = QStringLiteral("u1002");

// The account's databases with one contact and two sets of sent messages,
// one for each side of the comparison.
struct Setup {
    QTemporaryDir dir;
    BenchSession session;
    bool ready = false;
    QStringList receiptIds, baselineIds;

    Setup() {
        applyScreenFacts(96., 1.);
        startStyles();
        ready = openBenchSessionAccount(dir.path(), &session);
        if (!ready) {
            return;
        }
        addBenchContact(kContact, QStringLiteral("Bruno"));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < kReceipts; ++i) {
            receiptIds << add(QStringLiteral("r%1").arg(i), now + i);
            baselineIds << add(QStringLiteral("b%1").arg(i), now + i);
        }
    }

    static QString add(const QString& id, qint64 time) {
        auto* message = new Xmpp::Message(id);
        message->setWith(kContact);
        message->setSrc(QStringLiteral("u1001"));
        message->setType(Xmpp::Message::Text);
        message->setContent(QStringLiteral("sent text ") + id);
        message->setDir(Xmpp::Message::Send);
        message->setReadState(Xmpp::Message::Sent);
        message->setTimestamp(QString::number(time));
        Xmpp::XmppMessageStorage::instance()->addMessage(kContact, message);
        return id;
    }

    static void resetToSent(const QStringList& ids) {
        for (const QString& id : ids) {
            Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(id);
            message->setReadState(Xmpp::Message::Sent);
            message->setMediaIsRead(false);
        }
    }
};

Setup& setup() {
    static Setup* s = new Setup;
    return *s;
}

void ReadReceiptsThroughTheMainWidget(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("the account databases did not open");
        return;
    }
    MainWidget widget(nullptr);
    for (auto _ : state) {
        for (const QString& id : s.receiptIds) {
            widget.applyReceipt(kContact, id, Xmpp::Message::peerRead);
        }
        state.PauseTiming();
        Setup::resetToSent(s.receiptIds);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReceipts);
}
BENCHMARK(ReadReceiptsThroughTheMainWidget)->Unit(benchmark::kMillisecond);

// The store's own writes: the same message look-up and the two setters.
void StoreReadStateWrites(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("the account databases did not open");
        return;
    }
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    for (auto _ : state) {
        for (const QString& id : s.baselineIds) {
            Xmpp::Message* message = store->message(id);
            message->setReadState(Xmpp::Message::peerRead);
            message->setMediaIsRead(true);
        }
        state.PauseTiming();
        Setup::resetToSent(s.baselineIds);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReceipts);
}
BENCHMARK(StoreReadStateWrites)->Unit(benchmark::kMillisecond);

}  // namespace
