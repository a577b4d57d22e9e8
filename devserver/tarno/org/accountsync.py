"""The versioned account sync: per account a version of each kind, raised by
every change of that kind, and the all-sync answering what changed since the
versions the client holds (the complete list for version 0).

Kinds: 0 own public profile, 1 own private settings, 2 customer-service
account, 3 friends, 4 groups, 5 subscribed channels, 6 global parameters.
The customer-service account and the global parameters are the
organisation's, so their versions are kept under the account "". A kind
never changed stands at version 1, so that a client holding 0 still gets
everything and then holds a version of its own."""

import json
import logging

from ..schema import pb
from .iqs import Refusal, handles
from .storage import department_number

log = logging.getLogger("accountsync")

(OWN_PUBLIC_INFO, OWN_PRIVATE_SETTINGS, CUSTOMER_SERVICE, FRIENDS, GROUPS, CHANNELS,
 GLOBAL_PARAMS) = range(7)
LIST_KINDS = (FRIENDS, GROUPS, CHANNELS)
ORGANISATION_KINDS = (CUSTOMER_SERVICE, GLOBAL_PARAMS)
OPS = ("add", "update", "delete")
FIRST_VERSION = 1

# The settings of the private-settings record kept as "on"/"off" texts.
SETTING_SWITCHES = ("sendDestroyReceipts", "sendRecvReadReceipts", "showReceiptsLabel", "securityModeAutoClose",
                    "phonesearch", "velkidsearch", "pushsoundswitch", "secModeSwitchHidden", "publicSwitch")
GLOBAL_SWITCHES = ("auto_add_friend", "forbidden_edit_user_basicinfo", "support_plain_mode",
                   "support_group_watermark")
# The public fields an account sets on itself, kept as JSON values.
PROFILE_TEXTS = ("nickname", "photo_thumb_url", "photo_original_url", "duty", "label")
PROFILE_SWITCHES = ("show_phone_switch", "screenshot_punish")


def _owner(account, kind):
    return "" if kind in ORGANISATION_KINDS else account


def version(store, account, kind):
    row = store.db.execute("SELECT version FROM versions WHERE account = ? AND kind = ?",
                           (_owner(account, kind), kind)).fetchone()
    return row["version"] if row else FIRST_VERSION


def raise_version(store, account, kind, item="", op="update"):
    """Raises the version of kind for the account (for the organisation's
    kinds, for everyone) and, for the list kinds, notes which item changed
    how; returns the new version. Call it inside the change's transaction."""
    if kind not in range(7) or op not in OPS:
        raise ValueError("no sync kind %r or change %r" % (kind, op))
    owner = _owner(account, kind)
    new = version(store, account, kind) + 1
    store.db.execute("INSERT INTO versions VALUES (?, ?, ?) ON CONFLICT (account, kind) DO UPDATE SET version = ?",
                     (owner, kind, new, new))
    if kind in LIST_KINDS:
        store.db.execute("INSERT INTO sync_changes VALUES (?, ?, ?, ?, ?)", (owner, kind, new, item, op))
    return new


# Where each list kind keeps the account's items, as (table, account column,
# item column, extra condition).
_LIST_ROWS = {FRIENDS: ("friendships", "account", "friend", ""),
              GROUPS: ("group_members", "account", "group_id", ""),
              CHANNELS: ("subscriptions", "account", "peer", " AND kind = 'channel'")}


def leave_list(store, account, kind, item):
    """Takes the item off the account's list of that kind (a friend, a
    group, a channel), as a deletion change does before it is noted."""
    if kind not in LIST_KINDS:
        return
    table, owner, column, extra = _LIST_ROWS[kind]
    store.db.execute("DELETE FROM %s WHERE %s = ? AND %s = ?%s" % (table, owner, column, extra), (account, item))


def _changes_since(store, account, kind, held):
    """item -> its latest change after the held version."""
    latest = {}
    for row in store.db.execute("SELECT item, op FROM sync_changes WHERE account = ? AND kind = ? AND version > ? "
                                "ORDER BY version", (account, kind, held)):
        latest[row["item"]] = row["op"]
    return latest


