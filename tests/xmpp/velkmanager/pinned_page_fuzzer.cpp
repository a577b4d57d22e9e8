// A page of a group's unconfirmed top messages as the server could answer:
// protobuf records whose texts are parsed as message stanzas.
#include "../../support/null_message_store.h"
#include "xmpp/model/message.h"
#include "xmpp/velkmanager/grouptopmanager.h"

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class PageStore : public NullMessageStore
{
public:
    ~PageStore() override { qDeleteAll(messages); }
    Xmpp::Message *message(const QString &id) override { return messages.value(id); }
    void insertIntoCache(Xmpp::Message *m) override
    {
        delete messages.take(m->uniqueId());
        messages.insert(m->uniqueId(), m);
    }
    QHash<QString, Xmpp::Message *> messages;
};

class OneRequest : public GroupTopRequests
{
public:
    QString getGroupTopMessages(const QString &, quint64, int) override { return QStringLiteral("req"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PageStore store;
    store.messages.insert(QStringLiteral("start"), new Xmpp::Message(QStringLiteral("start")));
    Xmpp::setMessageStore(&store);
    OneRequest requests;
    {
        GroupTopManager top;
        top.setRequests(&requests);
        top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("start"));
        // The page arrives as the server's base64 text.
        top.onGroupTopMsgsReceived(QStringLiteral("req"),
                                   QByteArray(reinterpret_cast<const char *>(data), int(size)).toBase64());
    }
    Xmpp::setMessageStore(nullptr);
    return 0;
}
