"""The account's own changes that the organisation keeps: its public
information and the aliases it gives its contacts (in its private
settings). Each raises the version of what it changed, so the next sync
hands it out again."""

import json
import logging

from ..schema import pb
from . import accountsync, ownentries, properties, pushes, wire
from .iqs import Refusal, handles

log = logging.getLogger("accounts")

OWN_PUBLIC_INFO, OWN_PRIVATE_SETTINGS = accountsync.OWN_PUBLIC_INFO, accountsync.OWN_PRIVATE_SETTINGS

# The public fields a user sets on themselves.
PUBLIC_FIELDS = ("nickname", "photo_thumb_url", "photo_original_url", "show_phone_switch", "screenshot_punish",
                 "duty", "label")


@handles("/protocol/xmpp/iq/userpublicinfo", pb.UserPublicSetRequest)
def set_public_info(request, query):
    store = request.store
    changed = {name: getattr(query, name) for name in PUBLIC_FIELDS if query.HasField(name)}
    if query.HasField("username") and query.username != request.account:
        raise Refusal("forbidden", "an account sets only its own information")
    if query.HasField("velkid"):
        properties.prepared(request)
    with store.transaction():
        if query.HasField("velkid"):
            properties.take_public_id(store.db, request.account, query.velkid)
        ownentries.apply_department_fields(request, query)
        for name, value in changed.items():
            store.db.execute("INSERT INTO public_fields VALUES (?, ?, ?) ON CONFLICT (account, field) "
                             "DO UPDATE SET value = excluded.value", (request.account, name, json.dumps(value)))
        if "nickname" in changed:
            store.db.execute("UPDATE profiles SET nickname = ? WHERE account = ?",
                             (changed["nickname"], request.account))
        version = accountsync.raise_version(store, request.account, OWN_PUBLIC_INFO)
    pushes.user_update(request.program, request.account, query)
    log.info("%s set %s", request.account, ", ".join(sorted(changed)) or "nothing")
    response = pb.UserPublicSetResponse()
    response.result.return_code = 0
    response.result.description = ""
    response.versioncode = version
    return response


@handles("/protocol/xmpp/iq/userexpropertiesset", None)
def set_alias(request, payload):
    ns = wire.split_tag(payload.tag)[0]
    try:
        asked = wire.json_value(payload.findtext("{%s}req" % ns) or "")
        name, alias = asked["name"], asked["alias"]
    except (ValueError, KeyError, TypeError):
        raise Refusal("bad-request", "the request is a JSON object with name and alias", "modify")
    if not isinstance(name, str) or not isinstance(alias, str):
        raise Refusal("bad-request", "name and alias are texts", "modify")
    store = request.store
    if store.db.execute("SELECT 1 FROM friendships WHERE account = ? AND friend = ?",
                        (request.account, name)).fetchone() is None:
        raise Refusal("item-not-found", "not a contact")
    with store.transaction():
        store.db.execute("INSERT INTO aliases VALUES (?, ?, ?) ON CONFLICT (account, contact) "
                         "DO UPDATE SET alias = excluded.alias", (request.account, name, alias))
        accountsync.raise_version(store, request.account, OWN_PRIVATE_SETTINGS)
    settings = pb.UserPrivateSyncResponse()
    settings.with_properties.alias.add(with_id=name, value=alias)
    pushes.private_settings(request.program, request.account, settings)
    return None
