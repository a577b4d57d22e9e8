// The histories fed by the real session: signed in as u1001 on the local
// organisation server, with u1002 sending through Debian's slixmpp and
// u1003 through a second client, every received message goes into
// Histories::addNewMessage as the main widget hands it on.
#include "burst_rig.h"
#include "peer_key_bundles.h"
#include "session_fixture.h"
#include "style_test_support.h"

#include "history/history.h"
#include "history/history_item.h"
#include "history/history_text_options.h"
#include "history/media_card.h"
#include "xmpp/model/user.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The number of messages each of the two peers sends in the first test, and also the unread count
// set there.
constexpr int kEach = 500;

// The message items of a history in order, and the day separators.
struct Placed {
    QStringList ids;
    int separators = 0;
    int bars = 0;
    // Starts as true, and a single message that opens a new day without a separator clears it for
    // good.
    bool daysSeparated = true;
};

// Flattens the blocks of a history into one list of message ids while checking the day separators
// on the way. The day starts as a null date, so the very first message needs a separator too.
Placed placed(const History* history) {
    Placed result;
    QDate day;
    bool separatorSeen = false;
    for (const HistoryItemBlock* block : history->blocks) {
        for (const HistoryItem* item : block->items) {
            switch (item->itemType()) {
            case App::MessageItem::DateSeparator:
                ++result.separators;
                separatorSeen = true;
                break;
            case App::MessageItem::UnreadBar:
                // The bar is only counted and leaves separatorSeen as it is, so it may stand
                // between a separator and the first message of the day.
                ++result.bars;
                break;
            default:
                // Every new day starts with its separator.
                if (item->date().date() != day && !separatorSeen) {
                    result.daysSeparated = false;
                }
                day = item->date().date();
                // A separator counts only for the message that follows it, so it is used up here.
                separatorSeen = false;
                result.ids << item->id();
                break;
            }
        }
    }
    return result;
}

// The ids that the burst sender gives its messages, hb-1 to hb-500 in order of sending. The prefix
// has to match the one passed to BurstSender.
QStringList fromBrunoIds() {
    QStringList ids;
    // The sender numbers its messages from 1.
    for (int i = 1; i <= kEach; ++i) {
        ids << QStringLiteral("hb-%1").arg(i);
    }
    return ids;
}

// Server, stores, sign-in and styles are set up once for the whole suite, not for each test. What
// one test adds to the account's stores is therefore not reset by this class before the next.
class SessionHistories : public SessionCore {
protected:
    // A plain text to u1001 as a client of the organisation writes it.
    static QString sendText(OrgRig& rig, const QString& text) {
        // The id is made here and returned, so that the caller can later match stored messages and
        // items with what was sent, and in which order.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString to = account() + QLatin1Char('@') + server->domain();
        Xmpp::ChatMessage message = textMessage(to, QStringLiteral("single"), id, text);
        message.setSecurity(QStringLiteral("plain"));
        message.setWith(to);
        message.setImMsgType(QStringLiteral("text"));
        message.setDestroy(QStringLiteral("never_burn"));
        message.setTimestamp(QStringLiteral("1"));
        rig.rig.client->sendPacket(message);
        return id;
    }

    static void SetUpTestSuite() {
        SessionCore::SetUpTestSuite();
        // The base class has to run first because the stores take their domain from its server.
        // They are opened before the sign-in, so that whatever the session receives finds them
        // ready.
        stores = new AccountStores(server->domain());
        ASSERT_TRUE(stores->isOpen());
        ASSERT_TRUE(signIn());
        // The peers' key bundles, which the session asks for before it
        // files what they send.
        ASSERT_TRUE(learnPeerKeyBundles(*server, {QStringLiteral("u1002"), QStringLiteral("u1003")}));
        // Styles and text options come before either test makes an item out of a message.
        startStylesAt(k100);
        initHistoryTextOptions();
    }
    static void TearDownTestSuite() {
        // Taken down in the reverse order. The histories go first, while the stores still exist,
        // because items can point at objects the stores hold, as a card does at its peer. The
        // server goes last, in the base class.
        Histories::clear();
        signOut();
        delete stores;
        stores = nullptr;
        SessionCore::TearDownTestSuite();
    }

    static AccountStores* stores;
};

AccountStores* SessionHistories::stores = nullptr;

