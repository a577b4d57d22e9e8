// Contact cards sent into a chat, and the shared pages and articles the
// chat's items open.
#include "window/main_widget.h"

#include "core/logs.h"
#include "gui/text/link_actions.h"
#include "history/history.h"
#include "history/outgoing_message.h"
#include "window/link_opening.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/group.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

QString cardType(Xmpp::Peer* peer) {
    if (peer->isGroup()) {
        return QStringLiteral("group");
    }
    if (peer->isChannel()) {
        return QStringLiteral("channel");
    }
    if (peer->isBot()) {
        return QStringLiteral("bot");
    }
    return peer->isUser() || peer->asUser() ? QStringLiteral("single") : QString();
}

}  // namespace

QString MainWidget::cardContent(Xmpp::Peer* peer) {
    Xmpp::User* user = peer->asUser();
    QJsonObject card;
    card.insert(QStringLiteral("card_type"), cardType(peer));
    card.insert(QStringLiteral("name"), peer->name());
    card.insert(QStringLiteral("velkid"), peer->velkId());
    card.insert(QStringLiteral("nickname"), user ? user->labelWithNickname() : peer->nickname());
    card.insert(QStringLiteral("photo_thumb_url"), peer->avatar());
    return QString::fromUtf8(QJsonDocument(card).toJson(QJsonDocument::Compact));
}

bool MainWidget::sendCard(History* history, Xmpp::Peer* peer, bool attention) {
    reportChatRead(history, false);
    if (chatPage_) {
        chatPage_->scrollToEnd();
    }
    if (!history || !peer || !history->peer() || !chatPage_ || !chatPage_->canSendTo(history->peerName())) {
        return false;
    }
    if (const Xmpp::Group* group = history->peer()->asGroup(); group && group->voiceState()) {
        return false;
    }
    if (Xmpp::Bot* bot = peer->asBot(); bot && !bot->isPublic()) {
        LOG_WARNING(QStringLiteral("cant send card. bot is not public."));
        return false;
    }
    std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(Xmpp::Message::Card);
    factory->setAttention(attention);
    factory->setContent(cardContent(peer));
    factory->setWith(history->peerName());
    Xmpp::Message* message = factory->create();
    if (!message) {
        return false;
    }
    Outgoing::store(history->peerName(), message);
    dispatchMessage(history, message, false);
    showOutgoingMessage(history, message);
    sendForwardingSet(history, false);
    return true;
}

void MainWidget::shareCard(const QString& targetName, const QString& sharedPeerName) {
    Xmpp::Peer* shared = Xmpp::XmppPeerStorage::instance()->peer(sharedPeerName);
    if (!shared || !Xmpp::XmppPeerStorage::instance()->peer(targetName)) {
        return;
    }
    showPeerHistory(targetName, QString(), false);
    sendCard(Histories::findOrInsert(targetName, 0), shared, false);
}

void MainWidget::openSharedLink(const QString& address) {
    // The address was checked as a web one by the share link.
    openLinkAddress(address);
}

void MainWidget::openChannelArticle(const QString& channelInnerId, const QString& articleId,
                                    const QString& articleJson) {
    // After the click handler has returned, so the browser's window comes up
    // outside the mouse event.
    QTimer::singleShot(1, this, [this, channelInnerId, articleId, articleJson] {
        if (!LinkOpening::openArticleInBrowserWindow(channelInnerId, articleId, articleJson)) {
            openArticleOutside(articleId);
        }
    });
}

void MainWidget::openArticleOutside(const QString& articleId) {
    XmppServerInfo::ensureCreated();
    const XmppServerInfo* info = XmppServerInfo::instance();
    const QUrl url =
        LinkOpening::articleOutsideUrl(info->host(), info->appServerPort, articleId, Xmpp::Session::currentUsername());
    if (!url.isValid()) {
        LOG_WARNING(QStringLiteral("an article without a plain id or a server is not opened"));
        return;
    }
    if (linkActions().openUrl) {
        linkActions().openUrl(url);
    }
}
