#pragma once

#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/sessioncontext.h"

// The session the stores see in a benchmark: u1001 signed in, in security
// mode, with a key store of its own.
class BenchSession : public Xmpp::SessionContext {
public:
    QString currentUsername() const override { return QStringLiteral("u1001"); }
    QString customerServiceName() const override { return QStringLiteral("customerservice"); }
    bool securityMode() const override { return true; }
    QString deviceResource() const override { return QStringLiteral("pc"); }
    QString ownBindingId() const override { return QString(); }
    QString sourceDeviceOf(const QString&) const override { return QString(); }
    SMKeysStore& keyStore() override { return store; }
    QString accessToken() const override { return QString(); }
    SMKeysStore store;
};
