#include "historyUI/attention_node_factory.h"

#include "historyUI/attention_text_node.h"
#include "xmpp/model/message.h"
#include "xmpp/store/tipstext.h"

namespace {

qint64 timestampOf(const Xmpp::Message* message) {
    bool number = false;
    const qint64 time = message->timestamp().toLongLong(&number);
    return number ? time : 0;
}

}  // namespace

HistoryItemBase* createAttentionNode(Xmpp::Message* message) {
    if (!message || message->burnType() == Xmpp::Message::BurnShould) {
        return nullptr;
    }
    HistoryItemMessageBase* node = nullptr;
    switch (message->type()) {
    case Xmpp::Message::Tips:
        return new HistoryItemTip(Xmpp::tipsMessageText(message), message->uniqueId(), timestampOf(message));
    case Xmpp::Message::Text: {
        auto* text = new HistoryItemText(message->uniqueId());
        fillFromMessage(message, text);
        text->setText(message->content());
        node = text;
        break;
    }
    default:
        return nullptr;
    }
    node->forwardable = true;
    return node;
}
