#include "org_session.h"

void OrgSession::SetUp()
{
    SessionCore::SetUp();
    ASSERT_TRUE(signIn());
    manager = Xmpp::XmppManager::instance();
    Xmpp::setSignedInUser(account());
    // A request's ten-second wait becomes a quarter of a second: short for the
    // silenced requests' time-outs, yet long enough for the local server's
    // answer while the whole suite loads the machine (at 5 ms all of a
    // request's attempts were over in 200 ms).
    manager->iqManager().setCountdownIntervalMs(25);
    server->clearFaults();
}

void OrgSession::TearDown()
{
    server->clearFaults();
    if (manager)
        manager->iqManager().setCountdownIntervalMs(1000);
    Xmpp::XmppManager::setCustomerServiceName(QString());
}

namespace faults {

namespace {

DevServer::IqFault once(const QString &path, DevServer::FaultKind kind)
{
    DevServer::IqFault fault;
    fault.path = path;
    fault.kind = kind;
    fault.count = 1;
    return fault;
}

}  // namespace

DevServer::IqFault error(const QString &path, const QString &text)
{
    DevServer::IqFault fault = once(path, DevServer::FaultKind::ErrorAnswer);
    fault.text = text;
    return fault;
}

DevServer::IqFault returnCode(const QString &path, int code, const QString &description)
{
    DevServer::IqFault fault = once(path, DevServer::FaultKind::ReturnCode);
    fault.returnCode = code;
    fault.description = description;
    return fault;
}

DevServer::IqFault silence(const QString &path)
{
    DevServer::IqFault fault = once(path, DevServer::FaultKind::NoAnswer);
    fault.count = -1;
    return fault;
}

DevServer::IqFault clearing(const QString &path, const QStringList &fields)
{
    DevServer::IqFault fault = once(path, DevServer::FaultKind::ClearFields);
    fault.fields = fields;
    return fault;
}

}  // namespace faults
