/*
 * Prepares the process-wide stores behind the gallery's chat pages and turns histories into
 * pictures. A GalleryScene has to exist and report ready() before storeSample() is called, because
 * its constructor opens the database and installs the session. A page then puts the stored
 * messages into histories, paints them with paintHistory() at galleryRowWidth() and writes the
 * result with savePicture(). The stores are singletons, so the scene's destructor empties them
 * again before it closes the database.
 */
#include "history_scene.h"

#include "app/chat_background.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/history_text_options.h"
#include "storage/localdatabase.h"
#include "storage/settingsvalues.h"
#include "storage/storagepaths.h"
#include "style/style_constants.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/group.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kSelf = QStringLiteral("u1001");

Xmpp::XmppMessageStorage* messages() {
    return Xmpp::XmppMessageStorage::instance();
}

// Owns the messages that storeSample() cannot find in the store after adding them. They have to
// stay alive while histories refer to them, so the list is cleared only when the scene ends.
std::vector<std::unique_ptr<Xmpp::Message>>& unkeptMessages() {
    static std::vector<std::unique_ptr<Xmpp::Message>> held;
    return held;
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
    // u1001 is a user and a group member here, but not its own contact.
    peers->addContactId(QStringLiteral("u1002"), false);
    peers->addContactId(QStringLiteral("u1003"), false);
    Xmpp::Group group(QStringLiteral("u1001_1"));
    group.setNickname(QStringLiteral("Launch team"));
    group.setOwner(kSelf);
    group.setMembers({kSelf, QStringLiteral("u1002"), QStringLiteral("u1003")});
    peers->addGroup(group, false);
}

}  // namespace

// The signed-in account of the scene's own scratch store.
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

GalleryScene::GalleryScene() {
    Local::setWorkingDir(scratch_.path() + QLatin1Char('/'));
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarno.test");
    // On failure ready_ stays false and no session or peers are set up, so the destructor returns
    // at once.
    if (!Local::openDb(QStringLiteral("u1001@tarno.test"), QByteArray(32, '\x2a'))) {
        std::fprintf(stderr, "gui-gallery: cannot open the scratch store\n");
        return;
    }
    session_ = std::make_unique<PageSession>();
    // The context is a raw pointer into session_, so the destructor sets it back to null before
    // that member is destroyed.
    Xmpp::setSessionContext(session_.get());
    initHistoryTextOptions();
    // The built-in English texts, month names included.
    Local::settings().languageId = 0;
    // The chat background and the service colours derived from it.
    App::initBackground(App::kDefaultBackgroundId, QImage(), true);
    addPeers();
    ready_ = true;
}

GalleryScene::~GalleryScene() {
    if (!ready_) {
        return;
    }
    // Histories go before the messages their items show. The database closes last, and the
    // temporary folder is removed after that, when the members are destroyed.
    Histories::clear();
    messages()->clear();
    unkeptMessages().clear();
    Xmpp::XmppPeerStorage::instance()->clear();
    // Objects already handed to deleteLater() are destroyed now, while the session and the
    // database still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Xmpp::setSessionContext(nullptr);
    Local::closeDb();
}

QString galleryAccount() {
    return kSelf;
}

Xmpp::Message* storeSample(const Sample& s, qint64 ms) {
    auto* message = new Xmpp::Message(QString::fromLatin1(s.id));
    // The sender alone decides the direction: u1001 makes a message outgoing, another id incoming.
    const bool out = QLatin1String(s.from) == kSelf;
    const QString chat = QString::fromLatin1(s.chat);
    message->setWith(chat);
    message->setSrc(QString::fromLatin1(s.from));
    message->setType(s.type);
    message->setContent(QString::fromUtf8(s.text));
    message->setDir(out ? Xmpp::Message::Send : Xmpp::Message::Recv);
    // An underscore in the chat id selects the group type: u1001_1 has one, u1002 has none.
    message->setChatType(chat.contains(QLatin1Char('_')) ? Xmpp::Message::GroupChat : Xmpp::Message::SingleChat);
    message->setState(s.state);
    message->setReadState(s.read);
    message->setTimestamp(QString::number(ms));
    message->setBurnType(s.burn ? Xmpp::Message::BurnShould : Xmpp::Message::BurnNever);
    message->setSecurity(s.secure);
    message->setAttention(s.attention);
    if (s.quoting) {
        // The quote is filled from the stored message, so a quoted sample has to be stored before
        // the one quoting it.
        const Xmpp::Message* quoted = messages()->message(QString::fromLatin1(s.quoting));
        message->setReplyInfo(true);
        message->setReplyAttachment(quoted->content(), int(quoted->type()), quoted->src(), quoted->uniqueId(),
                                    QString());
    }
    messages()->addMessage(chat, message);
    if (messages()->message(message->uniqueId()) != message) {
        // Not kept by the store (a channel it does not follow): the scene
        // keeps it.
        unkeptMessages().emplace_back(message);
    }
    return message;
}

int galleryRowWidth() {
    return int(historyMsgMaxWidth) + int(historyMsgMargin.left()) + int(historyMsgMargin.right()) +
           2 * int(historyMsgAvatarSkip) + int(historyMsgStatusLabelShift);
}

QImage paintHistory(History* history, int width, bool selected) {
    // The height is valid only after the layout for this width. An empty history still gets one
    // pixel row, since a QImage of height 0 is null and cannot be painted on.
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
            // An item's y counts from its block: block 300 and item 40 paint at 340.
            p.translate(0, block->y + item->y);
            // Service lines are drawn with selection 0 even on a selected page.
            item->draw(p, selected && item->itemType() == App::MessageItem::Message ? HistoryItem::FullSelection : 0);
            p.restore();
        }
    }
    return image;
}

bool savePicture(const QImage& image, const QString& path) {
    // The suffix of the path picks the file format.
    if (!image.save(path)) {
        std::fprintf(stderr, "gui-gallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}
