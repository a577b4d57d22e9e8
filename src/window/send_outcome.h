#pragma once

#include "xmpp/store/resulthandlers.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <functional>

// The outcome of a message or a control message the main widget sent,
// handed to it on its own thread while it still exists; an outcome that
// comes after it was destroyed is dropped.
class SendOutcome : public Xmpp::XmppAbstractResultHandler {
public:
    using MessageDone = std::function<void(int code)>;
    using ControlDone = std::function<void(int code, const QString& peerName, const QString& messageId)>;

    static QSharedPointer<Xmpp::XmppAbstractResultHandler> forMessage(QObject* owner, MessageDone done);
    static QSharedPointer<Xmpp::XmppAbstractResultHandler> forControl(QObject* owner, ControlDone done);

    void iqResult(int, const KXmppIq&) override {}
    void messageResult(int code, const QString& stanzaId) override;
    void controlResult(int code, const QString& peerName, const QString& messageId) override;

private:
    explicit SendOutcome(QObject* owner) : owner_(owner) {}

    QPointer<QObject> owner_;
    MessageDone messageDone_;
    ControlDone controlDone_;
};
