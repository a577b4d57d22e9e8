#pragma once

#include <QString>

// The address forms of the organisation's server: users, rooms, channels,
// bots and service addresses in the XMPP domain of the server record.
namespace Xmpp {

// Text before the first "@" (the whole text without one).
QString jidUserPart(const QString &jid);
// Text before the first "." (the whole text without one).
QString jidServicePart(const QString &jid);
// Text after the last "/" (the whole text without one): a full JID's
// resource, a room JID's member.
QString jidLastPart(const QString &jid);

// The XMPP domain of the server record.
QString serverDomain();
// name@domain.
QString joinUserAndDomain(const QString &name, const QString &domain);
// name@ the server's domain.
QString bareJidOf(const QString &name);
// service + "." + the server's domain.
QString serviceAddress(const QString &service);

// The deployment's base URI of the organisation's custom namespaces
// (a setting; "http://im.tarnovelix.com" until set), and a namespace from it.
void setCustomNamespaceBase(const QString &base);
QString customNamespaceBase();
QString customNamespace(const QString &path);

// The JID without its resource.
QString bareJid(const QString &jid);
// True when the bare JID is exactly the customer-service address (its name,
// ".", the server's domain); false while the domain is unknown.
bool isCustomerServiceJid(const QString &jid);
// The user whose bare JID at the server's domain the JID is (resource
// ignored), else empty; empty while the domain is unknown.
QString userAtServer(const QString &jid);

}  // namespace Xmpp
