/*
 * Turns a callback into a result handler for the XMPP layer and passes each result on through the
 * owner's event queue. A handler is built with either a message callback or a control callback,
 * and a result of the other kind finds its callback empty and is ignored.
 */
#include "window/send_outcome.h"

#include <QMetaObject>

QSharedPointer<Xmpp::XmppAbstractResultHandler> SendOutcome::forMessage(QObject* owner, MessageDone done) {
    auto* outcome = new SendOutcome(owner);
    outcome->messageDone_ = std::move(done);
    return QSharedPointer<Xmpp::XmppAbstractResultHandler>(outcome);
}

QSharedPointer<Xmpp::XmppAbstractResultHandler> SendOutcome::forControl(QObject* owner, ControlDone done) {
    auto* outcome = new SendOutcome(owner);
    outcome->controlDone_ = std::move(done);
    return QSharedPointer<Xmpp::XmppAbstractResultHandler>(outcome);
}

void SendOutcome::messageResult(int code, const QString&) {
    if (!owner_ || !messageDone_) {
        return;
    }
    // The queued call carries its own copies, since it runs later and this handler may have been
    // released by then.
    const QPointer<QObject> owner = owner_;
    const MessageDone done = messageDone_;
    QMetaObject::invokeMethod(
        owner.data(),
        [owner, done, code] {
            // The owner can still go between queuing and running, so it is checked again here.
            if (owner) {
                done(code);
            }
        },
        Qt::QueuedConnection);
}

void SendOutcome::controlResult(int code, const QString& peerName, const QString& messageId) {
    if (!owner_ || !controlDone_) {
        return;
    }
    const QPointer<QObject> owner = owner_;
    const ControlDone done = controlDone_;
    QMetaObject::invokeMethod(
        owner.data(),
        [owner, done, code, peerName, messageId] {
            if (owner) {
                done(code, peerName, messageId);
            }
        },
        Qt::QueuedConnection);
}
