"""Who has read a group's messages: members' read receipts sent to the
message-status service are kept per message, and a member asks which
members have and have not read one. Readers who have left the group since
stay listed; the messenger drops them."""

import logging

from ..store import now_ms as store_now_ms
from . import conversations, messages, wire
from .groups import GROUP_ID
from .iqs import Refusal, handles

log = logging.getLogger("readstatus")

SERVICE = "mucmessagestatus"
READ_RECEIPTS = "muc_read_receipts"
CONTROL_KIND = "message.prop.ctrl.msgtype"
PATH = "/protocol/xmpp/iq/mucmessagestatus"


def is_for_service(program, stanza):
    return wire.bare(stanza.get("tarno-to")) == SERVICE + "." + program.settings["domain"]


def take(program, stanza):
    """A message to the service: a member's read receipts are kept and
    confirmed with a server receipt (the stanzas to send), anything else is
    logged and dropped."""
    sender = stanza.get("from") or ""
    account = wire.node_of(sender) if wire.host_of(sender) == program.settings["domain"] else ""
    kind = (wire.properties(stanza) or {}).get(CONTROL_KIND)
    try:
        body = wire.json_value(stanza.findtext("{%s}body" % wire.COMPONENT_NS) or "")
    except ValueError:
        body = None
    group_id = body.get("mucroom") if isinstance(body, dict) else None
    ids = body.get("messageidlist") if isinstance(body, dict) else None
    if (kind != READ_RECEIPTS or not account or not isinstance(group_id, str) or not GROUP_ID.match(group_id)
            or not isinstance(ids, list) or program.store.group_role(group_id, account) is None):
        log.info("dropped a message from %s to the message-status service", sender)
        return []
    rows = [(group_id, message_id, account) for message_id in ids if isinstance(message_id, str) and message_id]
    with program.store.transaction():
        program.store.db.executemany("INSERT OR IGNORE INTO group_reads VALUES (?, ?, ?)", rows)
    return [messages.receipt(program, sender, stanza.get("id") or "", store_now_ms())]


def _member_list(parent, ns, name, accounts):
    listed = wire.child(parent, ns, name)
    for account in accounts:
        wire.child(listed, ns, "member", text=account)


@handles(PATH, None)
def message_status(request, query):
    ns = wire.split_tag(query.tag)[0]
    group_id = (query.findtext("{%s}mucroom" % ns) or "").strip()
    message_id = (query.findtext("{%s}messageid" % ns) or "").strip()
    if not GROUP_ID.match(group_id) or not message_id:
        raise Refusal("bad-request", "the request needs a group and a message id", "modify")
    if request.store.group_role(group_id, request.account) is None:
        raise Refusal("forbidden", "not a member of the group")
    message = request.store.stored_message(conversations.group(group_id), message_id)
    if message is None:
        raise Refusal("item-not-found", "no such message in the group")
    readers = [row["account"] for row in request.store.db.execute(
        "SELECT account FROM group_reads WHERE group_id = ? AND message_id = ? ORDER BY account",
        (group_id, message_id))]
    unread = [member for member in request.store.group_members(group_id)
              if member != message["sender"] and member not in readers]
    answer = wire.element(ns, "mucmessagestatus")
    _member_list(answer, ns, "unread", unread)
    _member_list(answer, ns, "read", readers)
    return answer
