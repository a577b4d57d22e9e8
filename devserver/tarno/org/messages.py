"""Chat and group messages that prosody hands over before delivery: each is
checked, numbered in its conversation, stamped with its sequence number and
the server time, stored, delivered to every bound session of the recipients
(the sender's own sessions get the stamped copy as its echo), and answered
with a server receipt. A message the client sends again (same id) keeps its
number and is confirmed again, not stored twice. Control messages (receipts
and the like, but not the control-typed content such as pictures and files)
are delivered time-stamped and confirmed, but they are no part
of the chat's numbered history: the clients pull that history by number and
would find a gap at every receipt."""

import logging
import uuid

from ..store import now_ms as store_now_ms
from . import attention, conversations, wire

log = logging.getLogger("messages")

SEQ_NO = "message.prop.seqNo"
TIMESTAMP = "message.prop.timestamp"
MESSAGE_ID = "message.prop.id"
SECURITY = "message.prop.security"
TYPE = "message.prop.type"
CONTROL_TYPE = "message.prop.type.ctrl"
CONTROL_KIND = "message.prop.ctrl.msgtype"
# Control-typed messages that are chat content all the same: pictures,
# voice, video, files, cards, votes, reviews, articles and web pages are
# numbered and kept like texts.
CONTENT_KINDS = ("audio", "image", "video", "file", "card", "muc_vote", "muc_review", "articles", "webpage")
RECEIPTS_PATH = "/protocol/xmpp/extend/server-receipts"


class Refused(Exception):
    def __init__(self, condition, text):
        super().__init__(text)
        self.condition = condition
        self.text = text


def _route(program, stanza):
    """(conversation, recipients' bare addresses, the address it comes from)."""
    settings, store = program.settings, program.store
    sender_full, to = stanza.get("from"), stanza.get("tarno-to") or ""
    account = wire.node_of(sender_full)
    peer = wire.node_of(to)
    if stanza.get("type") == "chat":
        if wire.host_of(to) == "bot." + settings["domain"]:
            # Nothing here plays the bot: the message is numbered in the
            # account's session with it and echoed to the account's devices.
            if not store.subscribes_to(account, "bot", peer):
                raise Refused("forbidden", "not subscribed to the bot")
            return conversations.bot(account, peer), {wire.bare(sender_full)}, sender_full
        if wire.host_of(to) != settings["domain"] or not store.account_exists(peer):
            raise Refused("item-not-found", "no such account")
        return (conversations.single(account, peer), {wire.bare(to), wire.bare(sender_full)}, sender_full)
    if store.group_role(peer, account) is None:
        raise Refused("forbidden", "not a member of the group")
    members = {member + "@" + settings["domain"] for member in store.group_members(peer)}
    return conversations.group(peer), members, "%s@%s/%s" % (peer, settings["muc_host"], account)


def _stamper(stanza, to, sender):
    def stamp(seq, timestamp_ms):
        stamped = wire.in_client_namespace(stanza)
        stamped.attrib.pop("tarno-to", None)
        stamped.set("to", wire.bare(to))
        stamped.set("from", sender)
        wire.set_property(stamped, SEQ_NO, None if seq is None else str(seq))
        wire.set_property(stamped, TIMESTAMP, str(timestamp_ms))
        return wire.to_text(stamped, "")
    return stamp


def receipt(program, to, message_id, timestamp_ms):
    settings = program.settings
    message = wire.element(wire.COMPONENT_NS, "message", {"id": "org-" + str(uuid.uuid4()), "to": to,
                                                          "from": "serverreceipts." + settings["domain"]})
    wire.child(message, settings["namespace_base"] + RECEIPTS_PATH, "received",
               {"id": message_id, "timestamp": str(timestamp_ms)})
    return message


def handle(program, stanza):
    """Takes one handed-over message; returns the stanzas to send."""
    sender_full = stanza.get("from")
    props = wire.properties(stanza)
    message_id = stanza.get("id") or ""
    try:
        if props is None:
            raise Refused("bad-request", "a chat message without properties")
        if not message_id or props.get(MESSAGE_ID, message_id) != message_id:
            raise Refused("bad-request", "a chat message needs an id that its properties repeat")
        valueless = wire.valueless_properties(stanza, (SEQ_NO, TIMESTAMP))
        if valueless:
            raise Refused("bad-request", "a property without a value: " + ", ".join(valueless))
        conversation, recipients, sender = _route(program, stanza)
    except Refused as refusal:
        log.warning("refused message %r from %s: %s", message_id, sender_full, refusal.text)
        return [wire.error_reply(stanza, refusal.condition, refusal.text)]
    store = program.store
    stamp = _stamper(stanza, stanza.get("tarno-to"), sender)
    if props.get(TYPE) == CONTROL_TYPE and props.get(CONTROL_KIND) not in CONTENT_KINDS:
        timestamp = store_now_ms()
        out = [program.deliver(target, stamp(None, timestamp)) for target in sorted(recipients)]
        out.append(receipt(program, sender_full, message_id, timestamp))
        return out
    row = store.stored_message(conversation, message_id)
    if row is None:
        row = store.append_message(conversation, message_id, wire.node_of(sender_full),
                                   props.get(SECURITY) == "encryption", stamp)
        targets = sorted(recipients)
        log.info("message %s numbered %d in %s", message_id, row["seq"], conversation)
        if stanza.get("type") != "chat":
            attention.mark_sent(store, wire.node_of(stanza.get("tarno-to") or ""), row["seq"], props)
    else:
        # a resend: the sender had no confirmation; the others have it already
        targets = [wire.bare(sender_full)]
    out = [program.deliver(target, row["content"]) for target in targets]
    out.append(receipt(program, sender_full, message_id, row["timestamp_ms"]))
    return out