TEST_F(SessionHistories, AThousandMessagesFromBothPeersBecomeOneItemEachInOrder) {
    // Counts how often the signal came for each message id, which shows a double delivery even
    // when the history makes only one item of it.
    QHash<QString, int> deliveries;
    const QMetaObject::Connection added = QObject::connect(
        Xmpp::XmppManager::instance(), &Xmpp::XmppManager::newMessageReceived, [&](Xmpp::Message* message) {
            ++deliveries[message->uniqueId()];
            Histories::addNewMessage(message, MessageAddMode::Incoming);
        });

    OrgRig chiara(*server, QStringLiteral("u1003"), QStringLiteral("demo-1003"), QStringLiteral("rig"));
    ASSERT_TRUE(chiara.signedIn());
    // Created before the loop that sends from u1003, so the messages of both peers can arrive
    // mixed. Each history must nevertheless keep the order of its own sender.
    BurstSender burst(*server, QStringLiteral("hb"), kEach, 0);
    QStringList fromChiara;
    for (int i = 0; i < kEach; ++i) {
        fromChiara << sendText(chiara, QStringLiteral("line %1").arg(i));
    }
    const QStringList bursts = fromBrunoIds();
    const auto itemsOf = [](const QString& peer) {
        const History* history = Histories::find(peer);
        // A history comes into being with its first message, so early polls find none and count 0.
        return history ? placed(history).ids.size() : 0;
    };
    // The condition is "at least", so that surplus items end the wait and then fail the comparison
    // of ids instead of running into the time limit. On a timeout the message tells how far things
    // got: delivered, stored or made into items.
    ASSERT_TRUE(waitUntil([&] { return itemsOf(QStringLiteral("u1002")) >= kEach && itemsOf(QStringLiteral("u1003")) >= kEach; },
                          40000))
        << itemsOf(QStringLiteral("u1002")) << " " << itemsOf(QStringLiteral("u1003")) << " of "
        << deliveries.size() << " delivered " << deliveries.keys().join(QLatin1Char(' ')).toStdString() << ", stored "
        << std::count_if(fromChiara.cbegin(), fromChiara.cend(),
                         [](const QString& id) { return Xmpp::XmppMessageStorage::instance()->message(id) != nullptr; })
        << ", bursts stored "
        << std::count_if(bursts.cbegin(), bursts.cend(),
                         [](const QString& id) { return Xmpp::XmppMessageStorage::instance()->message(id) != nullptr; })
        << ", histories " << Histories::count() << "\n"
        << burst.output().toStdString();
    ASSERT_TRUE(burst.done(30000));
    // Once disconnected, the signal can no longer add items while the histories are being
    // compared.
    QObject::disconnect(added);

    const QStringList fromBruno = fromBrunoIds();
    for (const auto& [peer, sent] : {std::pair{QStringLiteral("u1002"), fromBruno}, {QStringLiteral("u1003"), fromChiara}}) {
        History* history = Histories::find(peer);
        ASSERT_NE(history, nullptr);
        const Placed items = placed(history);
        // Comparing the whole lists covers loss, duplicates and order in one step.
        EXPECT_EQ(items.ids, sent) << peer.toStdString();
        EXPECT_TRUE(items.daysSeparated);
        // More than one separator is accepted, since the messages may fall on more than one day.
        EXPECT_GE(items.separators, 1);
        EXPECT_EQ(history->lastMsg->id(), sent.last());

        // The unread bar stands before the first unread message.
        history->setUnreadCount(kEach, false);
        history->computeShowFrom();
        history->addUnreadBar();
        ASSERT_NE(history->unreadBar, nullptr);
        const HistoryItemBlock* block = history->unreadBar->block();
        const int at = block->items.indexOf(history->unreadBar);
        // The bar and the message it precedes are expected in the same block, and this check keeps
        // the access below within its items.
        ASSERT_LT(at + 1, block->items.size());
        EXPECT_EQ(block->items.at(at + 1)->id(), sent.first());
        EXPECT_EQ(placed(history).bars, 1);

        // A second delivery of a message makes no second item.
        Xmpp::Message* again = Xmpp::XmppMessageStorage::instance()->message(sent.at(kEach / 2));
        ASSERT_NE(again, nullptr);
        // The existing item, number 251 of 500, is fetched first, so that the repeated call can be
        // shown to return that same object and to leave the number of items at 500.
        HistoryItem* item = historyItem(peer, again->uniqueId());
        EXPECT_EQ(Histories::addNewMessage(again, MessageAddMode::Incoming), item);
        EXPECT_EQ(placed(history).ids.size(), kEach);
    }
    for (auto i = deliveries.cbegin(); i != deliveries.cend(); ++i) {
        EXPECT_EQ(i.value(), 1) << i.key().toStdString();
    }
}

