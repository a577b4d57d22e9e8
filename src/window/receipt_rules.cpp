#include "window/receipt_rules.h"

#include "xmpp/store/messagestore.h"

ReceiptOutcome applyReceiptToStore(Xmpp::XmppMessageStorage& store, const QString& peerName,
                                   const QString& messageId, Xmpp::Message::ReadStatus state) {
    ReceiptOutcome outcome;
    Xmpp::Message* message = store.message(messageId);
    if (!message) {
        return outcome;
    }
    if (message->with() != peerName) {
        outcome.message = ReceiptOutcome::Message::OtherConversation;
        return outcome;
    }
    outcome.message = ReceiptOutcome::Message::Applied;
    if (message->state() != Xmpp::Message::Success) {
        message->setState(Xmpp::Message::Success);
    }
    if (message->checkReadState(state)) {
        if (message->readState() != state) {
            message->setReadState(state);
        }
        outcome.readStateApplied = true;
    }
    if (state == Xmpp::Message::peerRead) {
        message->setMediaIsRead(true);
        outcome.mediaMarkedRead = true;
    }
    return outcome;
}

QStringList messagesOfConversation(Xmpp::XmppMessageStorage& store, const QString& peerName,
                                   const QStringList& messageIds) {
    QStringList owned;
    for (const QString& id : messageIds) {
        const Xmpp::Message* message = store.message(id);
        if (!message || message->with() != peerName) {
            continue;
        }
        owned << id;
    }
    return owned;
}