def _org_setting(store, name):
    row = store.db.execute("SELECT value FROM org_settings WHERE name = ?", (name,)).fetchone()
    return json.loads(row["value"]) if row else None


def _fill_profile(store, profile, user):
    profile.username = user
    profile.versioncode = version(store, user, OWN_PUBLIC_INFO)
    row = store.db.execute("SELECT nickname, department FROM profiles WHERE account = ?", (user,)).fetchone()
    if row is not None:
        profile.nickname = row["nickname"]
        if department_number(row["department"]):
            profile.departmentId = department_number(row["department"])
    for field in store.db.execute("SELECT field, value FROM public_fields WHERE account = ?", (user,)):
        value = json.loads(field["value"])
        if field["field"] in PROFILE_TEXTS and isinstance(value, str):
            setattr(profile, field["field"], value)
        elif field["field"] in PROFILE_SWITCHES and isinstance(value, bool):
            setattr(profile, field["field"], value)


def _friends(store, account):
    return [row["friend"] for row in
            store.db.execute("SELECT friend FROM friendships WHERE account = ? ORDER BY friend", (account,))]


def _groups(store, account):
    return [row["group_id"] for row in
            store.db.execute("SELECT group_id FROM group_members WHERE account = ? ORDER BY group_id", (account,))]


def _channels(store, account):
    return [row["peer"] for row in store.db.execute(
        "SELECT peer FROM subscriptions WHERE account = ? AND kind = 'channel' ORDER BY peer", (account,))]


def _fill_group(store, room, group_id, list_version):
    group = store.db.execute("SELECT name, owner FROM groups WHERE id = ?", (group_id,)).fetchone()
    room.mucroommname = group_id
    room.versioncode = list_version
    room.subject = group["name"]
    room.owner = group["owner"]
    for member in store.db.execute("SELECT m.account, m.role, COALESCE(p.nickname, '') AS nickname "
                                   "FROM group_members m LEFT JOIN profiles p ON p.account = m.account "
                                   "WHERE m.group_id = ? ORDER BY m.account", (group_id,)):
        entry = room.memberinfolist.add()
        entry.username = member["account"]
        entry.nickname = member["nickname"]
        if member["role"] == "manager":
            room.mucroomManagers.append(member["account"])
    room.emptyMucroomManagers = not room.mucroomManagers
    room.memberCount = len(room.memberinfolist)
    bundle = store.key_bundle(group_id)
    if bundle is not None:
        room.privateKeyBundle.ParseFromString(bundle)


def _fill_channel(store, info, channel_id, list_version):
    row = store.db.execute("SELECT name, description FROM channels WHERE id = ?", (channel_id,)).fetchone()
    info.versioncode = list_version
    info.inner_id = channel_id
    info.name = row["name"]
    info.description = row["description"]
    info.organization = ""
    info.manager = ""
    info.create_time = info.update_time = 0


def _sync_list(store, account, kind, held, current, add, update, delete, fill):
    """The list part of kind: complete at version 0 (and when the client
    holds a version the server never gave), else the items changed since.
    update is None for lists whose changed items come again as added.
    Returns the list's version."""
    newest = version(store, account, kind)
    if held == 0 or held > newest:
        for item in current:
            fill(add.add(), item, newest)
        return newest
    for item, op in _changes_since(store, account, kind, held).items():
        if item not in current:
            delete.append(item)
        elif op == "add" or update is None:
            fill(add.add(), item, newest)
        else:
            fill(update.add(), item, newest)
    return newest


def _changed(store, account, kind, held):
    return held == 0 or held != version(store, account, kind)