TEST_F(SessionHistories, ACardAboutAnUnknownColleagueStoresOnlyWhatTheServerSays) {
    // The account is created on the server only now, after the sign-in. The check that follows
    // makes sure that the local peer store does not know it yet, without which the test would
    // prove nothing.
    ASSERT_TRUE(server->seed({{"accounts", QJsonObject{{"u1777", QJsonObject{{"password", "demo-1777"},
                                                                           {"nickname", "Dora Lindholm"}}}}}}));
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    ASSERT_EQ(peers->user(QStringLiteral("u1777")), nullptr);
    // Set once a search result contains u1777. The test never starts a search itself, so the
    // answer shows that adding the card led to one.
    bool answered = false;
    const QMetaObject::Connection added = QObject::connect(
        Xmpp::XmppManager::instance(), &Xmpp::XmppManager::newMessageReceived,
        [](Xmpp::Message* message) { Histories::addNewMessage(message, MessageAddMode::Incoming); });
    const QMetaObject::Connection searched = QObject::connect(
        Xmpp::XmppManager::instance(), &Xmpp::XmppManager::usersSearched,
        [&](const QString&, Xmpp::XmppResult, const QVector<Xmpp::Peer*>& users) {
            for (const Xmpp::Peer* user : users) {
                // Once true it stays true, whatever further results bring.
                answered = answered || user->name() == QLatin1String("u1777");
            }
        });

    // Chiara sends a card that names u1777 with a nickname and picture of
    // her own choosing.
    OrgRig chiara(*server, QStringLiteral("u1003"), QStringLiteral("demo-1003"), QStringLiteral("rig"));
    ASSERT_TRUE(chiara.signedIn());
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Name and picture in this text are claims of the sender. The nickname differs from the one
    // seeded on the server, so the checks at the end can tell which source was stored.
    Xmpp::ChatMessage card = textMessage(account() + QLatin1Char('@') + server->domain(), QStringLiteral("single"), id,
                                         QStringLiteral("{\"name\":\"u1777\",\"nickname\":\"The Director\","
                                                        "\"velkid\":\"director\",\"photo_thumb_url\":\"77,planted\"}"));
    card.setSecurity(QStringLiteral("plain"));
    card.setWith(account() + QLatin1Char('@') + server->domain());
    // A card travels as a control stanza of its kind.
    card.setPropType(QStringLiteral("message.prop.type.ctrl"));
    card.setCtrlMsgType(QStringLiteral("card"));
    card.setDestroy(QStringLiteral("never_burn"));
    card.setTimestamp(QStringLiteral("1"));
    chiara.rig.client->sendPacket(card);

    ASSERT_TRUE(waitUntil([&] { return historyItem(QStringLiteral("u1003"), id) != nullptr; }, 20000));
    // The cast gives null for any other kind of media, so the check below also proves that the
    // item became a contact card.
    auto* media = dynamic_cast<HistoryContact*>(historyItem(QStringLiteral("u1003"), id)->getMedia());
    ASSERT_NE(media, nullptr);
    // The card itself goes on showing what its sender wrote; only the stored peer has to follow
    // the server.
    EXPECT_EQ(media->fields().nickname, QStringLiteral("The Director"));
    // The stored user is looked up only after the answer has come, as the item can exist before
    // it.
    ASSERT_TRUE(waitUntil([&] { return answered; }, 20000));
    QObject::disconnect(added);
    QObject::disconnect(searched);

    const Xmpp::User* stored = peers->user(QStringLiteral("u1777"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->nickname(), QStringLiteral("Dora Lindholm"));
    EXPECT_NE(stored->avatar(), QStringLiteral("77,planted"));
    // The card returns the very object held in the peer store, not a copy built from its own
    // fields.
    EXPECT_EQ(media->peer(), stored);
    EXPECT_TRUE(media->allowsForward());
}

}  // namespace
