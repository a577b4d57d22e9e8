// The chat page against the local organisation server: signed in as u1001,
// the client holds the newest half of a 300-message chat with u1002 and the
// server all of it; scrolling up pages the held half from the store and
// then the older half from the server, without gap or duplicate.
#include "peer_key_bundles.h"
#include "placed_messages.h"
#include "server_history.h"
#include "session_fixture.h"
#include "style_test_support.h"

#include "app/chat_background.h"
#include "app/media_setup.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/history_text_options.h"
#include "historyUI/history_widget.h"
#include "resources/art_resources.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kMessages = 300;
constexpr int kHeld = 150;
const QString kPrefix = QStringLiteral("pg");

QString idOf(int n) {
    return QStringLiteral("%1-%2").arg(kPrefix).arg(n);
}


class ChatViewServer : public SessionCore {
protected:
    static void SetUpTestSuite() {
        SessionCore::SetUpTestSuite();
        stores = new AccountStores(server->domain());
        ASSERT_TRUE(stores->isOpen());
        ASSERT_TRUE(signIn());
        ASSERT_TRUE(learnPeerKeyBundles(*server, {QStringLiteral("u1002"), QStringLiteral("u1003")}));
        startStylesAt(k100);
        initHistoryTextOptions();
        initArtResources();
        initEmojiSheetResources();
        App::initMedia();
        App::initBackground(App::kDefaultBackgroundId, QImage(), true);
    }
    static void TearDownTestSuite() {
        Histories::clear();
        signOut();
        delete stores;
        stores = nullptr;
        SessionCore::TearDownTestSuite();
    }

    // Appends that many of the peer's messages to the server's copy of the
    // chat, those numbered in deleted destroyed for everyone; the newest number.
    static int seedPeersHistory(const QString& peer, int count, const QString& prefix,
                                const QJsonArray& deleted = QJsonArray()) {
        const QJsonObject seeded = server->control(
            QStringLiteral("seed-history"),
            QJsonObject{{"account", account()}, {"peer", peer}, {"sender", peer},
                        {"from", QStringLiteral("%1@%2/desktop").arg(peer, server->domain())},
                        {"template", historyTemplate(account() + QLatin1Char('@') + server->domain(),
                                                     QStringLiteral("single"))},
                        {"count", count}, {"prefix", prefix}, {"deleted", deleted}});
        return seeded.value("last").toInt();
    }

    static AccountStores* stores;
};

AccountStores* ChatViewServer::stores = nullptr;

TEST_F(ChatViewServer, AChatPagesFromTheStoreAndThenFromTheServerWithoutGapOrDuplicate) {
    ASSERT_EQ(seedPeersHistory(QStringLiteral("u1002"), kMessages, kPrefix), kMessages);
    // The client holds the newer half, numbered as the server numbered it
    // and later than the server's copies, which it stamped as it stored them.
    const qint64 base = QDateTime::currentMSecsSinceEpoch() + 60000;
    for (int n = kMessages - kHeld + 1; n <= kMessages; ++n) {
        holdMessage(QStringLiteral("u1002"), idOf(n), quint64(n), base + n * 1000);
    }
    Xmpp::Peer* bruno = Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u1002"));
    ASSERT_TRUE(bruno);
    bruno->setFirstSeqNo(1);
    ASSERT_EQ(bruno->lastMessage(), idOf(kMessages));

    HistoryWidget page(nullptr);
    page.resize(720, 520);
    page.show();
    page.showHistory(QStringLiteral("u1002"), QString());
    ASSERT_TRUE(waitUntil([&] { return page.history() && !placedMessageIds(page.history()).isEmpty(); }, 10000));
    History* history = page.history();
    EXPECT_EQ(placedMessageIds(history).last(), idOf(kMessages));

    // Up to the top, again and again, until the chat's first message.
    const bool whole = waitUntil(
        [&] {
            page.scrollArea()->scrollToY(0);
            return placedMessageIds(history).size() >= kMessages && placedMessageIds(history).first() == idOf(1);
        },
        90000);
    const QStringList ids = placedMessageIds(history);
    ASSERT_TRUE(whole) << ids.size() << " placed, first " << ids.value(0).toStdString();
    QStringList expected;
    for (int n = 1; n <= kMessages; ++n) {
        expected << idOf(n);
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), kMessages);
    // The server's half came through the page's requests.
    EXPECT_TRUE(Xmpp::XmppMessageStorage::instance()->isStored(idOf(1)));
    page.showHistory(QString(), QString());
}

