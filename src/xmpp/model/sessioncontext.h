#pragma once

#include <QString>

class SMKeysStore;

namespace Xmpp {

// What the data model asks of the signed-in session: who is signed in, the
// customer-service name, the security mode, this installation's resource,
// the own user's key device, the key store and the access token of the
// application server. The session manager installs
// its implementation at start; until then the model sees nobody signed in
// and the process-wide key store.
class SessionContext
{
public:
    virtual ~SessionContext() = default;

    virtual QString currentUsername() const = 0;
    // The user name of the session's XMPP configuration: the own account,
    // which is the signed-in user unless the session says otherwise.
    virtual QString configurationUser() const { return currentUsername(); }
    virtual QString customerServiceName() const = 0;
    // The security mode of new chats with users and groups.
    virtual bool securityMode() const = 0;
    // The XMPP resource of this installation, recorded as the sending device.
    virtual QString deviceResource() const = 0;
    // The signed-in user's binding id; empty when unknown.
    virtual QString ownBindingId() const = 0;
    // The sending device of a stored message; empty when not stored.
    virtual QString sourceDeviceOf(const QString &messageId) const = 0;
    virtual SMKeysStore &keyStore() = 0;
    // The room member's role lets it destroy the room's history; nobody's
    // does until the session knows the rooms' roles.
    virtual bool mayDestroyRoomHistory(const QString &, const QString &) const { return false; }
    // Restores the account's local data before the chat list is read; runs
    // on a storage worker. Nothing until the session installs its own.
    virtual void loadLocalData() {}
    // Asks the server for the roster and the account's data once the chat
    // list is filled; GUI thread.
    virtual void fetchAllData() {}
    // The application server's access token; empty before sign-in. A secret:
    // never logged.
    virtual QString accessToken() const = 0;
};

// Not owned; null to remove. Set on the GUI thread before any stanza work.
void setSessionContext(SessionContext *context);
// The installed context; null when there is none.
SessionContext *sessionContext();

// Reads of the installed context, with the values of "nobody signed in"
// while there is none.
namespace Session {
QString currentUsername();
QString configurationUser();
QString customerServiceName();
bool securityMode();
QString deviceResource();
QString ownBindingId();
QString sourceDeviceOf(const QString &messageId);
SMKeysStore &keyStore();
bool mayDestroyRoomHistory(const QString &room, const QString &member);
QString accessToken();
void loadLocalData();
void fetchAllData();
}  // namespace Session

}  // namespace Xmpp
