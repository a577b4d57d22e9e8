#pragma once

#include "xmpp/store/resulthandlers.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <functional>

// The outcome of one request a box sent, handed to the box while it still
// exists; a box closed before the answer hears nothing.
class RequestOutcome : public Xmpp::XmppAbstractResultHandler {
public:
    using Done = std::function<void(int resultKind)>;

    static QSharedPointer<Xmpp::XmppAbstractResultHandler> to(QObject *box, Done done);

    void iqResult(int resultKind, const KXmppIq &iq) override;
    void messageResult(int code, const QString &stanzaId) override;
    void controlResult(int code, const QString &peerId, const QString &messageId) override;

private:
    RequestOutcome(QObject *box, Done done) : box_(box), done_(std::move(done)) {}
    void tell(int resultKind);

    QPointer<QObject> box_;
    Done done_;
};
