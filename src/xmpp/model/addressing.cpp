#include "xmpp/model/addressing.h"

#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/xmppserverinfo.h"

namespace Xmpp {

namespace {

// Every received stanza cuts several addresses: a search for the one
// separator instead of QString::section, which splits the whole text into a
// list first. The parts are stored, and a null text is stored apart from an
// empty one: as with section, only a null address has a null part.
QString partOf(const QString &jid, int position, int length)
{
    if (jid.isNull())
        return QString();
    return length <= 0 ? QStringLiteral("") : jid.mid(position, length);
}

QString partBefore(const QString &jid, QChar separator)
{
    const int at = jid.indexOf(separator);
    return partOf(jid, 0, at < 0 ? jid.size() : at);
}

}  // namespace

QString jidUserPart(const QString &jid) { return partBefore(jid, QLatin1Char('@')); }

QString jidServicePart(const QString &jid) { return partBefore(jid, QLatin1Char('.')); }

QString jidLastPart(const QString &jid)
{
    const int at = jid.lastIndexOf(QLatin1Char('/'));
    return partOf(jid, at + 1, jid.size() - at - 1);
}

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

QString bareJid(const QString &jid) { return partBefore(jid, QLatin1Char('/')); }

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
