// The user update notice: a user's public profile changed. Its changed
// fields are applied through the profile record the account sync applies,
// so both take a field the same way.
#include "xmpp/session/infosyncpushes.h"

#include "core/logs.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/recordfields.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/session/accountsync.h"
#include "xmpp/store/peerstore.h"

namespace Xmpp {

namespace {

// The notice's fields in the form of a profile record: what a notice does
// not apply (user name, version, public key, platform, version text, an
// empty nickname) is left out, and a picture key that comes alone keeps the
// user's other key. The two records number their fields alike up to
// sortNumber, so those read across as they are; duty and label move.
UserPublicSyncResponse profileChange(const UserPublicSetRequest &fields, const User &user)
{
    UserPublicSetRequest applied(fields);
    applied.clear_username();
    applied.clear_versioncode();
    applied.clear_public_key();
    applied.clear_app_plt();
    applied.clear_app_ver();
    applied.clear_duty();
    applied.clear_label();
    if (applied.has_nickname() && applied.nickname().empty())
        applied.clear_nickname();
    UserPublicSyncResponse change;
    change.ParsePartialFromString(applied.SerializePartialAsString());
    if (fields.has_photo_thumb_url() != fields.has_photo_original_url()) {
        if (!fields.has_photo_thumb_url())
            change.set_photo_thumb_url(user.avatarThumb().toStdString());
        else
            change.set_photo_original_url(user.avatarSrc().toStdString());
    }
    if (fields.has_duty())
        change.set_duty(fields.duty());
    if (fields.has_label())
        change.set_label(fields.label());
    return change;
}

}  // namespace

bool applyUserUpdateNotice(const UserPublicPresenceMessage &notice, const QString &sender, PushEffects &effects)
{
    XmppPeerStorage *store = XmppPeerStorage::instance();
    const QString id = recordText(notice.username());
    if (!sender.isEmpty()) {
        if (!store->user(sender)) {
            LOG_WARNING(QStringLiteral("no such contact info update msg"));
            return false;
        }
        // A user speaks only for their own profile.
        if (sender != id) {
            LOG_WARNING(QStringLiteral("user update notice from %1 about another user dropped").arg(sender));
            return false;
        }
    }
    if (!isUserId(id) || !notice.has_update_fields())
        return false;
    User *user = store->user(id);
    if (!user)
        return false;
    const UserPublicSyncResponse change = profileChange(notice.update_fields(), *user);
    if (change.ByteSizeLong() == 0)
        return true;
    user->parseUserPublicSyncResponse(&change);
    if (id == Session::currentUsername()) {
        effects.selfUpdated();
        if (change.has_binding_id() && user->velkType() == User::None)
            effects.selfVelkChanged();
    } else {
        effects.userUpdated(user);
    }
    return true;
}

}  // namespace Xmpp
