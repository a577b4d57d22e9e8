#pragma once

#include "session_fixture.h"

#include <QStringList>

// The manager signed in as the fixture's account with that name known, a
// fast time-out tick, and no server fault left over from another test.
class OrgSession : public SessionCore
{
protected:
    void SetUp() override;
    void TearDown() override;

    Xmpp::XmppManager *manager = nullptr;
};

// The server's answer forms for one request path, used up by one request
// (silence stays until cleared).
namespace faults {
DevServer::IqFault error(const QString &path, const QString &text = QString());
DevServer::IqFault returnCode(const QString &path, int code, const QString &description);
DevServer::IqFault silence(const QString &path);
DevServer::IqFault clearing(const QString &path, const QStringList &fields);
}  // namespace faults
