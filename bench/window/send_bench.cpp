// Reporting a chat read over 10,000 unread received messages as the main
// widget does it (the unread chain walked in the real message store, the
// history set read; no session, so no receipt goes out), beside a raw walk
// of the same chain in the message database, reading per message the four
// entries the walk decides by. Warm: the messages are in the store's
// memory, as for a chat just shown; cold: the store was emptied first.
#include "../support/bench_session.h"
#include "history/history.h"
#include "storage/localdatabase.h"
#include "storage/settingsvalues.h"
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

constexpr int kUnread = 10000;
const QString kContact = QStringLiteral("u1002");

struct Setup {
    QTemporaryDir dir;
    BenchSession session;
    bool ready = false;
    QString firstUnread;

    Setup() {
        applyScreenFacts(96., 1.);
        startStyles();
        Local::settings().securityMode = true;
        ready = openBenchSessionAccount(dir.path(), &session);
        if (!ready) {
            return;
        }
        addBenchContact(kContact, QStringLiteral("Bruno"));
        const qint64 start = QDateTime::currentMSecsSinceEpoch() - kUnread;
        for (int i = 0; i < kUnread; ++i) {
            auto* message = new Xmpp::Message(QStringLiteral("in%1").arg(i));
            message->setWith(kContact);
            message->setSrc(kContact);
            message->setType(Xmpp::Message::Text);
            message->setContent(QStringLiteral("received text %1").arg(i));
            message->setDir(Xmpp::Message::Recv);
            message->setReadState(Xmpp::Message::Unread);
            message->setTimestamp(QString::number(start + i));
            message->setSeqNo(quint64(i + 1));
            Xmpp::XmppMessageStorage::instance()->addMessage(kContact, message);
        }
        firstUnread = Xmpp::XmppPeerStorage::instance()->peer(kContact)->firstUnreadMessage();
    }
};

Setup& setup() {
    static Setup* s = new Setup;
    return *s;
}

void reportChatRead(benchmark::State& state, bool cold) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("the account databases did not open");
        return;
    }
    MainWidget widget(nullptr);
    History* history = Histories::findOrInsert(kContact, 0);
    int walked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) {
            Xmpp::XmppMessageStorage::instance()->clear();
        }
        history->setUnreadCount(kUnread, false);
        state.ResumeTiming();
        widget.reportChatRead(history, false);
        walked = Xmpp::XmppMessageStorage::instance()->unreadMessages(kContact, 0).size();
    }
    if (walked != kUnread) {
        state.SkipWithError("the unread chain was not walked whole");
    }
    state.SetItemsProcessed(state.iterations() * kUnread);
}

void ReportChatReadWarm(benchmark::State& state) {
    reportChatRead(state, false);
}
BENCHMARK(ReportChatReadWarm)->Unit(benchmark::kMillisecond);

void ReportChatReadCold(benchmark::State& state) {
    reportChatRead(state, true);
}
BENCHMARK(ReportChatReadCold)->Unit(benchmark::kMillisecond);

// The same chain in the database: the next link, the direction, the read
// state and the time of each message.
void RawUnreadChainWalk(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("the account databases did not open");
        return;
    }
    int walked = 0;
    for (auto _ : state) {
        walked = 0;
        QString id = s.firstUnread;
        while (!id.isEmpty() && walked <= kUnread) {
            const bool received =
                Xmpp::Message::valueByIDAndValueName(id, QStringLiteral("dir"), false).toInt() == Xmpp::Message::Recv;
            const bool unread = Xmpp::Message::valueByIDAndValueName(id, QStringLiteral("readState"), false).toInt() ==
                                Xmpp::Message::Unread;
            const qint64 time =
                Xmpp::Message::valueByIDAndValueName(id, QStringLiteral("timestamp"), false).toString().toLongLong();
            benchmark::DoNotOptimize(time);
            walked += received && unread ? 1 : 0;
            id = Xmpp::Message::valueByIDAndValueName(id, QStringLiteral("nextUnread"), false).toString();
        }
    }
    if (walked != kUnread) {
        state.SkipWithError("the raw walk did not find every unread message");
    }
    state.SetItemsProcessed(state.iterations() * kUnread);
}
BENCHMARK(RawUnreadChainWalk)->Unit(benchmark::kMillisecond);

}  // namespace
