/*
 * Lazily makes one shared announcer living in the application's thread.
 */
#include "xmpp/store/peerstoresignals.h"

#include <QCoreApplication>

namespace Xmpp {

PeerStoreSignals::PeerStoreSignals()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

PeerStoreSignals *PeerStoreSignals::instance()
{
    // Never deleted, so static destruction at exit cannot end it.
    static PeerStoreSignals *notifier = new PeerStoreSignals;
    return notifier;
}

}  // namespace Xmpp
