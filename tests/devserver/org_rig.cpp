/*
 * Signs a client in to the suite's shared server, sends chat messages and IQ requests, and finds
 * the answers by id. A tap placed first among the client's extensions copies the incoming stanzas
 * into OrgRig::elements, and the waits search that list from its start. An answer that came before
 * the wait began is therefore found, and the same element is found again until a test clears the
 * list. The send methods return the id whether or not the packet went out, so a failed send shows
 * up later as a wait that ends in a null element.
 */
#include "org_rig.h"

#include "protobuf/serialization.h"
#include "xmpp/model/chatmessage.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppiq.h"

#include "protobuf/velkchat.pb.h"

#include <QUuid>
#include <QXmlStreamWriter>

namespace {

// Keeps a copy of everything the server sends, consuming nothing.
class ElementTap : public KXmppClientExtension
{
public:
    explicit ElementTap(QVector<QDomElement> *into)
        : m_into(into) {}
    // Returns false so that the client and its other extensions still handle the stanza. The deep
    // copy keeps the stored element apart from the nodes they work on.
    bool handleStanza(const QDomElement &element) override
    {
        m_into->append(element.cloneNode(true).toElement());
        return false;
    }

private:
    QVector<QDomElement> *m_into;
};

} // namespace

DevServer *DemoServerSuite::server = nullptr;

void DemoServerSuite::startServer(const QMap<QString, QString> &moreAccounts)
{
    DevServer::Options options;
    options.demo = true;
    options.accounts = moreAccounts;
    // Assigned before start(), so that a failed start can still report errorString() and
    // TearDownTestSuite can delete the object.
    server = new DevServer(options);
    ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
}

void DemoServerSuite::TearDownTestSuite()
{
    delete server;
    server = nullptr;
}

OrgRig::OrgRig(DevServer &server, const QString &account, const QString &password, const QString &resource)
    : m_server(server)
{
    // Index 0, and before signIn: an extension that consumes a stanza would hide it from a tap
    // placed behind it, and what arrives during sign-in would be missed.
    rig.client->insertExtension(0, new ElementTap(&elements));
    KXmppConfiguration configuration =
        ClientRig::configuration(server.port(), account, password, server.certificate(), resource);
    configuration.setDomain(server.domain());
    m_signedIn = rig.signIn(configuration);
}

QString OrgRig::jid() const
{
    return rig.client->configuration().jid();
}

QString OrgRig::sendText(const QString &chatType, const QString &peer, const QString &text)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Any type other than group and bot goes to the plain domain, so u1002 with "single" becomes
    // u1002@domain.
    const QString host = chatType == QLatin1String("group") ? m_server.mucDomain()
                         : chatType == QLatin1String("bot") ? QStringLiteral("bot.") + m_server.domain()
                                                             : m_server.domain();
    const QString to = peer + QLatin1Char('@') + host;
    Xmpp::ChatMessage message = textMessage(to, chatType, id, text);
    message.setSecurity(QStringLiteral("plain"));
    message.setWith(to);
    message.setImMsgType(QStringLiteral("text"));
    message.setTimestamp(QStringLiteral("1"));
    rig.client->sendPacket(message);
    return id;
}

QString OrgRig::sendIq(const QString &type, const QString &payloadXml, const QString &to)
{
    RawIq iq(type == QLatin1String("set") ? KXmppIq::Set : KXmppIq::Get, payloadXml);
    iq.setTo(to.isEmpty() ? m_server.domain() : to);
    rig.client->sendPacket(iq);
    return iq.id();
}

// The sign of length gives the direction from seqNo: 20 from 0 asks for the first twenty messages,
// -1 from 2 for message 2 alone, since the starting number counts.
QString OrgRig::requestHistory(const QString &sessionId, quint64 seqNo, qint64 length)
{
    ChatSessionMessageGetRequest request;
    request.set_sessionid(sessionId.toStdString());
    request.set_messageseqno(seqNo);
    request.set_len(length);
    const QString ns = m_server.namespaceBase() + QStringLiteral("/protocol/xmpp/iq/sessionmessage");
    return sendIq(QStringLiteral("get"),
                  QStringLiteral("<sessionmessage xmlns='%1'><req>%2</req></sessionmessage>").arg(ns, requestText(request)));
}

Xmpp::ChatMessage textMessage(const QString &to, const QString &chatType, const QString &id, const QString &text)
{
    Xmpp::ChatMessage message;
    message.setTo(to);
    message.setBody(text);
    message.setPropType(Xmpp::ChatMessage::kTypeChat);
    message.setChatType(chatType);
    message.setMsgId(id);
    return message;
}

QDomElement OrgRig::waitFor(const std::function<bool(const QDomElement &)> &match, int timeoutMs)
{
    QDomElement found;
    waitUntil([&] {
        for (const QDomElement &element : qAsConst(elements)) {
            if (match(element)) {
                found = element;
                return true;
            }
        }
        return false;
    }, timeoutMs);
    return found;
}

QDomElement OrgRig::waitForIq(const QString &id, int timeoutMs)
{
    return waitFor([&](const QDomElement &e) { return e.tagName() == QLatin1String("iq") && e.attribute("id") == id; },
                   timeoutMs);
}

QDomElement OrgRig::waitForReceipt(const QString &messageId, int timeoutMs)
{
    return waitFor([&](const QDomElement &e) {
        return e.tagName() == QLatin1String("message") && e.firstChildElement("received").attribute("id") == messageId;
    }, timeoutMs);
}

// An error answer carries the id of the message it refuses, so errors are skipped here and do not
// pass for a delivery.
QDomElement OrgRig::waitForMessage(const QString &messageId, int timeoutMs)
{
    return waitFor([&](const QDomElement &e) {
        return e.tagName() == QLatin1String("message") && e.attribute("id") == messageId
               && e.attribute("type") != QLatin1String("error");
    }, timeoutMs);
}

// A null element has no type, so a wait that timed out also gives false. The text sits two levels
// down, in the result child of the IQ's payload element.
bool readResult(const QDomElement &iq, google::protobuf::MessageLite *message)
{
    if (iq.attribute("type") != QLatin1String("result"))
        return false;
    const QByteArray text = iq.firstChildElement().firstChildElement("result").text().toLatin1();
    return Protobuf::parseFromBytes(QByteArray::fromBase64(text), message) == Protobuf::ParseStatus::Complete;
}

QString requestText(const google::protobuf::MessageLite &message)
{
    return QString::fromLatin1(Protobuf::serializeToByteArray(message));
}

// An absent property and one with an empty value both give an empty string.
QString property(const QDomElement &message, const QString &name)
{
    for (QDomElement p = message.firstChildElement("properties").firstChildElement("property"); !p.isNull();
         p = p.nextSiblingElement("property")) {
        if (p.firstChildElement("name").text() == name)
            return p.firstChildElement("value").text();
    }
    return QString();
}
