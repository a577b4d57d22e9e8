#include "history_page.h"

#include "app/chat_background.h"

#include "history/history.h"
#include "history/history_item.h"
#include "history/history_message.h"
#include "history/history_text_options.h"
#include "storage/localdatabase.h"
#include "storage/settingsvalues.h"
#include "storage/storagepaths.h"
#include "style/style_constants.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kSelf = QStringLiteral("u1001");

// The signed-in account of the page's own scratch store.
class PageSession : public Xmpp::SessionContext {
public:
    QString currentUsername() const override { return kSelf; }
    QString customerServiceName() const override { return QStringLiteral("customerservice"); }
    bool securityMode() const override { return false; }
    QString deviceResource() const override { return QStringLiteral("gallery"); }
    QString ownBindingId() const override { return QString(); }
    QString sourceDeviceOf(const QString&) const override { return QString(); }
    SMKeysStore& keyStore() override { return keys_; }
    QString accessToken() const override { return QString(); }

private:
    SMKeysStore keys_;
};

Xmpp::XmppMessageStorage* messages() {
    return Xmpp::XmppMessageStorage::instance();
}

void addPeers() {
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    const struct {
        const char* id;
        const char* nickname;
    } users[] = {{"u1001", "Ada Lindqvist"}, {"u1002", "Bruno Keller"}, {"u1003", "Chiara Russo"}};
    for (const auto& u : users) {
        Xmpp::User record{QString::fromLatin1(u.id)};
        record.setNickname(QString::fromUtf8(u.nickname));
        peers->addUser(record, false);
    }
    peers->addContactId(QStringLiteral("u1002"), false);
    peers->addContactId(QStringLiteral("u1003"), false);
    Xmpp::Group group(QStringLiteral("u1001_1"));
    group.setNickname(QStringLiteral("Launch team"));
    group.setOwner(kSelf);
    group.setMembers({kSelf, QStringLiteral("u1002"), QStringLiteral("u1003")});
    peers->addGroup(group, false);
}

struct Sample {
    const char* id;
    const char* chat;
    const char* from;
    const char* text;
    Xmpp::Message::ChatMessageType type = Xmpp::Message::Text;
    Xmpp::Message::MessageStatus state = Xmpp::Message::Success;
    Xmpp::Message::ReadStatus read = Xmpp::Message::Read;
    bool burn = false;
    bool secure = false;
    bool attention = false;
    const char* quoting = nullptr;
    int readCount = -1;
};

Xmpp::Message* store(const Sample& s, qint64 ms) {
    auto* message = new Xmpp::Message(QString::fromLatin1(s.id));
    const bool out = QLatin1String(s.from) == kSelf;
    const QString chat = QString::fromLatin1(s.chat);
    message->setWith(chat);
    message->setSrc(QString::fromLatin1(s.from));
    message->setType(s.type);
    message->setContent(QString::fromUtf8(s.text));
    message->setDir(out ? Xmpp::Message::Send : Xmpp::Message::Recv);
    message->setChatType(chat.contains(QLatin1Char('_')) ? Xmpp::Message::GroupChat : Xmpp::Message::SingleChat);
    message->setState(s.state);
    message->setReadState(s.read);
    message->setTimestamp(QString::number(ms));
    message->setBurnType(s.burn ? Xmpp::Message::BurnShould : Xmpp::Message::BurnNever);
    message->setSecurity(s.secure);
    message->setAttention(s.attention);
    if (s.quoting) {
        const Xmpp::Message* quoted = messages()->message(QString::fromLatin1(s.quoting));
        message->setReplyInfo(true);
        message->setReplyAttachment(quoted->content(), int(quoted->type()), quoted->src(), quoted->uniqueId(),
                                    QString());
    }
    messages()->addMessage(chat, message);
    return message;
}

