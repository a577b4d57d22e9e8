"""A group's attention messages and pinned messages, kept per account, and
the workspace applications. A message sent as an attention message is marked
for every member; the owner and the managers mark and unmark any message, a
plain member only their own, and not while only the owner may speak. Marks
and confirmations (of pinned and attention messages) are answered at once and
then announced to every device of the account, the asking one included: the
clients change their copies only on that notice."""

from ..schema import pb
from . import conversations, sessions
from .channels import ok
from .iqs import Refusal, handles
from .properties import prepared

ATTENTION = "message.prop.attention"
MARKING_ROLES = ("owner", "manager")

MAX_PAGE = 100
CONFIRMED = 9


def _group_of(request, session_id):
    """The group a session id names for the asking account; refused for
    another account's session or a group the account is not in."""
    own, group = conversations.of_session(session_id)
    if own != request.account or not conversations.is_group_id(group):
        raise Refusal("forbidden", "a session id names the asking account and a group")
    if request.store.group_role(group, own) is None:
        raise Refusal("forbidden", "not a member of the group")
    return group


def _page(store, sql, arguments, length):
    """Up to |length| rows of the query, from the start number towards older
    ones (only negative lengths page); oldest first."""
    if length >= 0:
        return []
    rows = store.db.execute(sql + " ORDER BY m.seq DESC LIMIT ?", arguments + (min(-length, MAX_PAGE),)).fetchall()
    rows.reverse()
    return rows


def _fill(entry, row, status=None):
    entry.id = row["id"]
    entry.seqNo = row["seq"]
    entry.timestamp = row["timestamp_ms"]
    entry.content = row["content"]
    entry.status = row["status"] if status is None else status
    entry.security = bool(row["security"])


@handles("/protocol/xmpp/iq/sessiongroupattentionmessage", pb.GroupAttentionMessageGetRequest)
def attention_page(request, query):
    group = _group_of(request, query.sessionId)
    response = ok(pb.GroupAttentionMessageGetResponse())
    rows = _page(request.store, "SELECT m.* FROM messages m JOIN attention_marks a ON a.seq = m.seq "
                 "WHERE m.conversation = ? AND a.account = ? AND a.group_id = ? AND m.seq <= ?",
                 (conversations.group(group), request.account, group, query.messageSeqNo), query.len)
    for row in rows:
        _fill(response.msgs.add(), row)
    return response


def _known_numbers(store, group, numbers):
    """The numbers among them that the group's history holds, in their order."""
    conversation = conversations.group(group)
    return [seq for seq in numbers
            if store.db.execute("SELECT 1 FROM messages WHERE conversation = ? AND seq = ?",
                                (conversation, seq)).fetchone()]


def mark_sent(store, group, seq, props):
    """A group message sent as an attention message is one for every member."""
    if not props.get(ATTENTION):
        return
    with store.transaction():
        store.db.executemany("INSERT OR IGNORE INTO attention_marks VALUES (?, ?, ?)",
                             [(member, group, seq) for member in store.group_members(group)])


def _may_mark(request, group, numbers):
    """Refused unless the asking account may change the marks of all those
    messages."""
    store = request.store
    if store.group_role(group, request.account) in MARKING_ROLES:
        return
    voice = prepared(request).execute("SELECT value FROM group_properties WHERE group_id = ? AND name = ?",
                                      (group, "only_owner_voice")).fetchone()
    if voice is not None and voice["value"] == "True":
        raise Refusal("forbidden", "only the owner and the managers mark messages in this group")
    conversation = conversations.group(group)
    for seq in numbers:
        row = store.db.execute("SELECT sender FROM messages WHERE conversation = ? AND seq = ?",
                               (conversation, seq)).fetchone()
        if row["sender"] != request.account:
            raise Refusal("forbidden", "a member marks only their own messages")


