// Applying the account-sync reply. Every id the server names is checked for
// its form before it selects a peer or a storage entry; records are logged
// by id only, never whole.
#include "xmpp/session/accountsync.h"

#include "xmpp/model/persistentbatch.h"

#include "core/logs.h"
#include "core/text_checks.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/recordfields.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

#include <QRegularExpression>
#include <QSet>

namespace Xmpp {

bool isUserId(const QString &id) { return App::isUserIdString(id); }
bool isGroupId(const QString &id) { return App::isUserIdPairString(id); }

bool isServerName(const QString &id)
{
    static const QRegularExpression form(QStringLiteral("\\A[A-Za-z0-9_.-]{1,128}\\z"));
    return form.match(id).hasMatch();
}

int lockKindSetting(int appLock)
{
    switch (appLock) {
    case VBKEY_LOCK: return 2;
    case PATTERN_LOCK: return 3;
    case TOUCH_ID_LOCK: return 1;
    case CLOSE_LOCK: return 0;
    }
    return 0;
}

namespace {

XmppPeerStorage *store() { return XmppPeerStorage::instance(); }

// The id of a record, or empty (with a line naming the kind) when its form is wrong.
QString checkedId(const std::string &raw, bool (*accepts)(const QString &), const char *kind)
{
    const QString id = recordText(raw);
    if (accepts(id))
        return id;
    LOG_WARNING(QStringLiteral("account sync: %1 record with a malformed id skipped").arg(QLatin1String(kind)));
    return QString();
}

User *applyProfile(const UserPublicSyncResponse &profile)
{
    const QString id = checkedId(profile.username(), isUserId, "user");
    if (id.isEmpty())
        return nullptr;
    // A held or stored user takes the record's present fields directly; a
    // new one is made and filled by them, storing just what they set.
    return store()->fillUser(id, [&](User &user) { user.parseUserPublicSyncResponse(&profile); });
}

User *ensureUser(const QString &id)
{
    return store()->fillUser(id, [](User &) {});
}

Group *ensureGroup(const QString &id)
{
    return store()->fillGroup(id, [](Group &) {});
}

// A stored group re-enters the list when it holds the signed-in user.
void listGroupIfMember(Group *group)
{
    if (!group || !group->hasMember(Session::currentUsername()))
        return;
    QStringList ids = store()->groupIds();
    if (!ids.contains(group->name())) {
        ids.append(group->name());
        store()->setGroupIds(ids, false);
    }
}

QStringList notBack(const QStringList &before, const QStringList &now)
{
    const QSet<QString> back(now.cbegin(), now.cend());
    QStringList gone;
    for (const QString &id : before)
        if (!back.contains(id))
            gone.append(id);
    return gone;
}

// The customer-service account joins the contacts through its own kind of
// the sync, so a friends list never names it; nor any id that is not a
// user's, which no friends list can bring. The reply's own customer-service
// part names it before the session knows the configured name again.
bool isFriendsListed(const QString &id, const QString &service)
{
    return isUserId(id) && id != service && id != Session::customerServiceName();
}

void applyFriends(const FriendsSyncResponse &part, bool complete, const QString &service, AccountSyncEvents &events)
{
    // The list is written once: a whole friends list of thousands would
    // otherwise be stored again for each friend added.
    const QStringList before = store()->contactIds();
    QStringList contacts;
    for (const QString &id : before)
        if (!complete || !isFriendsListed(id, service))
            contacts.append(id);
    QSet<QString> listed(contacts.cbegin(), contacts.cend());
    const QString own = Session::currentUsername();
    const auto list = [&](const User *user) {
        if (user->name() != own && !listed.contains(user->name())) {
            listed.insert(user->name());
            contacts.append(user->name());
        }
    };
    QList<User *> added;
    for (const UserPublicSyncResponse &profile : part.addfriends())
        if (User *user = applyProfile(profile)) {
            list(user);
            added.append(user);
        }
    for (const UserPublicSyncResponse &profile : part.updatefriends())
        if (User *user = applyProfile(profile))
            list(user);
    // A reply that lists no change writes nothing.
    if (contacts != before)
        store()->setContactIds(contacts, false);
    for (User *user : added)
        events.userAdded(user);
    for (const std::string &raw : part.deletefriends()) {
        const QString id = checkedId(raw, isUserId, "friend deletion");
        if (!id.isEmpty())
            store()->removeContact(id, false);
    }
    if (complete)
        for (const QString &id : notBack(before, store()->contactIds()))
            store()->removeContact(id, false);
}

// A complete record or a change record, applied to its group, which is stored.
template <typename Record>
void applyGroupRecord(const Record &record, const char *kind, bool (Group::*apply)(const Record &))
{
    const QString id = checkedId(record.mucroommname(), isGroupId, kind);
    if (id.isEmpty())
        return;
    bool added = false;
    Group *group = store()->fillGroup(id, [&](Group &g) { (g.*apply)(record); }, &added);
    if (!added)
        listGroupIfMember(group);
}

// A group the store holds leaves it and is announced as gone.
void dropGroup(const QString &id, AccountSyncEvents &events)
{
    if (!store()->group(id))
        return;
    store()->removeGroup(id);
    events.groupRemoved(id);
}

void applyGroups(const MucRoomSyncResponse &part, bool complete, AccountSyncEvents &events)
{
    const QStringList before = complete ? store()->groupIds() : QStringList();
    if (complete)
        store()->setGroupIds(QStringList(), false);
    for (const MucRoomInfo &info : part.addmucrooms())
        applyGroupRecord(info, "group", &Group::parseMucRoomInfo);
    for (const MucRoomUpdateInfo &update : part.updatemucrooms())
        applyGroupRecord(update, "group change", &Group::applyMucRoomUpdate);
    for (const std::string &raw : part.deletemucrooms()) {
        const QString id = checkedId(raw, isGroupId, "group deletion");
        if (!id.isEmpty())
            dropGroup(id, events);
    }
    for (const StrangerInfo &card : part.syncmucstrangers()) {
        const QString id = checkedId(card.username(), isUserId, "member card");
        if (!id.isEmpty())
            store()->fillUser(id, [&](User &user) { user.parseStrangerInfo(card); });
    }
    for (const QString &id : notBack(before, store()->groupIds()))
        dropGroup(id, events);
}

void applyPeerProperties(const UserPrivateWithProperties &properties)
{
    for (const UserPrivateWithBoolean &entry : properties.pushstatus()) {
        const QString id = recordText(entry.with_id()).section(QLatin1Char('@'), 0, 0);
        if (isUserId(id))
            ensureUser(id)->setPushState(entry.value());
        else if (isGroupId(id))
            ensureGroup(id)->setPushState(entry.value());
    }
    for (const UserPrivateWithString &entry : properties.alias()) {
        const QString id = recordText(entry.with_id());
        if (isUserId(id))
            ensureUser(id)->setAlias(recordText(entry.value()));
    }
    for (const UserPrivateWithString &entry : properties.focuslist()) {
        const QString id = recordText(entry.with_id());
        if (isGroupId(id))
            ensureGroup(id)->setFocusList(stringListFromJson(recordText(entry.value())));
    }
}

void applyRemovedProperties(const DelUserPrivateWithProperties &removed)
{
    for (const std::string &raw : removed.delpushstatuswith())
        if (isUserId(recordText(raw)))
            ensureUser(recordText(raw))->setPushState(true);
    for (const std::string &raw : removed.delaliaswith())
        if (isUserId(recordText(raw)))
            ensureUser(recordText(raw))->setAlias(QString());
    for (const std::string &raw : removed.delfocuslistwith())
        if (isGroupId(recordText(raw)))
            ensureGroup(recordText(raw))->setFocusList(QStringList());
}

void applyPrivateSettings(const UserPrivateSyncResponse &part, AccountSyncEvents &events)
{
    const QString address = currentUserJid();
    UserSettings &settings = userSetting(address);
    if (part.has_senddestroyreceipts())
        settings.sendDestroyReceipts = part.senddestroyreceipts();
    if (part.has_sendrecvreadreceipts())
        settings.sendRecvReadReceipts = part.sendrecvreadreceipts();
    if (part.has_showreceiptslabel())
        settings.showReceiptsLabel = part.showreceiptslabel();
    if (part.has_securitymodeautoclose())
        settings.securityModeAutoClose = part.securitymodeautoclose();
    if (part.has_applock())
        settings.appLock = lockKindSetting(part.applock());
    if (part.has_phonesearch())
        settings.searchMeByPhoneNumber = part.phonesearch();
    if (part.has_velkidsearch())
        settings.searchMeByVelkId = part.velkidsearch();
    if (part.has_secmodeswitchhidden())
        settings.secModeSwitchHidden = part.secmodeswitchhidden();
    User *self = isUserId(Session::currentUsername()) ? ensureUser(Session::currentUsername()) : nullptr;
    if (part.has_pushsoundswitch() && self)
        self->setPushState(part.pushsoundswitch());
    if (part.has_publicswitch()) {
        settings.publicSwitch = part.publicswitch();
        if (self)
            self->setPublicSwitch(part.publicswitch());
    }
    if (part.has_with_properties())
        applyPeerProperties(part.with_properties());
    if (part.has_delwithproperties())
        applyRemovedProperties(part.delwithproperties());
    setUserSetting(address);
    events.selfUpdated();
}

void applyCustomerService(const VelkSekroSyncResponse &part, AccountSyncEvents &events)
{
    const QString id = checkedId(part.username(), isServerName, "customer-service");
    if (id.isEmpty())
        return;
    User *user = store()->fillUser(id, [&](User &u) {
        if (part.has_sex())
            u.setGender(part.sex() == ::Female ? User::Female : User::Male);
        u.setNickname(recordText(part.nickname()));
        if (part.has_remark())
            u.setRemark(recordText(part.remark()));
        if (part.has_region())
            u.setLocation(recordText(part.region()));
        if (part.has_photo_thumb_url())
            u.setAvatarThumb(recordText(part.photo_thumb_url()));
        if (part.has_photo_original_url())
            u.setAvatarSrc(recordText(part.photo_original_url()));
    });
    store()->addContactId(user->name(), false);
    events.customerServiceNamed(id);
}

void applyChannels(const ChannelsSyncResponse &part, bool complete, AccountSyncEvents &events)
{
    const QStringList before = complete ? store()->channelIds() : QStringList();
    if (complete)
        store()->setChannelIds(QStringList(), false);
    for (const ChannelInfo &info : part.addchannels()) {
        const QString id = checkedId(info.inner_id(), isServerName, "channel");
        if (id.isEmpty())
            continue;
        store()->fillChannel(id, [&](Channel &channel) { channel.parseChannelInfo(info); });
        store()->addChannelId(id, false);
        events.channelAdded(id);
    }
    for (const std::string &raw : part.deletechannels()) {
        const QString id = checkedId(raw, isServerName, "channel deletion");
        if (id.isEmpty())
            continue;
        store()->removeChannelId(id, false);
        events.channelRemoved(id);
    }
    for (const QString &id : notBack(before, store()->channelIds()))
        events.channelRemoved(id);
}

void applyGlobalParams(const GlobalParamsSyncResponse &part, AccountSyncEvents &events)
{
    XmppServerInfo *info = XmppServerInfo::instance();
    XmppServerInfo::GlobalParams &held = info->globalParams;
    using Switch = AccountSyncEvents::Switch;
    const auto take = [&](bool present, bool value, bool &field, Switch which) {
        if (!present || field == value)
            return;
        field = value;
        events.switchChanged(which, value);
    };
    take(part.has_auto_add_friend(), part.auto_add_friend(), held.auto_add_friend, Switch::AutoAddFriend);
    take(part.has_forbidden_edit_user_basicinfo(), part.forbidden_edit_user_basicinfo(),
         held.forbidden_edit_user_basicinfo, Switch::ForbiddenEditBasicInfo);
    if (part.has_support_plain_mode() && part.support_plain_mode() != held.support_plain_mode) {
        held.support_plain_mode = part.support_plain_mode();
        // The switch that lets the user leave the security mode follows it.
        info->globalSwitches[XmppServerInfo::kAllowLeaveSecurityMode] = held.support_plain_mode;
        if (!held.support_plain_mode)
            events.securityModeRequired();
    }
    take(part.has_support_group_watermark(), part.support_group_watermark(), held.support_group_watermark,
         Switch::GroupWatermark);
    bool open = false;
    if (part.has_workspace()) {
        held.workspace_name = recordText(part.workspace().name());
        held.workspace_banner_url = recordText(part.workspace().banner_url());
        open = part.workspace().func_open();
    }
    take(true, open, held.workspace_open, Switch::Workspace);
}

}  // namespace

bool applyAllSyncReply(const QByteArray &base64, SyncVersions asked, SyncVersions &held, AccountSyncEvents &events)
{
    const ReadMessage<AllSyncResponse> read = readMessage<AllSyncResponse>(base64);
    if (!read.isWhole()) {
        LOG_WARNING(QStringLiteral("account sync reply does not read; nothing applied"));
        return false;
    }
    const AllSyncResponse &reply = read.message;
    if (!reply.has_result()) {
        LOG_WARNING(QStringLiteral("account sync reply without result; nothing applied"));
        return false;
    }
    const bool succeeded = reply.result().return_code() == 0;
    if (!succeeded)
        LOG_WARNING(QStringLiteral("account sync reply return code %1; applied without pruning")
                        .arg(reply.result().return_code()));
    const auto complete = [&](SyncKind kind) { return succeeded && asked[int(kind)] == 0; };
    const auto hold = [&](SyncKind kind, quint64 version) {
        // Held, the mark of a kind left out would drop the kind from every
        // later request; the version held is asked for again instead.
        if (version == kSyncVersionLeftOut) {
            LOG_WARNING(QStringLiteral("account sync: kind %1 answered with no version; its version kept")
                            .arg(int(kind)));
            return;
        }
        held[int(kind)] = version;
    };
    // A whole list in an error answer is not pruned: were its version held,
    // every later sync would ask only for changes since it, and what the
    // list left out would stay for good. The held version stays, so the next
    // sync asks for the whole list again.
    const auto holdList = [&](SyncKind kind, quint64 version) {
        if (succeeded || asked[int(kind)] != 0) {
            hold(kind, version);
            return;
        }
        LOG_WARNING(QStringLiteral("account sync: kind %1 not pruned; its version kept").arg(int(kind)));
    };
    // Thousands of peers each write a handful of entries: they go out as one
    // write per database when the reply has been applied.
    PersistentBatchScope batch;

    if (reply.has_friendssyncresponse()) {
        const QString service =
            reply.has_velksekrosyncresponse() ? recordText(reply.velksekrosyncresponse().username()) : QString();
        applyFriends(reply.friendssyncresponse(), complete(SyncKind::Friends), service, events);
        holdList(SyncKind::Friends, reply.friendssyncresponse().versioncode());
    }
    if (reply.has_mucroomsyncresponse()) {
        applyGroups(reply.mucroomsyncresponse(), complete(SyncKind::Groups), events);
        holdList(SyncKind::Groups, reply.mucroomsyncresponse().versioncode());
    }
    if (reply.has_userpublicsyncresponse()) {
        applyProfile(reply.userpublicsyncresponse());
        hold(SyncKind::OwnPublicInfo, reply.userpublicsyncresponse().versioncode());
    }
    if (reply.has_userprivatesyncresponse()) {
        applyPrivateSettings(reply.userprivatesyncresponse(), events);
        hold(SyncKind::OwnPrivateSettings, reply.userprivatesyncresponse().versioncode());
    }
    if (reply.has_velksekrosyncresponse()) {
        applyCustomerService(reply.velksekrosyncresponse(), events);
        hold(SyncKind::CustomerService, reply.velksekrosyncresponse().versioncode());
    }
    if (reply.has_channelssyncresponse()) {
        applyChannels(reply.channelssyncresponse(), complete(SyncKind::Channels), events);
        holdList(SyncKind::Channels, reply.channelssyncresponse().versioncode());
    }
    if (reply.has_globalparamssyncresponse()) {
        applyGlobalParams(reply.globalparamssyncresponse(), events);
        hold(SyncKind::GlobalParams, reply.globalparamssyncresponse().versioncode());
    }
    return true;
}

SyncVersions askedSyncVersions(const QByteArray &base64)
{
    SyncVersions asked = leftOutSyncVersions();
    const ReadMessage<AllSyncRequest> read = readMessage<AllSyncRequest>(base64);
    if (!read.isWhole())
        return asked;
    const AllSyncRequest &request = read.message;
    const auto take = [&](SyncKind kind, bool present, quint64 version) {
        if (present)
            asked[int(kind)] = version;
    };
    take(SyncKind::OwnPublicInfo, request.has_my_public_sync(), request.my_public_sync().versioncode());
    take(SyncKind::OwnPrivateSettings, request.has_my_private_sync(), request.my_private_sync().versioncode());
    take(SyncKind::CustomerService, request.has_velk_sekro_sync(), request.velk_sekro_sync().versioncode());
    take(SyncKind::Friends, request.has_friends_sync_request(), request.friends_sync_request().versioncode());
    take(SyncKind::Groups, request.has_mucrooms_sync_request(), request.mucrooms_sync_request().versioncode());
    take(SyncKind::Channels, request.has_channels_sync(), request.channels_sync().versioncode());
    take(SyncKind::GlobalParams, request.has_global_params_sync(), request.global_params_sync().versioncode());
    return asked;
}

bool isFullSyncRequest(const QByteArray &base64)
{
    return askedSyncVersions(base64)[int(SyncKind::CustomerService)] != kSyncVersionLeftOut;
}

}  // namespace Xmpp