// Paints every placed item of the history, top to bottom, on the chat
// background colour, and returns the picture.
QImage paintHistory(History* history, int width) {
    history->resize(width);
    QImage image(width, qMax(history->height, 1), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const QPixmap& background = App::chatBackground().picture;
    if (background.isNull()) {
        image.fill(QColor(0xD6, 0xE4, 0xEE));
    } else {
        p.drawTiledPixmap(image.rect(), background);
    }
    for (const HistoryItemBlock* block : history->blocks) {
        for (const HistoryItem* item : block->items) {
            p.save();
            p.translate(0, block->y + item->y);
            item->draw(p, 0);
            p.restore();
        }
    }
    return image;
}

bool save(const QImage& image, const QString& path) {
    if (!image.save(path)) {
        std::fprintf(stderr, "gui-gallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int writeHistoryPages(const QString& folder, int scalePercent) {
    QTemporaryDir scratch;
    Local::setWorkingDir(scratch.path() + QLatin1Char('/'));
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarno.test");
    if (!Local::openDb(QStringLiteral("u1001@tarno.test"), QByteArray(32, '\x2a'))) {
        std::fprintf(stderr, "gui-gallery: cannot open the scratch store\n");
        return 1;
    }
    PageSession session;
    Xmpp::setSessionContext(&session);
    initHistoryTextOptions();
    // The built-in English texts, month names included.
    Local::settings().languageId = 0;
    // The chat background and the service colours derived from it.
    App::initBackground(App::kDefaultBackgroundId, QImage(), true);
    addPeers();

    const qint64 day = 24 * 3600 * 1000;
    const qint64 start = QDateTime(QDate::currentDate().addDays(-2), QTime(9, 30)).toMSecsSinceEpoch();
    using M = Xmpp::Message;
    const Sample samples[] = {
        {"s1", "u1002", "u1002", "Morning! Are the release notes at https://news.tarno.test/welcome final?"},
        {"s2", "u1002", "u1001", "Almost: one more pass this afternoon.", M::Text, M::Success, M::peerRead},
        {"s3", "u1002", "u1001", "Sent, not yet received", M::Text, M::Success, M::Sent},
        {"s4", "u1002", "u1001", "Received, not read", M::Text, M::Success, M::peerReceived},
        {"s5", "u1002", "u1001", "This one is still on its way", M::Text, M::Inprogress, M::Sent},
        {"s6", "u1002", "u1001", "This one failed", M::Text, M::Error, M::Sent},
        {"s7", "u1002", "u1002", "Sure, I quote you", M::Text, M::Success, M::Read, false, true, true, "s2"},
        {"s8", "u1002", "u1002", "a secret", M::Text, M::Success, M::Read, true},
        {"s9", "u1002", "u1001", "my secret", M::Text, M::Success, M::peerRead, true},
        {"s10", "u1002", "u1002", "", M::Image},
        {"g1", "u1001_1", "u1002", "Group hello with a long enough line to wrap across two lines of the bubble"},
        {"g2", "u1001_1", "u1003", "中文消息和 English 混排 🎉"},
        {"g3", "u1001_1", "u1001", "Read by some of you", M::Text, M::Success, M::groupSomeoneRead, false, false,
         false, nullptr, 2},
        {"g4", "u1001_1", "u1001", "Read by all", M::Text, M::Success, M::groupAllRead, false, false, false, nullptr,
         12345},
        {"g5", "u1001_1", "u1003", "", M::Text, M::Success, M::Read, true},
        {"g6", "u1001_1", "u1002", "Replying in the group", M::Text, M::Success, M::Read, false, false, false, "g2"},
    };
    qint64 ms = start;
    for (const Sample& s : samples) {
        Xmpp::Message* message = store(s, ms);
        ms += 7 * 60 * 1000;
        HistoryItem* item = Histories::addNewMessage(message, MessageAddMode::Appended);
        if (item && s.readCount >= 0) {
            item->setReadCount(s.readCount);
        }
    }
    const int width = int(historyMsgMaxWidth) + int(historyMsgMargin.left()) + int(historyMsgMargin.right()) +
                      2 * int(historyMsgAvatarSkip) + int(historyMsgStatusLabelShift);
    // The service lines: day separators, a tips line and the unread bar.
    History* service = Histories::findOrInsert(QStringLiteral("u1003"), 0);
    messages()->createTipsMessage(QStringLiteral("u1003"), 20, QStringLiteral("t1"), QStringLiteral("u1003"),
                                  QString(), kSelf, QString(), false, QString(), QString::number(start + 3 * day), QString());
    for (int i = 0; i < 3; ++i) {
        const Sample s{"", "u1003", "u1003", "A message on another day"};
        Sample numbered = s;
        const QByteArray id = "d" + QByteArray::number(i);
        numbered.id = id.constData();
        Histories::addNewMessage(store(numbered, start + i * day + 60000), MessageAddMode::Appended);
    }
    if (Xmpp::Message* tips = messages()->message(QStringLiteral("t1"))) {
        Histories::addNewMessage(tips, MessageAddMode::Appended);
    }
    Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u1003"))->setUnreadCount(2);
    service->setUnreadCount(2, false);
    service->computeShowFrom();
    service->addUnreadBar();

    const QString suffix = QStringLiteral("-%1.png").arg(scalePercent);
    bool ok = save(paintHistory(service, width), folder + QStringLiteral("/service") + suffix);
    QImage single = paintHistory(Histories::find(QStringLiteral("u1002")), width);
    QImage group = paintHistory(Histories::find(QStringLiteral("u1001_1")), width);
    QImage bubbles(width, single.height() + group.height(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&bubbles);
        p.drawImage(0, 0, single);
        p.drawImage(0, single.height(), group);
    }
    ok = save(bubbles, folder + QStringLiteral("/bubbles") + suffix) && ok;

    Histories::clear();
    messages()->clear();
    Xmpp::XmppPeerStorage::instance()->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Xmpp::setSessionContext(nullptr);
    Local::closeDb();
    return ok ? 0 : 1;
}