// A message destroyed for everyone leaves a hole in the chat's numbers that
// the server answers with nothing to file: the list still reads on past it.
TEST_F(ChatViewServer, AChatPagesPastAMessageDestroyedForEveryone) {
    const QString prefix = QStringLiteral("dg");
    const int last = seedPeersHistory(QStringLiteral("u1002"), 5, prefix, QJsonArray{4});
    ASSERT_GE(last, 5);
    // The chat is read anew from the store.
    Histories::clear();
    const qint64 base = QDateTime::currentMSecsSinceEpoch() + 3600000;
    for (int n : {1, 2, 3, 5}) {
        holdMessage(QStringLiteral("u1002"), QStringLiteral("%1-%2").arg(prefix).arg(n), quint64(last - 5 + n),
                    base + n * 1000);
    }
    HistoryWidget page(nullptr);
    page.resize(720, 520);
    page.show();
    page.showHistory(QStringLiteral("u1002"), QString());
    ASSERT_TRUE(waitUntil([&] { return page.history() && !placedMessageIds(page.history()).isEmpty(); }, 10000));
    const bool past = waitUntil(
        [&] {
            page.scrollArea()->scrollToY(0);
            return placedMessageIds(page.history()).contains(QStringLiteral("dg-3"));
        },
        20000);
    const QStringList ids = placedMessageIds(page.history());
    ASSERT_TRUE(past) << ids.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ids.mid(ids.indexOf(QStringLiteral("dg-1"))),
              (QStringList{"dg-1", "dg-2", "dg-3", "dg-5"}));
    page.showHistory(QString(), QString());
}

// A page of the server's older messages asks for 20 at most: when the 20
// under the oldest shown one were all destroyed for everyone, the page files
// nothing, and the list still reads on to the next held message only after
// asking for the stretch below those 20. Here the client holds 1..50 and 100
// of Chiara's 100, in a chat of its own; 80..99 are destroyed on the server.
TEST_F(ChatViewServer, AChatPagesOnBelowAPageOfMessagesDestroyedForEveryone) {
    const QString prefix = QStringLiteral("dp");
    QJsonArray destroyed;
    for (int n = 80; n <= 99; ++n) {
        destroyed.append(n);
    }
    const qint64 seededAt = QDateTime::currentMSecsSinceEpoch();
    const int last = seedPeersHistory(QStringLiteral("u1003"), 100, prefix, destroyed);
    ASSERT_GE(last, 100);
    const auto seeded = [&](int n) { return QStringLiteral("%1-%2").arg(prefix).arg(n); };
    Histories::clear();
    // The server stamped its copies as it stored them: the held ones below
    // the gap are older, the one above it newer.
    for (int n = 1; n <= 50; ++n) {
        holdMessage(QStringLiteral("u1003"), seeded(n), quint64(last - 100 + n), seededAt - 100000 + n * 1000);
    }
    holdMessage(QStringLiteral("u1003"), seeded(100), quint64(last), seededAt + 7200000);
    Xmpp::Peer* chiara = Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u1003"));
    ASSERT_TRUE(chiara);
    chiara->setFirstSeqNo(1);
    HistoryWidget page(nullptr);
    page.resize(720, 520);
    page.show();
    page.showHistory(QStringLiteral("u1003"), QString());
    ASSERT_TRUE(waitUntil([&] { return page.history() && !placedMessageIds(page.history()).isEmpty(); }, 10000));
    const bool down = waitUntil(
        [&] {
            page.scrollArea()->scrollToY(0);
            return placedMessageIds(page.history()).contains(seeded(1));
        },
        30000);
    const QStringList ids = placedMessageIds(page.history());
    ASSERT_TRUE(down) << ids.join(QLatin1Char(' ')).toStdString();
    QStringList expected;
    for (int n = 1; n <= 79; ++n) {
        expected << seeded(n);
    }
    expected << seeded(100);
    EXPECT_EQ(ids.mid(ids.indexOf(seeded(1))).join(QLatin1Char(' ')).toStdString(),
              expected.join(QLatin1Char(' ')).toStdString());
    page.showHistory(QString(), QString());
}

}  // namespace
