#pragma once

#include "xmpp/codec/synccodecs.h"

#include <QByteArray>
#include <QString>

namespace Xmpp {

class User;

// What applying an account-sync reply announces. The session manager relays
// each as its signal; tests record them.
class AccountSyncEvents
{
public:
    enum class Switch { AutoAddFriend, ForbiddenEditBasicInfo, GroupWatermark, Workspace };

    virtual ~AccountSyncEvents() = default;
    virtual void userAdded(User *user) = 0;
    virtual void channelAdded(const QString &id) = 0;
    virtual void channelRemoved(const QString &id) = 0;
    // A group the store held is gone.
    virtual void groupRemoved(const QString &) {}
    virtual void selfUpdated() = 0;
    virtual void customerServiceNamed(const QString &id) = 0;
    virtual void switchChanged(Switch which, bool value) = 0;
    // The server no longer allows plain mode.
    virtual void securityModeRequired() = 0;
};

// Applies the base64 text of an AllSyncResponse to the peer store, the
// signed-in user's settings record and the global parameters, in the order
// friends, groups, own profile, own settings, customer service, channels,
// global parameters; each applied part's version becomes the held one.
// Returns false, changing nothing, for bytes that do not read as a whole
// message or a reply without its result head. A list part answers a request
// that asked for its kind at version 0 with the complete list: what it does
// not name is gone. The versions held meanwhile do not decide that, as
// another answer may have moved them on since the request went out. A
// non-zero return code is logged and the parts are still applied, but no
// list is pruned, and a list asked for whole keeps its held version.
bool applyAllSyncReply(const QByteArray &base64, SyncVersions asked, SyncVersions &held, AccountSyncEvents &events);

// The versions a base64 AllSyncRequest asks for, kind order; a kind it
// leaves out (or text that does not read) has kSyncVersionLeftOut.
SyncVersions askedSyncVersions(const QByteArray &base64);

// Whether the base64 AllSyncRequest was the full one (only it asks for the
// customer-service account).
bool isFullSyncRequest(const QByteArray &base64);

// The forms of the server's ids, checked before one keys a peer or an entry.
bool isUserId(const QString &id);
bool isGroupId(const QString &id);
// Channel inner ids and the customer-service name: 1-128 characters of
// letters, digits, "_", "-" and ".".
bool isServerName(const QString &id);

// The client's lock-kind setting for the schema's AppLockType number.
int lockKindSetting(int appLock);

}  // namespace Xmpp
