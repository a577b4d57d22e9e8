"""Remote destruction: commands to delete messages on the peer's devices, and
the peer's receipts for them, sent to "<peer>@remotedestroy.<domain>" (one
to one) or "gremotedestroy.<domain>" (groups). Each is forwarded only once its
author is checked: one may destroy only messages one wrote, in the
conversation the command names, a group's whole history only as its owner
or a manager, and confirm only the destruction of the peer's own messages.
The sender gets a server receipt; a refused command an error."""

import logging

from ..schema import pb
from ..store import now_ms
from . import conversations, messages, wire

log = logging.getLogger("destroys")

CTRL_TYPE = "message.prop.ctrl.msgtype"
ID_LIST = "destroy_msgs_id_list_key"
USER_SERVICE = "remotedestroy"
GROUP_SERVICE = "gremotedestroy"
HISTORY_ROLES = ("owner", "manager")


def is_destruction_address(program, address):
    host = wire.host_of(address)
    domain = program.settings["domain"]
    return host in (USER_SERVICE + "." + domain, GROUP_SERVICE + "." + domain)


def _body(stanza):
    for node in stanza:
        if wire.split_tag(node.tag)[1] == "body":
            return node.text or ""
    return ""


def _json_body(stanza):
    try:
        body = wire.json_value(_body(stanza))
    except ValueError:
        raise messages.Refused("bad-request", "the body is no JSON object")
    if not isinstance(body, dict):
        raise messages.Refused("bad-request", "the body is no JSON object")
    return body


def _ids(value):
    if not isinstance(value, list) or not all(isinstance(i, str) and i for i in value):
        raise messages.Refused("bad-request", "the message ids are no list of texts")
    return value


def _written_by(store, conversation, ids, author):
    for message_id in ids:
        row = store.stored_message(conversation, message_id)
        if row is None or row["sender"] != author:
            raise messages.Refused("forbidden", "message %s is not one of %s's in this conversation" % (message_id, author))


def _one_to_one(program, stanza, kind, sender, peer):
    """The addresses a one-to-one command or receipt goes to."""
    store = program.store
    if not store.account_exists(peer) or peer == sender:
        raise messages.Refused("item-not-found", "no such peer")
    conversation = conversations.single(sender, peer)
    body = _body(stanza)
    destroyed = []
    if kind == "remote_destroy":
        destroyed = _ids([body])
        _written_by(store, conversation, destroyed, sender)
    elif kind == "bulk_remote_destroy":
        destroyed = _ids(_json_body(stanza).get(ID_LIST))
        _written_by(store, conversation, destroyed, sender)
    elif kind == "jid_remote_destroy":
        if wire.bare(body) != sender + "@" + program.settings["domain"]:
            raise messages.Refused("forbidden", "the body names another account than the sender")
        # everything the sender wrote in the conversation until now
        destroyed = store.messages_by(conversation, sender, now_ms() + 1)
    elif kind == "remote_destroy_receipts":
        _written_by(store, conversation, _ids([body]), peer)
    elif kind == "bulk_remote_destroy_receipts":
        # no ids: the receipt for the whole conversation
        if body:
            _written_by(store, conversation, _ids(_json_body(stanza).get(ID_LIST)), peer)
    else:
        raise messages.Refused("bad-request", "no such destruction")
    return [peer], conversation, destroyed


def _group(program, stanza, kind, sender):
    """The accounts a group command or receipt goes to."""
    store = program.store
    body = _json_body(stanza)
    room = body.get("mucroom")
    if not isinstance(room, str) or store.group_role(room, sender) is None:
        raise messages.Refused("forbidden", "not a member of the group")
    conversation = conversations.group(room)
    members = store.group_members(room)
    if kind == "bulk_remote_destroy":
        destroyed = _ids(body.get("messageidlist"))
        _written_by(store, conversation, destroyed, sender)
        return room, members, conversation, destroyed
    if kind == "room_remote_destroy":
        if store.group_role(room, sender) not in HISTORY_ROLES:
            raise messages.Refused("forbidden", "only the owner or a manager destroys the group's history")
        return room, members, conversation, []
    if kind == "muc_remote_destroy_receipts":
        row = store.stored_message(conversation, _ids([body.get("messageid")])[0])
        if row is None:
            raise messages.Refused("item-not-found", "no such message in the group")
        return room, [row["sender"]], conversation, []
    if kind == "room_remote_destroy_receipts":
        commander = body.get("sender")
        if not isinstance(commander, str) or store.group_role(room, commander) not in HISTORY_ROLES:
            raise messages.Refused("forbidden", "the receipt names nobody who may destroy the history")
        return room, [commander], conversation, []
    raise messages.Refused("bad-request", "no such destruction")


def handle(program, stanza):
    """Takes one destruction command or receipt; returns the stanzas to send."""
    settings = program.settings
    sender_full = stanza.get("from")
    sender = wire.node_of(sender_full)
    to = stanza.get("tarno-to") or ""
    stanza_id = stanza.get("id") or ""
    props = wire.properties(stanza) or {}
    kind = props.get(CTRL_TYPE, "")
    try:
        if wire.host_of(sender_full) != settings["domain"] or not stanza_id:
            raise messages.Refused("bad-request", "a destruction needs an id and an account of the domain")
        if wire.host_of(to) == USER_SERVICE + "." + settings["domain"]:
            targets, conversation, destroyed = _one_to_one(program, stanza, kind, sender, wire.node_of(to))
            forwarded_from = sender_full
            peer_address = targets[0] + "@" + settings["domain"]
        else:
            room, targets, conversation, destroyed = _group(program, stanza, kind, sender)
            forwarded_from = "%s@%s/%s" % (room, settings["muc_host"], sender)
            peer_address = room + "@" + settings["muc_host"]
    except messages.Refused as refusal:
        log.warning("refused destruction %r (%s) from %s: %s", stanza_id, kind, sender_full, refusal.text)
        return [wire.error_reply(stanza, refusal.condition, refusal.text)]
    # What was destroyed stays in the history as deleted: a device that
    # pulls it later removes it instead of showing it again.
    program.store.set_message_status(conversation, destroyed, pb.Deleted)
    copy = wire.in_client_namespace(stanza)
    copy.attrib.pop("tarno-to", None)
    copy.set("from", forwarded_from)
    copy.set("to", peer_address)
    content = wire.to_text(copy, "")
    out = [program.deliver(target + "@" + settings["domain"], content) for target in sorted(set(targets) - {sender})]
    # the sender's other devices follow what it destroyed
    out.append(program.deliver(sender + "@" + settings["domain"], content, sender_full))
    out.append(messages.receipt(program, sender_full, stanza_id, now_ms()))
    log.info("forwarded destruction %s (%s) from %s to %s", stanza_id, kind, sender, ", ".join(sorted(targets)))
    return out
