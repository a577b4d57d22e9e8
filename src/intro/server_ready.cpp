/*
 * Reports whether the server information is usable and, when it is not, has the session manager
 * discover the server and passes the outcome to the caller.
 */
#include "intro/server_ready.h"

#include <memory>

#include "core/logs.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"

bool serverKnown() {
    const XmppServerInfo* server = XmppServerInfo::instance();
    // Both the address and the domain must be filled; an information object with just one of them
    // counts as unknown and leads to a discovery.
    return server && !server->xmppIp.isEmpty() && !server->xmppDomain.isEmpty();
}

QString chosenServerName() {
    if (!serverKnown()) {
        return QString();
    }
    const XmppServerInfo* server = XmppServerInfo::instance();
    return server->serverName.isEmpty() ? server->xmppDomain : server->serverName;
}

void whenServerKnown(QObject* context, const std::function<void(bool known)>& done) {
    Xmpp::XmppManager::init();
    if (serverKnown()) {
        // Here done runs before this function returns, so callers must have their state ready
        // before the call.
        done(true);
        return;
    }
    LOG_INFO(QStringLiteral("login page: no server information yet, discovering"));
    Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
    // Both answers share one pair of connections, dropped by the first.
    auto connections = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    const auto finish = [connections, done](bool known) {
        QObject::disconnect(connections->first);
        QObject::disconnect(connections->second);
        done(known);
    };
    connections->first = QObject::connect(session, &Xmpp::XmppManager::serverDiscoverSucceed, context,
                                          [finish] { finish(true); });
    connections->second = QObject::connect(session, &Xmpp::XmppManager::serverDiscoverFailed, context,
                                           [finish] { finish(false); });
    // Started after both connections exist, so an outcome signalled during the call still reaches
    // done.
    Xmpp::XmppManager::discoverLocalServer();
}
