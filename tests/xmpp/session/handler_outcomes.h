#pragma once

#include "kxmpp/stream/client_rig.h"
#include "xmpp/store/resulthandlers.h"

#include <QList>
#include <QSharedPointer>

// A caller's result handler that keeps the outcome kinds it is given.
class HandlerOutcomes : public Xmpp::XmppAbstractResultHandler
{
public:
    QList<int> kinds;
    void iqResult(int kind, const KXmppIq &) override { kinds.append(kind); }
    void messageResult(int, const QString &) override {}
    void controlResult(int, const QString &, const QString &) override {}
};

// The handler's first outcome, waited for (bounded); -1 when none came.
inline int outcomeOf(const QSharedPointer<HandlerOutcomes> &outcomes)
{
    return waitUntil([&] { return !outcomes->kinds.isEmpty(); }, 15000) ? outcomes->kinds.first() : -1;
}
