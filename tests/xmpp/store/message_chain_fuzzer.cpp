// Messages filed into a chat and a group as peers and the server may number
// them: ids that come again in the other chat, times and numbers that are
// equal, 0, out of order or huge, removals, filing runs of several, and
// restarts that read the chains back from the databases. Each chat's chain
// from its newest message back visits every message once, its links agree
// in both directions, and its pages end.
#include "message_fixture.h"
#include "store_fixture.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "support/fuzz_choices.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>

#include <limits>

using Xmpp::Message;

namespace {

const QByteArray kHeadKey(32, '\x3c');
const QString kAccount = QStringLiteral("u1001@tarnovelix.test");
const QString kChats[] = {QStringLiteral("u2"), QStringLiteral("u2_1")};

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

Xmpp::XmppPeerStorage *peers() { return Xmpp::XmppPeerStorage::instance(); }
Xmpp::XmppMessageStorage *messages() { return Xmpp::XmppMessageStorage::instance(); }

// Times and numbers that meet each other, and the edges of their ranges.
qint64 timeOf(int pick) {
    static const qint64 times[] = {0, 1000, 1000, 1001, 1002, 5000, -1, std::numeric_limits<qint64>::max()};
    return times[pick];
}
quint64 numberOf(int pick) {
    static const quint64 numbers[] = {0, 1, 2, 2, 3, 7, quint64(1) << 32, std::numeric_limits<quint64>::max()};
    return numbers[pick];
}

// A received message as the receive path files it: an id not held yet.
void file(FuzzChoices &choices) {
    const QString id = QStringLiteral("m%1").arg(choices.next(24));
    const QString &chat = kChats[choices.next(2)];
    const qint64 time = timeOf(choices.next(8));
    const quint64 number = numberOf(choices.next(8));
    const bool sent = choices.next(4) == 0;
    if (messages()->message(id)) {
        return;
    }
    auto *message = new Message(id);
    message->setWith(chat);
    message->setSrc(sent ? QStringLiteral("u1001") : QStringLiteral("u2"));
    message->setType(Message::Text);
    message->setContent(id);
    message->setChatType(chat == kChats[1] ? Message::GroupChat : Message::SingleChat);
    message->setDir(sent ? Message::Send : Message::Recv);
    message->setReadState(sent ? Message::Sent : Message::Unread);
    message->setTimestamp(QString::number(time));
    message->setSeqNo(number);
    messages()->addMessage(chat, message);
}

void restart() {
    messages()->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    peers()->clear();
    Local::closeDb();
    check(Local::openDb(kAccount, kHeadKey));
    peers()->loadPeers();
}

// The chain from the newest back: each message once, each link answered
// by the one it names, and every page of it ends.
void checkChain(const QString &chat) {
    Xmpp::Peer *peer = peers()->peer(chat);
    check(peer != nullptr);
    QSet<QString> seen;
    Message *cursor = peer->lastMessage().isEmpty() ? nullptr : messages()->message(peer->lastMessage());
    Message *newer = nullptr;
    while (cursor) {
        check(!seen.contains(cursor->uniqueId()));
        seen.insert(cursor->uniqueId());
        if (newer) {
            check(cursor->next() == newer->uniqueId());
        }
        newer = cursor;
        cursor = cursor->prev().isEmpty() ? nullptr : messages()->message(cursor->prev());
    }
    if (!peer->lastMessage().isEmpty()) {
        const QVector<QString> page = messages()->loadMessages(chat, peer->lastMessage(), 0, 1000, true);
        check(page.size() <= seen.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    // Removed with its databases when the run ends.
    static QTemporaryDir dir;
    static StoreSession *session = new StoreSession;
    Q_UNUSED(app);
    Local::setWorkingDir(dir.path() + QLatin1Char('/'));
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
    check(Local::openDb(kAccount, kHeadKey));
    Xmpp::setSessionContext(session);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzChoices choices(data, size);
    peers()->clear();
    addChatPeers();
    while (choices.more()) {
        switch (choices.next(8)) {
        case 0: {
            // A filing run: its messages are written together.
            Xmpp::PersistentBatchScope run;
            for (int i = choices.next(6); i > 0; --i) {
                file(choices);
            }
            break;
        }
        case 1:
            messages()->removeMessage(kChats[choices.next(2)], QStringLiteral("m%1").arg(choices.next(24)));
            break;
        case 2:
            restart();
            break;
        default:
            file(choices);
            break;
        }
    }
    for (const QString &chat : kChats) {
        checkChain(chat);
    }
    for (const QString &chat : kChats) {
        messages()->removeMessages(chat, {});
    }
    messages()->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
