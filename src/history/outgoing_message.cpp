/*
 * Prepares a new outgoing message: quoteReplyTarget copies what the reply needs into the message
 * itself, and store then files it.
 */
#include "history/outgoing_message.h"

#include "xmpp/model/addressing.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"

namespace Outgoing {

namespace {

// For these kinds a quote carries the attachment as JSON; a card or a share is quoted by its
// content.
bool hasAttachmentContent(Xmpp::Message::ChatMessageType type) {
    return type == Xmpp::Message::Audio || type == Xmpp::Message::Image || type == Xmpp::Message::Video ||
           type == Xmpp::Message::File;
}

}  // namespace

void quoteReplyTarget(Xmpp::Message* message, const QString& replyTo) {
    Xmpp::Message* target = replyTo.isEmpty() ? nullptr : Xmpp::XmppMessageStorage::instance()->message(replyTo);
    if (!message || !target) {
        return;
    }
    message->setReplyInfo(true);
    const Xmpp::Attachment quoted = target->attachment();
    message->setReplyAttachment(hasAttachmentContent(target->type()) ? quoted.toJson(false) : target->content(),
                                int(target->type()), Xmpp::bareJidOf(target->src()), target->uniqueId(),
                                quoted.encryptHead);
}

void store(const QString& peerName, Xmpp::Message* message) {
    Xmpp::XmppMessageStorage* messages = Xmpp::XmppMessageStorage::instance();
    messages->addMessage(peerName, message);
    // Compared by pointer, as the id alone could find a different message. If the chain did not
    // take this one, it is inserted by id.
    if (messages->message(message->uniqueId()) != message) {
        messages->insert(message->uniqueId(), message);
    }
}

}  // namespace Outgoing
