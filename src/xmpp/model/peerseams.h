#pragma once

#include <QString>
#include <QtGlobal>

namespace Xmpp {

class User;

// What the peers ask of subsystems that install themselves at start: the
// peer store, the account's settings record and the department tree. Until
// one is installed its step is skipped: no user is found, nothing is
// recorded, no department has a name.

// The peer store's look-up of a user it holds (or restores) by id.
class PeerLookup
{
public:
    virtual ~PeerLookup() = default;
    virtual User *findUser(const QString &id) = 0;
};

// The signed-in account's own settings that its public profile carries.
class AccountSettingsRecord
{
public:
    virtual ~AccountSettingsRecord() = default;
    virtual void setShowPhone(bool show) = 0;
    virtual void setScreenshotPunish(bool punish) = 0;
};

// Names of the organisation's departments by id.
class DepartmentNames
{
public:
    virtual ~DepartmentNames() = default;
    // Empty for an unknown id.
    virtual QString department(qint64 id) = 0;
};

// Not owned; null to remove.
void setPeerLookup(PeerLookup *lookup);
void setAccountSettingsRecord(AccountSettingsRecord *record);
void setDepartmentNames(DepartmentNames *names);

namespace PeerServices {
User *findUser(const QString &id);
AccountSettingsRecord *accountSettings();
QString departmentName(qint64 id);
}  // namespace PeerServices

}  // namespace Xmpp
