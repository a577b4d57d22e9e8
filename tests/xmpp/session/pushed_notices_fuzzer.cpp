// Pushed notices as a peer or a broken server may send them: a whole stanza
// from the bytes, or the bytes as the payload of a chosen notice, routed and
// read as the session's routes read them. Nothing may crash.
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/pushednotices.h"

#include <QDomDocument>

#include <cstddef>
#include <cstdint>

namespace {

const char *const kPaths[] = {
    "/protocol/xmpp/presence/session#delete",
    "/protocol/xmpp/presence/session#cleanunread",
    "/protocol/xmpp/presence/singlechatmessage#delete",
    "/protocol/xmpp/presence/cleanmessage#cleanallmessageforuser",
    "/protocol/xmpp/presence/attentionmessagemanagement",
    "/protocol/xmpp/presence/sessiongrouptopmessageconfirm",
};

bool anySender(const Xmpp::PushedNotice &) { return true; }

// A route whose handler reads the notice and touches every field.
template <typename Notice>
void add(Xmpp::NoticeRoutes &routes, const char *path, bool property = false)
{
    const auto touch = [](const Notice &notice, const Xmpp::PushedNotice &) { (void)notice.ByteSizeLong(); };
    if (property)
        routes.addProperty(QString(), QLatin1String(path), anySender, Xmpp::decodedNotice<Notice>(QString(), touch));
    else
        routes.addElement(QString(), QLatin1String(path), anySender, Xmpp::decodedNotice<Notice>(QString(), touch));
}

// Every notice kind behind one route each.
Xmpp::NoticeRoutes &routes()
{
    static Xmpp::NoticeRoutes table = [] {
        Xmpp::NoticeRoutes r;
        add<ChatSessionDeletePresence>(r, kPaths[0]);
        add<ChatSessionCleanUnreadPresence>(r, kPaths[1]);
        add<ChatMessageDeletePresence>(r, kPaths[2]);
        add<CleanAllMessageForUserPresenece>(r, kPaths[3]);
        add<AttentionMessageManagementPresence>(r, kPaths[4]);
        add<GroupTopMessageConfirmPresence>(r, kPaths[5]);
        add<UserPublicPresenceMessage>(r, "presence.prop.update.info", true);
        return r;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QDomDocument document;
    const int choice = data[0] % 8;
    if (choice == 7) {
        // The whole stanza from the bytes, as the stream parser hands it on.
        if (!document.setContent(rest, true))
            return 0;
    } else {
        QDomElement presence = document.createElement(QStringLiteral("presence"));
        presence.setAttribute(QStringLiteral("from"), QStringLiteral("tarno.test"));
        if (choice == 6) {
            QDomElement properties = document.createElementNS(
                QStringLiteral("http://www.jivesoftware.com/xmlns/xmpp/properties"), QStringLiteral("properties"));
            QDomElement property = document.createElement(QStringLiteral("property"));
            QDomElement name = document.createElement(QStringLiteral("name"));
            name.appendChild(document.createTextNode(QStringLiteral("presence.prop.update.info")));
            QDomElement value = document.createElement(QStringLiteral("value"));
            value.appendChild(document.createTextNode(QString::fromLatin1(rest)));
            property.appendChild(name);
            property.appendChild(value);
            properties.appendChild(property);
            presence.appendChild(properties);
        } else {
            QDomElement x = document.createElementNS(Xmpp::customNamespace(QLatin1String(kPaths[choice])),
                                                     QStringLiteral("x"));
            // Arbitrary bytes and their base64 form in turn, so the schema
            // reader sees both broken text and real protobuf bytes.
            x.appendChild(document.createTextNode(QString::fromLatin1(size % 2 ? rest : rest.toBase64())));
            presence.appendChild(x);
        }
        document.appendChild(presence);
    }
    routes().route(document.documentElement());
    return 0;
}
