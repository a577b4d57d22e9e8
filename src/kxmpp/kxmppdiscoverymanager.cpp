#include "kxmpp/kxmppdiscoverymanager.h"

#include "kxmpp/kxmppclient.h"

#include <QCoreApplication>
#include <QDomElement>

namespace {

const char *const fixedFeatures[] = {
    "jabber:x:data",
    "http://jabber.org/protocol/xhtml-im",
    "http://jabber.org/protocol/chatstates",
    "http://jabber.org/protocol/caps",
    "urn:xmpp:ping",
    "urn:xmpp:attention:0",
    "urn:xmpp:chat-markers:0",
};

QString defaultClientName()
{
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    if (name.isEmpty() && version.isEmpty())
        return QStringLiteral("Based on KXmpp %1.%2.%3").arg(1).arg(0).arg(0);
    return name + QLatin1Char(' ') + version;
}

} // namespace

class KXmppDiscoveryManagerPrivate
{
public:
    QString capabilitiesNode = QStringLiteral("urn:tarnovelix:messenger");
    QString category = QStringLiteral("client");
    QString type = QStringLiteral("pc");
    QString name = defaultClientName();
    KXmppDataForm extendedInformation;
};

KXmppDiscoveryManager::KXmppDiscoveryManager(QObject *parent)
    : KXmppClientExtension(parent)
    , d(new KXmppDiscoveryManagerPrivate)
{
}

KXmppDiscoveryManager::~KXmppDiscoveryManager()
{
    delete d;
}

QString KXmppDiscoveryManager::clientCapabilitiesNode() const { return d->capabilitiesNode; }
QString KXmppDiscoveryManager::clientCategory() const { return d->category; }
QString KXmppDiscoveryManager::clientType() const { return d->type; }
QString KXmppDiscoveryManager::clientName() const { return d->name; }

QStringList KXmppDiscoveryManager::discoveryFeatures() const
{
    return {QStringLiteral("http://jabber.org/protocol/disco#info")};
}

KXmppDiscoveryIq KXmppDiscoveryManager::capabilities() const
{
    KXmppDiscoveryIq iq(KXmppIq::Result);
    iq.setQueryType(KXmppDiscoveryIq::InfoQuery);

    QStringList features;
    for (const char *feature : fixedFeatures)
        features.append(QLatin1String(feature));
    KXmppDiscoveryIdentity own;
    own.setCategory(d->category);
    own.setType(d->type);
    own.setName(d->name);
    QList<KXmppDiscoveryIdentity> identities{own};

    const QList<KXmppClientExtension *> extensions = client() ? client()->extensions()
                                                              : QList<KXmppClientExtension *>();
    for (const KXmppClientExtension *extension : extensions) {
        if (!extension)
            continue;
        features += extension->discoveryFeatures();
        identities += extension->discoveryIdentities();
    }
    iq.setFeatures(features);
    iq.setIdentities(identities);
    if (!d->extendedInformation.isNull())
        iq.setForm(d->extendedInformation);
    return iq;
}

QString KXmppDiscoveryManager::requestInfo(const QString &jid, const QString &node)
{
    KXmppDiscoveryIq request(KXmppIq::Get);
    request.setQueryType(KXmppDiscoveryIq::InfoQuery);
    request.setTo(jid);
    if (!node.isEmpty())
        request.setQueryNode(node);
    return client()->sendPacket(request) ? request.id() : QString();
}

bool KXmppDiscoveryManager::handleStanza(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("iq") || !KXmppDiscoveryIq::isDiscoveryIq(element))
        return false;
    KXmppDiscoveryIq iq;
    iq.parse(element);
    switch (iq.type()) {
    case KXmppIq::Get:
        if (iq.queryType() == KXmppDiscoveryIq::InfoQuery
            && (iq.queryNode().isEmpty() || iq.queryNode().startsWith(d->capabilitiesNode))) {
            KXmppDiscoveryIq answer = capabilities();
            answer.setId(iq.id());
            answer.setTo(iq.from());
            answer.setQueryNode(iq.queryNode());
            client()->sendPacket(answer);
            return true;
        }
        return false;
    case KXmppIq::Set:
        return false;
    case KXmppIq::Result:
    case KXmppIq::Error:
        if (iq.queryType() == KXmppDiscoveryIq::InfoQuery)
            emit infoReceived(iq);
        else
            emit itemsReceived(iq);
        return true;
    }
    return false;
}
