/*
 * Keeps three pointers to services installed from elsewhere and answers with null or an empty
 * string while one is absent. Each function loads its pointer once, so the check and the call use
 * the same object; that object must outlive calls in progress.
 */
#include "xmpp/model/peerseams.h"

#include <atomic>

namespace Xmpp {

namespace {
std::atomic<PeerLookup *> lookupInstalled{nullptr};
std::atomic<AccountSettingsRecord *> settingsInstalled{nullptr};
std::atomic<DepartmentNames *> departmentsInstalled{nullptr};
}  // namespace

void setPeerLookup(PeerLookup *lookup) { lookupInstalled.store(lookup); }
void setAccountSettingsRecord(AccountSettingsRecord *record) { settingsInstalled.store(record); }
void setDepartmentNames(DepartmentNames *names) { departmentsInstalled.store(names); }

namespace PeerServices {

User *findUser(const QString &id)
{
    PeerLookup *lookup = lookupInstalled.load();
    return lookup ? lookup->findUser(id) : nullptr;
}

AccountSettingsRecord *accountSettings() { return settingsInstalled.load(); }

QString departmentName(qint64 id)
{
    DepartmentNames *names = departmentsInstalled.load();
    // Id 0 gives an empty name without asking the tree.
    return names && id != 0 ? names->department(id) : QString();
}

}  // namespace PeerServices

}  // namespace Xmpp