def _private_settings(store, account, settings):
    settings.username = account
    settings.versioncode = version(store, account, OWN_PRIVATE_SETTINGS)
    for row in store.db.execute("SELECT name, value FROM private_settings WHERE account = ?", (account,)):
        if row["name"] in SETTING_SWITCHES and row["value"] in ("on", "off"):
            setattr(settings, row["name"], row["value"] == "on")
    for row in store.db.execute("SELECT contact, alias FROM aliases WHERE account = ? ORDER BY contact", (account,)):
        alias = settings.with_properties.alias.add()
        alias.with_id = row["contact"]
        alias.value = row["alias"]
    for row in store.db.execute("SELECT peer, open FROM push_states WHERE account = ? ORDER BY peer", (account,)):
        state = settings.with_properties.pushstatus.add()
        state.with_id = row["peer"]
        state.value = bool(row["open"])


def _customer_service(store, answer):
    service = _org_setting(store, "customer_service")
    if not isinstance(service, dict) or not service.get("username"):
        return False
    answer.username = str(service["username"])
    answer.versioncode = version(store, "", CUSTOMER_SERVICE)
    answer.nickname = str(service.get("nickname", ""))
    return True


def _global_params(store, answer):
    answer.versioncode = version(store, "", GLOBAL_PARAMS)
    params = _org_setting(store, "global_params") or {}
    for name in GLOBAL_SWITCHES:
        if isinstance(params.get(name), bool):
            setattr(answer, name, params[name])
    workspace = params.get("workspace")
    if isinstance(workspace, dict):
        answer.workspace.func_open = bool(workspace.get("func_open", False))
        if "name" in workspace:
            answer.workspace.name = str(workspace["name"])


@handles("/protocol/xmpp/iq/allinfosync", pb.AllSyncRequest)
def all_info_sync(request, query):
    store, account = request.store, request.account
    if not any(query.HasField(name) for name in query.DESCRIPTOR.fields_by_name):
        raise Refusal("bad-request", "the request asks for no kind", "modify")
    response = pb.AllSyncResponse()
    response.result.return_code = 0
    response.result.description = ""
    if query.HasField("my_public_sync") and _changed(store, account, OWN_PUBLIC_INFO,
                                                     query.my_public_sync.versioncode):
        _fill_profile(store, response.userPublicSyncResponse, account)
    if query.HasField("my_private_sync") and _changed(store, account, OWN_PRIVATE_SETTINGS,
                                                      query.my_private_sync.versioncode):
        _private_settings(store, account, response.userPrivateSyncResponse)
    if query.HasField("velk_sekro_sync") and _changed(store, account, CUSTOMER_SERVICE,
                                                      query.velk_sekro_sync.versioncode):
        if not _customer_service(store, response.velkSekroSyncResponse):
            response.ClearField("velkSekroSyncResponse")
    if query.HasField("friends_sync_request"):
        part = response.friendsSyncResponse
        part.versioncode = _sync_list(store, account, FRIENDS, query.friends_sync_request.versioncode,
                                      _friends(store, account), part.addFriends, part.updateFriends,
                                      part.deleteFriends, lambda profile, user, _v: _fill_profile(store, profile, user))
    if query.HasField("mucrooms_sync_request"):
        # A changed group comes again whole, members and all.
        part = response.mucRoomSyncResponse
        part.versioncode = _sync_list(store, account, GROUPS, query.mucrooms_sync_request.versioncode,
                                      _groups(store, account), part.addMucRooms, None, part.deleteMucRooms,
                                      lambda room, group_id, v: _fill_group(store, room, group_id, v))
    if query.HasField("channels_sync"):
        part = response.channelsSyncResponse
        part.versioncode = _sync_list(store, account, CHANNELS, query.channels_sync.versioncode,
                                      _channels(store, account), part.addChannels, None, part.deleteChannels,
                                      lambda info, channel_id, v: _fill_channel(store, info, channel_id, v))
    if query.HasField("global_params_sync") and _changed(store, account, GLOBAL_PARAMS,
                                                         query.global_params_sync.versioncode):
        _global_params(store, response.globalParamsSyncResponse)
    log.info("all-sync of %s: %s", account, ", ".join(
        "%s=%d" % (name, getattr(query, name).versioncode) for name in sorted(query.DESCRIPTOR.fields_by_name)
        if query.HasField(name)))
    return response
