/*
 * Routes iq, message and control results into one callback, which gets the code alone.
 */
#include "boxes/request_outcome.h"

QSharedPointer<Xmpp::XmppAbstractResultHandler> RequestOutcome::to(QObject *box, Done done) {
    return QSharedPointer<Xmpp::XmppAbstractResultHandler>(new RequestOutcome(box, std::move(done)));
}

void RequestOutcome::tell(int resultKind) {
    // The QPointer turns null when the box is destroyed; an empty callback is passed over too.
    if (box_ && done_) {
        done_(resultKind);
    }
}

void RequestOutcome::iqResult(int resultKind, const KXmppIq &) {
    tell(resultKind);
}

void RequestOutcome::messageResult(int code, const QString &) {
    tell(code);
}

void RequestOutcome::controlResult(int code, const QString &, const QString &) {
    tell(code);
}
