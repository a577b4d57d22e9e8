#include "xmpp/model/addressing.h"

#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/xmppserverinfo.h"

namespace Xmpp {

QString jidUserPart(const QString &jid) { return jid.section(QLatin1Char('@'), 0, 0); }

QString jidServicePart(const QString &jid) { return jid.section(QLatin1Char('.'), 0, 0); }

QString jidLastPart(const QString &jid) { return jid.section(QLatin1Char('/'), -1); }

QString serverDomain() { return XmppServerInfo::instance()->xmppDomain; }

QString joinUserAndDomain(const QString &name, const QString &domain)
{
    return name + QLatin1Char('@') + domain;
}

QString bareJidOf(const QString &name) { return joinUserAndDomain(name, serverDomain()); }

QString serviceAddress(const QString &service)
{
    return service + QLatin1Char('.') + serverDomain();
}

namespace {
QString &namespaceBase()
{
    static QString base = QStringLiteral("http://im.tarnovelix.com");
    return base;
}
}  // namespace

void setCustomNamespaceBase(const QString &base) { namespaceBase() = base; }

QString customNamespaceBase() { return namespaceBase(); }

QString customNamespace(const QString &path) { return namespaceBase() + path; }

QString bareJid(const QString &jid) { return jid.section(QLatin1Char('/'), 0, 0); }

bool isCustomerServiceJid(const QString &jid)
{
    const QString name = Session::customerServiceName();
    return !name.isEmpty() && !serverDomain().isEmpty() && bareJid(jid) == serviceAddress(name);
}

QString userAtServer(const QString &jid)
{
    const QString domain = serverDomain();
    const QString bare = bareJid(jid);
    const int at = bare.indexOf(QLatin1Char('@'));
    if (domain.isEmpty() || at <= 0 || bare.midRef(at + 1) != domain)
        return QString();
    return bare.left(at);
}

}  // namespace Xmpp
