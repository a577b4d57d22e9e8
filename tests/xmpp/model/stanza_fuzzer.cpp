// Received message stanzas of any shape through every reader of the data
// model: the chat stanza, the control kinds, the server receipt and the
// message that files them.
#include "xmpp/model/ackmessage.h"
#include "xmpp/model/message.h"
#include "xmpp/model/receiptmessages.h"
#include "xmpp/model/remotedestroymessages.h"
#include "xmpp/model/voipmessages.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QDomDocument>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
        return true;
    }();
    (void)ready;
    QDomDocument document;
    if (!document.setContent(QByteArray(reinterpret_cast<const char *>(data), int(size)), true))
        return 0;
    const QDomElement element = document.documentElement();
    Xmpp::AckMessage ack;
    ack.parse(element);
    auto stanza = QSharedPointer<Xmpp::ChatMessage>::create();
    stanza->parse(element);
    Xmpp::GroupReadReceiptMessage group(stanza);
    Xmpp::ReadReceiptMessage read(stanza);
    Xmpp::RoomRemoteDestroyMessage room(stanza);
    Xmpp::JidDestroyReceiptsMessage all(stanza);
    Xmpp::BulkDestroyReceiptsMessage bulk(stanza);
    Xmpp::VoipCallMessage call(stanza);
    // No database is open: the setters' writes are refused, the reading runs.
    Xmpp::Message message(QString{});
    message.parse(stanza.data());
    return 0;
}
