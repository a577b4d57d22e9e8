/*
 * Turns a stored message into the row node that shows it. createAttentionNode picks the node class
 * by message type, the two templates build the node and copy the common fields, and the type's own
 * content is set after that. Rows built on HistoryItemMessageBase then get their forwardable flag,
 * except articles, which keep the one they have.
 */
#include "historyUI/attention_node_factory.h"

#include "historyUI/attention_content_nodes.h"
#include "historyUI/attention_media_nodes.h"
#include "historyUI/attention_text_node.h"
#include "xmpp/model/message.h"
#include "xmpp/store/tipstext.h"

namespace {

// A timestamp that is not a whole number counts as 0, so such a notice sorts at the epoch, before
// later messages.
qint64 timestampOf(const Xmpp::Message* message) {
    bool number = false;
    const qint64 time = message->timestamp().toLongLong(&number);
    return number ? time : 0;
}

// The message must not be null; createAttentionNode checks that before it comes here. The node has
// no QObject parent, so it belongs to the caller.
template <typename Node>
Node* filled(Xmpp::Message* message) {
    auto* node = new Node(message->uniqueId());
    fillFromMessage(message, node);
    return node;
}

// The common fields are filled in before the attachment is set.
template <typename Node>
Node* withAttachment(Xmpp::Message* message) {
    Node* node = filled<Node>(message);
    node->setAttachment(message->attachment());
    return node;
}

}  // namespace

HistoryItemBase* createAttentionNode(Xmpp::Message* message) {
    if (!message || message->burnType() == Xmpp::Message::BurnShould) {
        return nullptr;
    }
    HistoryItemMessageBase* node = nullptr;
    bool forwardable = true;
    switch (message->type()) {
    case Xmpp::Message::Tips:
        // A notice is not a HistoryItemMessageBase, so it bypasses the shared ending with its
        // forwardable flag and takes its id and time directly through the constructor.
        return new HistoryItemTip(Xmpp::tipsMessageText(message), message->uniqueId(), timestampOf(message));
    case Xmpp::Message::Text: {
        auto* text = filled<HistoryItemText>(message);
        text->setText(message->content());
        node = text;
        break;
    }
    case Xmpp::Message::Image:
        node = withAttachment<HistoryItemImage>(message);
        break;
    case Xmpp::Message::Audio:
        node = withAttachment<HistoryItemAudio>(message);
        break;
    case Xmpp::Message::Video:
        node = withAttachment<HistoryItemVideo>(message);
        break;
    case Xmpp::Message::File:
        node = withAttachment<HistoryItemFile>(message);
        break;
    case Xmpp::Message::Card: {
        auto* card = filled<HistoryItemCard>(message);
        card->setContent(message->content());
        node = card;
        break;
    }
    case Xmpp::Message::Share: {
        auto* share = filled<HistoryItemShare>(message);
        share->setContent(message->content());
        node = share;
        break;
    }
    case Xmpp::Message::ChannelArticle: {
        // The article's content decides whether it may travel on.
        auto* article = filled<HistoryItemArticle>(message);
        article->setContent(message->content());
        // Returns here because the assignment after the switch would overwrite the flag with true.
        return article;
    }
    case Xmpp::Message::GroupVote: {
        auto* vote = filled<HistoryItemVote>(message);
        vote->setContent(message->content(), message->with());
        node = vote;
        // Votes and reviews are the two kinds whose flag is turned off.
        forwardable = false;
        break;
    }
    case Xmpp::Message::GroupReview: {
        auto* review = filled<HistoryItemReview>(message);
        review->setContent(message->content(), message->with());
        node = review;
        forwardable = false;
        break;
    }
    default:
        return nullptr;
    }
    // Set after the content, so it replaces any value the node got while being filled.
    node->forwardable = forwardable;
    return node;
}
