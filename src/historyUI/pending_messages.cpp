/*
 * Parks message ids under their peer's name and settles them together when that peer's key bundle
 * query is reported. The report handler empties the peer's list, then looks each id up in the
 * message store and dispatches, uploads or fails it. Only ids are held, so a message the store
 * does not return ends as failed.
 */
#include "historyUI/pending_messages.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "core/logs.h"
#include "history/history.h"
#include "xmpp/model/message.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"

#include <QMutexLocker>

namespace {

constexpr int kSendFailed = 2;

// Types that go straight to dispatchMessage; a type in neither this group nor uploaded fails even
// when the bundle is there.
bool redispatched(Xmpp::Message::ChatMessageType type) {
    return type == Xmpp::Message::Text || type == Xmpp::Message::Card || type == Xmpp::Message::ChannelArticle ||
           type == Xmpp::Message::Share;
}

bool uploaded(Xmpp::Message::ChatMessageType type) {
    return type == Xmpp::Message::Audio || type == Xmpp::Message::Image || type == Xmpp::Message::Video ||
           type == Xmpp::Message::File;
}

}  // namespace

PendingMessages::PendingMessages(QObject* parent) : QObject(parent) {
    // Connected only if the manager exists at construction; one created later is not picked up
    // here.
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::peerBundleKeyQueried, this, &PendingMessages::onPeerKeyBundleQueried);
    }
}

void PendingMessages::add(const QString& peerName, const QString& messageId) {
    QMutexLocker lock(&mutex_);
    QStringList& ids = ids_[peerName];
    // A repeated id keeps its first place, so the message is not sent twice.
    if (!ids.contains(messageId)) {
        ids.append(messageId);
    }
}

QStringList PendingMessages::take(const QString& peerName) {
    QMutexLocker lock(&mutex_);
    return ids_.take(peerName);
}

bool PendingMessages::holds(const QString& peerName, const QString& messageId) const {
    QMutexLocker lock(&mutex_);
    // value gives an empty list for an unknown peer and, unlike operator[], adds no entry.
    return ids_.value(peerName).contains(messageId);
}

void PendingMessages::onPeerKeyBundleQueried(bool result, const QString& peerName) {
    // The list is taken whole before anything is sent: a message parked again during the loop
    // joins a new list, and the non-recursive mutex is already free for that add.
    const QStringList ids = take(peerName);
    if (ids.isEmpty()) {
        return;
    }
    App::MainWidgetSeam* main = App::mainWidget();
    if (!main) {
        return;
    }
    // A report of success while the bundle is still missing would only
    // park the messages again and ask once more, for ever.
    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    const bool atHand = result && manager && manager->hasPeerKeyBundle(peerName);
    if (result && !atHand) {
        LOG_WARNING(QStringLiteral("key bundle of %1 reported but not held: %2 waiting messages fail")
                        .arg(peerName)
                        .arg(ids.size()));
    }
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    for (const QString& id : ids) {
        // Without the bundle the message stays null, which leads every id to the failure branch.
        Xmpp::Message* message = atHand ? store->message(id) : nullptr;
        if (message && redispatched(message->type())) {
            main->dispatchMessage(Histories::findOrInsert(message->with(), 0), message, message->attention());
        } else if (message && uploaded(message->type()) && uploadAgain_) {
            // It fails itself when its file cannot go up.
            uploadAgain_(id);
        } else {
            main->onSendMessageResult(kSendFailed, id);
        }
    }
}
