// The private-settings push: the settings of the signed-in account changed
// elsewhere (another device, an administrator). It carries only part of
// them; the one-kind sync that follows brings the rest.
#include "xmpp/session/infosyncpushes.h"

#include "core/logs.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/group.h"
#include "xmpp/model/recordfields.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/session/accountsync.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

namespace Xmpp {

namespace {

// A push names peers by address or by id: the part before any "@".
QString peerIdOf(const std::string &withId) { return recordText(withId).section(QLatin1Char('@'), 0, 0); }

// Writes the value only if the push carries the field and it differs, and reports whether it
// wrote. A protobuf field that is absent reads as its default, so the presence flag matters:
// absent, value false, setting true leaves the setting true instead of switching it off.
template <typename Value>
bool take(bool present, Value value, Value &setting)
{
    if (!present || setting == value)
        return false;
    setting = value;
    return true;
}

// Returns true when at least one setting really changed; the caller stores the settings and
// reports the change only then.
bool applySettings(const UserPrivateSyncResponse &push, UserSettings &settings)
{
    bool changed = false;
    // The conversion runs only for a lock kind the push carries, so take() gets a plain true as
    // its presence flag.
    if (push.has_applock())
        changed |= take(true, lockKindSetting(push.applock()), settings.appLock);
    // The |= evaluates take() on every line. A short-circuiting || would skip the remaining fields
    // after the first change.
    changed |= take(push.has_secmodeswitchhidden(), push.secmodeswitchhidden(), settings.secModeSwitchHidden);
    changed |= take(push.has_phonesearch(), push.phonesearch(), settings.searchMeByPhoneNumber);
    changed |= take(push.has_velkidsearch(), push.velkidsearch(), settings.searchMeByVelkId);
    changed |= take(push.has_showreceiptslabel(), push.showreceiptslabel(), settings.showReceiptsLabel);
    changed |= take(push.has_senddestroyreceipts(), push.senddestroyreceipts(), settings.sendDestroyReceipts);
    changed |= take(push.has_sendrecvreadreceipts(), push.sendrecvreadreceipts(), settings.sendRecvReadReceipts);
    changed |= take(push.has_publicswitch(), push.publicswitch(), settings.publicSwitch);
    return changed;
}

// Goes through three separate lists. A peer the store does not hold is skipped, not created, and
// each entry applied is reported, even when its value equals the old one.
void applyPeerEntries(const UserPrivateWithProperties &entries, PushEffects &effects)
{
    XmppPeerStorage *store = XmppPeerStorage::instance();
    for (const UserPrivateWithBoolean &entry : entries.pushstatus()) {
        const QString id = peerIdOf(entry.with_id());
        if (isUserId(id)) {
            if (User *user = store->user(id)) {
                user->setPushState(entry.value());
                effects.userUpdated(user);
            }
        } else if (isGroupId(id)) {
            if (Group *group = store->group(id)) {
                group->setPushState(entry.value());
                effects.groupUpdated(group);
            }
        }
    }
    // Only users take an alias here; any other id gives a null user and the entry is passed over.
    for (const UserPrivateWithString &entry : entries.alias()) {
        const QString id = peerIdOf(entry.with_id());
        User *user = isUserId(id) ? store->user(id) : nullptr;
        if (user) {
            user->setAlias(recordText(entry.value()));
            effects.userUpdated(user);
        }
    }
    for (const UserPrivateWithString &entry : entries.focuslist()) {
        const QString id = peerIdOf(entry.with_id());
        Group *group = isGroupId(id) ? store->group(id) : nullptr;
        if (group) {
            // The focus list travels as JSON text inside one string value and is unpacked into a
            // string list here.
            group->setFocusList(stringListFromJson(recordText(entry.value())));
            effects.groupUpdated(group);
        }
    }
}

}  // namespace

// False means the push was not for the signed-in account and nothing was touched. True means it
// was taken, even if it changed nothing.
bool applyPrivateSettingsPush(const UserPrivateSyncResponse &push, PushEffects &effects)
{
    const QString me = Session::currentUsername();
    // The empty check comes first because with nobody signed in a push without a name would
    // otherwise match.
    if (me.isEmpty() || recordText(push.username()) != me) {
        LOG_WARNING(QStringLiteral("private settings push for another user ignored"));
        return false;
    }
    const QString address = currentUserJid();
    // The settings are edited in place through a reference, and setUserSetting() is given only the
    // address, so the edit has to come first.
    if (applySettings(push, userSetting(address))) {
        setUserSetting(address);
        effects.selfUpdated();
    }
    // Peer entries are applied whether or not the account's own settings changed.
    if (push.has_with_properties())
        applyPeerEntries(push.with_properties(), effects);
    return true;
}

}  // namespace Xmpp
