"""The notices the organisation pushes to its accounts' clients when their
data change. Every notice comes from the domain, except the user update
notice, which comes from the changed user's address. Each reaches every
bound session of the account it is for."""

import json
import uuid

from ..schema import encode, pb
from . import accountsync, wire


def _deliver(program, account, stanza):
    address = account + "@" + program.settings["domain"]
    program.send_stanza(program.deliver(address, wire.to_text(stanza, wire.CLIENT_NS)))


def _stanza(program, name, sender):
    return wire.element(wire.CLIENT_NS, name, {"from": sender or program.settings["domain"],
                                               "id": "org-" + str(uuid.uuid4())})


def element_notice(program, account, path, text, name="presence", sender=None):
    """A stanza whose child "x", in the namespace of the path, carries the text."""
    stanza = _stanza(program, name, sender)
    wire.child(stanza, program.settings["namespace_base"] + path, "x", text=text)
    _deliver(program, account, stanza)


def property_notice(program, account, property_name, text, sender=None):
    """A presence whose property of that name carries the text."""
    stanza = _stanza(program, "presence", sender)
    wire.child(stanza, wire.PROPERTIES_NS, "properties")
    wire.set_property(stanza, property_name, text)
    _deliver(program, account, stanza)


def presence_notice(program, account, path, message):
    """A session notice (deletion, unread clearing, attention, ...) to the
    account's clients."""
    element_notice(program, account, path, encode(message))


# The notices of the account sync's kinds: each tells the client which kind
# to ask for again.

PRIVATE_SETTINGS_PROPERTY = "presence.privateprop.update.info"
USER_UPDATE_PROPERTY = "presence.prop.update.info"
GLOBAL_PARAMS_PROPERTY = "presence.prop.update.global.params"
FRIENDSHIP_PATH = "/protocol/newsubscribe"
GROUP_UPDATE_PATH = "/protocol/muc#roomupdate"
JOIN_APPLICATION_PATH = "/protocol/muc#joinapplication"


def private_settings(program, account, settings):
    """The account's changed private settings (a UserPrivateSyncResponse
    holding what changed) to its own clients."""
    settings.username = account
    settings.versioncode = accountsync.version(program.store, account, accountsync.OWN_PRIVATE_SETTINGS)
    property_notice(program, account, PRIVATE_SETTINGS_PROPERTY, encode(settings))


def friendship(program, subscriber, authorizer, began):
    """Tells both parties that their friendship began or ended."""
    notice = pb.SubscribedMessage(type=pb.Subscribed if began else pb.UnSubscribed, subscriber=subscriber,
                                  authorizer=authorizer,
                                  authorizerFullJid=authorizer + "@" + program.settings["domain"])
    for account in (subscriber, authorizer):
        notice.friendsVersioncode = accountsync.version(program.store, account, accountsync.FRIENDS)
        element_notice(program, account, FRIENDSHIP_PATH, encode(notice))


def user_update(program, account, fields):
    """The account's changed public fields (a UserPublicSetRequest) to its
    friends and its own clients, from the account's own address."""
    store = program.store
    notice = pb.UserPublicPresenceMessage(
        username=account, userversioncode=accountsync.version(store, account, accountsync.OWN_PUBLIC_INFO),
        friendsversioncode=accountsync.version(store, account, accountsync.FRIENDS))
    notice.update_fields.CopyFrom(fields)
    notice.update_fields.ClearField("username")
    sender = account + "@" + program.settings["domain"]
    friends = [row["friend"] for row in store.db.execute("SELECT friend FROM friendships WHERE account = ?",
                                                           (account,))]
    for target in friends + [account]:
        property_notice(program, target, USER_UPDATE_PROPERTY, encode(notice), sender)


def global_params(program):
    """Announces changed global parameters to every account; the clients
    ask for them."""
    for row in program.store.db.execute("SELECT name FROM accounts"):
        property_notice(program, row["name"], GLOBAL_PARAMS_PROPERTY, "1")


def group_update(program, group, fields=None, owner=None):
    """A group's changed properties (a MucRoomSetPropertiesRequest) and new
    owner to its members, as a message from the domain."""
    store = program.store
    notice = pb.MucRoomUpdatePresenceMessage(versioncode=0, listversioncode=0)
    if fields is not None:
        notice.update_fields.CopyFrom(fields)
    notice.update_fields.mucroommname = group
    if owner:
        notice.owner = owner
    ns = program.settings["namespace_base"] + GROUP_UPDATE_PATH
    for member in store.group_members(group):
        notice.versioncode = notice.listversioncode = accountsync.version(store, member, accountsync.GROUPS)
        stanza = _stanza(program, "message", None)
        wire.child(wire.child(stanza, ns, "x"), ns, "roominfo",
                   text=json.dumps({"name": group, "protoinfo": encode(notice)}))
        _deliver(program, member, stanza)


def join_application(program, group):
    """Tells a group's owner and managers that its join applications changed."""
    for row in program.store.db.execute("SELECT account FROM group_members WHERE group_id = ? AND role IN "
                                        "('owner', 'manager')", (group,)):
        element_notice(program, row["account"], JOIN_APPLICATION_PATH, "")


def notice_from_driver(program, body):
    """The test driver's notice: {"account", "text", and "path" (carried by
    an "x" child, or by its "roominfo" child when "roominfo" is given) or
    "property" (a presence property); "stanza" "presence" (the default) or
    "message"}, from the domain."""
    account, text = str(body["account"]), str(body.get("text", ""))
    if "property" in body:
        property_notice(program, account, str(body["property"]), text)
        return
    stanza = _stanza(program, str(body.get("stanza", "presence")), None)
    ns = program.settings["namespace_base"] + str(body["path"])
    holder = wire.child(stanza, ns, "x", text=None if "roominfo" in body else text)
    if "roominfo" in body:
        wire.child(holder, ns, "roominfo", text=str(body["roominfo"]))
    _deliver(program, account, stanza)

