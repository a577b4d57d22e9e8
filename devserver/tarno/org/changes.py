"""Changes of an account's data as the organisation's own tools make them,
for the test driver: each is stored, raises the version of its sync kind and
is pushed to the clients it concerns."""

import json

from google.protobuf import json_format

from ..schema import pb
from . import accountsync, pushes


def _on_off(value):
    return "on" if value else "off"


def private_settings(program, body):
    """{"account", "switches": {name: bool}, "aliases": {contact: alias}}."""
    store, account = program.store, str(body["account"])
    switches = {str(k): bool(v) for k, v in dict(body.get("switches", {})).items()}
    aliases = {str(k): str(v) for k, v in dict(body.get("aliases", {})).items()}
    unknown = set(switches) - set(accountsync.SETTING_SWITCHES)
    if unknown:
        raise ValueError("no such private settings: %s" % ", ".join(sorted(unknown)))
    settings = pb.UserPrivateSyncResponse()
    with store.transaction():
        for name, value in switches.items():
            store.db.execute("INSERT OR REPLACE INTO private_settings VALUES (?, ?, ?)",
                             (account, name, _on_off(value)))
            setattr(settings, name, value)
        for contact, alias in aliases.items():
            store.db.execute("INSERT INTO aliases VALUES (?, ?, ?) ON CONFLICT (account, contact) "
                             "DO UPDATE SET alias = excluded.alias", (account, contact, alias))
            entry = settings.with_properties.alias.add()
            entry.with_id = contact + "@" + program.settings["domain"]
            entry.value = alias
        accountsync.raise_version(store, account, accountsync.OWN_PRIVATE_SETTINGS)
    pushes.private_settings(program, account, settings)


def friendship(program, body):
    """{"subscriber", "authorizer", "began": bool}."""
    store = program.store
    subscriber, authorizer, began = str(body["subscriber"]), str(body["authorizer"]), bool(body["began"])
    with store.transaction():
        for first, second in ((subscriber, authorizer), (authorizer, subscriber)):
            if began:
                store.db.execute("INSERT OR IGNORE INTO friendships VALUES (?, ?)", (first, second))
            else:
                store.db.execute("DELETE FROM friendships WHERE account = ? AND friend = ?", (first, second))
            accountsync.raise_version(store, first, accountsync.FRIENDS, second, "add" if began else "delete")
    pushes.friendship(program, subscriber, authorizer, began)


def profile(program, body):
    """{"account", "fields": the JSON form of a UserPublicSetRequest}."""
    store, account = program.store, str(body["account"])
    fields = json_format.ParseDict(dict(body.get("fields", {})), pb.UserPublicSetRequest())
    with store.transaction():
        for name in accountsync.PROFILE_TEXTS + accountsync.PROFILE_SWITCHES:
            if fields.HasField(name):
                store.db.execute("INSERT INTO public_fields VALUES (?, ?, ?) ON CONFLICT (account, field) "
                                 "DO UPDATE SET value = excluded.value",
                                 (account, name, json.dumps(getattr(fields, name))))
        if fields.HasField("nickname"):
            store.db.execute("UPDATE profiles SET nickname = ? WHERE account = ?", (fields.nickname, account))
        accountsync.raise_version(store, account, accountsync.OWN_PUBLIC_INFO)
        for row in store.db.execute("SELECT friend FROM friendships WHERE account = ?", (account,)).fetchall():
            accountsync.raise_version(store, row["friend"], accountsync.FRIENDS, account, "update")
    pushes.user_update(program, account, fields)


def global_params(program, body):
    """{"params": the global parameters' JSON object, replacing the held one}."""
    store = program.store
    params = dict(body["params"])
    with store.transaction():
        store.db.execute("INSERT OR REPLACE INTO org_settings VALUES ('global_params', ?)", (json.dumps(params),))
        accountsync.raise_version(store, "", accountsync.GLOBAL_PARAMS)
    pushes.global_params(program)


def group(program, body):
    """{"group", "fields": the JSON form of a MucRoomSetPropertiesRequest,
    "owner": a member}."""
    store, group_id = program.store, str(body["group"])
    fields = json_format.ParseDict(dict(body.get("fields", {})), pb.MucRoomSetPropertiesRequest())
    owner = str(body.get("owner", ""))
    members = store.group_members(group_id)
    if owner and owner not in members:
        raise ValueError("%s is no member of %s" % (owner, group_id))
    with store.transaction():
        if fields.HasField("subject"):
            store.db.execute("UPDATE groups SET name = ? WHERE id = ?", (fields.subject, group_id))
        if owner:
            store.db.execute("UPDATE group_members SET role = 'member' WHERE group_id = ? AND role = 'owner'",
                             (group_id,))
            store.db.execute("UPDATE group_members SET role = 'owner' WHERE group_id = ? AND account = ?",
                             (group_id, owner))
            store.db.execute("UPDATE groups SET owner = ? WHERE id = ?", (owner, group_id))
        for member in members:
            accountsync.raise_version(store, member, accountsync.GROUPS, group_id, "update")
    pushes.group_update(program, group_id, fields, owner)


def join_application(program, body):
    """{"group"}: its join applications changed."""
    pushes.join_application(program, str(body["group"]))


def control_commands(program):
    """The test driver's commands: the changes above and the plain notice
    of pushes.notice_from_driver, each answering {} once done."""
    def command(change):
        async def run(body):
            try:
                change(program, body)
            except (AttributeError, json_format.ParseError) as failure:
                raise ValueError(str(failure)) from failure
            return {}
        return run

    return {"change-private-settings": command(private_settings), "change-friendship": command(friendship),
            "change-profile": command(profile), "change-global-params": command(global_params),
            "change-group": command(group), "join-application": command(join_application),
            "push-notice": command(pushes.notice_from_driver)}
