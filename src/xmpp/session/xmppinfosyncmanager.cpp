#include "xmpp/session/xmppinfosyncmanager.h"

namespace Xmpp {

XmppInfoSyncManager::XmppInfoSyncManager(QObject *parent) : KXmppClientExtension(parent) {}

XmppInfoSyncManager::~XmppInfoSyncManager() = default;

bool XmppInfoSyncManager::handleStanza(const QDomElement &)
{
    return false;
}

}  // namespace Xmpp
