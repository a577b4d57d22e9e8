// Messages filed into a chat and a group as peers and the server may number
// them: ids that come again in the other chat, times and numbers that are
// equal, 0, out of order or huge, removals, filing runs of several, and
// restarts that read the chains back from the databases. Each chat's chain
// from its newest message back visits every message once, its links agree
// in both directions, and its pages end.
#include "store_fixture.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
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

class Bytes {
public:
    Bytes(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    int next(int bound) { return at_ < size_ ? data_[at_++] % bound : 0; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

Xmpp::XmppPeerStorage *peers() { return Xmpp::XmppPeerStorage::instance(); }
Xmpp::XmppMessageStorage *messages() { return Xmpp::XmppMessageStorage::instance(); }

void addPeers() {
    for (const char *id : {"u1001", "u2", "u3"}) {
        // A stored name is what a restart finds the user by.
        Xmpp::User user{QString::fromLatin1(id)};
        user.setNickname(QStringLiteral("nick ") + QLatin1String(id));
        peers()->addUser(user, false);
    }
    peers()->addContactId(QStringLiteral("u2"), false);
    Xmpp::Group group(QStringLiteral("u2_1"));
    group.setNickname(QStringLiteral("team"));
    group.setOwner(QStringLiteral("u2"));
    group.setMembers({QStringLiteral("u2"), QStringLiteral("u1001"), QStringLiteral("u3")});
    peers()->addGroup(group, false);
}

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
void file(Bytes &bytes) {
    const QString id = QStringLiteral("m%1").arg(bytes.next(24));
    const QString &chat = kChats[bytes.next(2)];
    const qint64 time = timeOf(bytes.next(8));
    const quint64 number = numberOf(bytes.next(8));
    const bool sent = bytes.next(4) == 0;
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
    Bytes bytes(data, size);
    peers()->clear();
    addPeers();
    while (bytes.more()) {
        switch (bytes.next(8)) {
        case 0: {
            // A filing run: its messages are written together.
            Xmpp::PersistentBatchScope run;
            for (int i = bytes.next(6); i > 0; --i) {
                file(bytes);
            }
            break;
        }
        case 1:
            messages()->removeMessage(kChats[bytes.next(2)], QStringLiteral("m%1").arg(bytes.next(24)));
            break;
        case 2:
            restart();
            break;
        default:
            file(bytes);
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
