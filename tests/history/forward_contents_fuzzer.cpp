// Arbitrary bytes as the content of a card, share or channel-article
// message that a resend or a forward reads: the card's subject is looked up,
// never made from the card, and every copy keeps its source's content.
#include "history/media_card.h"
#include "history/message_preview.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/store/peerstore.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString content = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const CardFields card = readCardFields(content);
    // Nothing is stored in this process: a name the card gives finds nobody.
    if (!card.name.isEmpty() && Xmpp::XmppPeerStorage::instance()->peer(card.name)) {
        __builtin_trap();
    }
    cardLabelKey(card.name);
    for (int type : {int(Xmpp::Message::Card), int(Xmpp::Message::Share), int(Xmpp::Message::ChannelArticle)}) {
        std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(type);
        if (!factory) {
            __builtin_trap();
        }
        factory->setContent(content);
        factory->setWith(QStringLiteral("u1002"));
        std::unique_ptr<Xmpp::Message> copy(factory->create());
        if (!copy || copy->content() != content || copy->type() != type) {
            __builtin_trap();
        }
    }
    sharePreview(content);
    channelArticlePreview(content);
    return 0;
}