@handles("/protocol/xmpp/iq/attentionmessagemanagement", pb.AttentionMessageManagementRequest)
def mark_attention(request, query):
    group = _group_of(request, query.sessionId)
    store = request.store
    numbers = _known_numbers(store, group, query.seqNos)
    _may_mark(request, group, numbers)
    with store.transaction():
        for seq in numbers:
            if query.cancel:
                store.db.execute("DELETE FROM attention_marks WHERE account = ? AND group_id = ? AND seq = ?",
                                 (request.account, group, seq))
            else:
                store.db.execute("INSERT OR IGNORE INTO attention_marks VALUES (?, ?, ?)",
                                 (request.account, group, seq))
    if numbers:
        notice = pb.AttentionMessageManagementPresence(sessionId=query.sessionId, seqNos=numbers, cancel=query.cancel)
        program = request.program
        program.send_stanza(sessions.notice(program, request.account, "attentionmessagemanagement", notice))
    return ok(pb.AttentionMessageManagementResponse())


@handles("/protocol/xmpp/iq/sessiongrouptopmessagequery", pb.GroupUnconfirmedTopMessageGetRequest)
def pinned_page(request, query):
    group = _group_of(request, query.sessionId)
    response = ok(pb.GroupUnconfirmedTopMessageGetResponse())
    rows = _page(request.store, "SELECT m.*, p.is_top, c.seq IS NOT NULL AS confirmed FROM messages m "
                 "JOIN pinned p ON p.seq = m.seq AND p.group_id = ? "
                 "LEFT JOIN pin_confirmations c ON c.seq = m.seq AND c.group_id = p.group_id AND c.account = ? "
                 "WHERE m.conversation = ? AND m.seq <= ?",
                 (group, request.account, conversations.group(group), query.messageSeqNo), query.len)
    for row in rows:
        entry = response.msgs.add()
        _fill(entry, row, CONFIRMED if row["confirmed"] else None)
        entry.isTop = bool(row["is_top"])
    return response


@handles("/protocol/xmpp/iq/sessiongrouptopmessageconfirm", pb.GroupTopMessageConfirmRequest)
def confirm_pinned(request, query):
    group = _group_of(request, query.sessionId)
    store = request.store
    numbers = [seq for seq in query.seqNos
               if store.db.execute("SELECT 1 FROM pinned WHERE group_id = ? AND seq = ?", (group, seq)).fetchone()
               or store.db.execute("SELECT 1 FROM attention_marks WHERE account = ? AND group_id = ? AND seq = ?",
                                   (request.account, group, seq)).fetchone()]
    with store.transaction():
        store.db.executemany("INSERT OR IGNORE INTO pin_confirmations VALUES (?, ?, ?)",
                             [(request.account, group, seq) for seq in numbers])
    if numbers:
        notice = pb.GroupTopMessageConfirmPresence(sessionId=query.sessionId, seqNos=numbers)
        program = request.program
        program.send_stanza(sessions.notice(program, request.account, "sessiongrouptopmessageconfirm", notice))
    return ok(pb.GroupTopMessageConfirmResponse())


# The platforms whose applications each client platform lists.
DESKTOPS = (pb.Windows, pb.OSX, pb.Linux)


@handles("/protocol/xmpp/iq/externalapplications", pb.ExternalApplicationsRequest)
def workspace(request, query):
    shown = {pb.AllPlatform, pb.DesktopPlatform if query.app_plt in DESKTOPS else pb.MobilePlatform}
    response = ok(pb.ExternalApplicationsResponse())
    kinds = {}
    for row in request.store.db.execute("SELECT * FROM workspace_apps ORDER BY type_id, priority, id"):
        if row["platform"] not in shown:
            continue
        kind = kinds.get(row["type_id"])
        if kind is None:
            kind = kinds[row["type_id"]] = response.externalAppTypeWithApps.add(
                id=row["type_id"], name=row["type_name"], priority=row["type_id"])
        kind.externalApplications.add(id=row["id"], name=row["name"], externalApplicationPlatform=row["platform"],
                                      appurl=row["url"], iconurl=row["icon"], priority=row["priority"])
    return response
