// Channel articles sent into a chat: from an articles text (the browser's
// page, or a forwarded article message), shared to a friend or group through
// the chooser, or stored in the user's own chat.
#include "window/main_widget.h"

#include "app/main_widget_parts.h"
#include "core/logs.h"
#include "history/history.h"
#include "history/outgoing_message.h"
#include "window/article_content.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/store/peerstore.h"

QStringList MainWidget::sendArticles(const QString& peerName, const QString& articles, bool attention) {
    QStringList ids;
    const QStringList contents = articleMessageContents(articles.toUtf8());
    if (contents.isEmpty() || peerName.isEmpty()) {
        return ids;
    }
    // A chat the user never opened has no history yet; the articles the user
    // chose go all the same.
    History* history = Histories::findOrInsert(peerName, 0);
    for (const QString& content : contents) {
        Xmpp::ArticleMessageFactory factory;
        factory.setContent(content);
        factory.setWith(peerName);
        factory.setAttention(attention);
        Xmpp::Message* message = factory.create();
        if (!message) {
            continue;
        }
        Outgoing::store(peerName, message);
        const QString id = message->uniqueId();
        history->addNewMessage(message, MessageAddMode::Incoming);
        dispatchMessage(history, message, attention);
        ids << id;
    }
    return ids;
}

void MainWidget::shareBrowserArticlesTo(const QString& peerName, const QString& articles) {
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    if (peerName.isEmpty() || !peers || !peers->peer(peerName)) {
        return;
    }
    showPeerHistory(peerName, QString(), false);
    if (chatPage_ && chatPage_->openPeerName() == peerName) {
        sendArticles(peerName, articles, false);
        chatPage_->peerMessagesChanged(peerName);
    }
}

void MainWidget::shareTextToFriend(const QString& articles) {
    const auto& create = App::mainWidgetParts().createArticleChooser;
    if (App::ForwardChooserPart* chooser = create ? create(this, articles) : nullptr) {
        showForwardLayer(chooser);
    } else {
        LOG_WARNING(QStringLiteral("articles to share came, but nothing chooses where they go"));
    }
}

QStringList MainWidget::storeBrowserArticles(const QString& peerName, const QString& articles) {
    const QStringList ids = sendArticles(peerName, articles, false);
    if (!ids.isEmpty() && chatPage_ && chatPage_->openPeerName() == peerName) {
        chatPage_->peerMessagesChanged(peerName);
    }
    return ids;
}
