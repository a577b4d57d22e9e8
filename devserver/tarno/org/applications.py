"""Join applications: an account that is not in a group applies; the
group's owner and managers allow or reject; each side reads back the
records that concern it. Also the user search by a key."""

import json

from ..schema import pb
from . import pushes, rooms, wire
from .groups import ACCOUNT, GROUP_ID, MUCROOM, announce, group_of, request_json, text_field
from .iqs import Refusal, handles
from .properties import answered

SCHEMA = """
CREATE TABLE IF NOT EXISTS group_applications (group_id TEXT NOT NULL, requester TEXT NOT NULL,
    reason TEXT NOT NULL, PRIMARY KEY (group_id, requester));
"""


def _db(request):
    request.store.db.executescript(SCHEMA)
    return request.store.db


@handles(MUCROOM + "#sub", None)
def apply(request, query):
    payload = request_json(query)
    group_id = text_field(payload, "mucroomname")
    reason = payload.get("reason") if isinstance(payload.get("reason"), str) else ""
    if not GROUP_ID.match(group_id):
        raise Refusal("bad-request", "not a group id", "modify")
    db = _db(request)
    if db.execute("SELECT 1 FROM groups WHERE id = ?", (group_id,)).fetchone() is None:
        raise Refusal("item-not-found", "no such group")
    if request.store.group_role(group_id, request.account) is not None:
        raise Refusal("conflict", "already a member")
    db.execute("INSERT OR REPLACE INTO group_applications VALUES (?, ?, ?)", (group_id, request.account, reason))
    pushes.join_application(request.program, group_id)
    return None


@handles(MUCROOM + "#reply", None)
async def reply(request, query):
    entries = request_json(query)
    if not isinstance(entries, list) or not entries:
        raise Refusal("bad-request", "a reply is a list of answers", "modify")
    db = _db(request)
    admitted = set()
    with request.store.transaction():
        for entry in entries:
            group_id = text_field(entry, "mucroomname")
            requester = text_field(entry, "requester")
            answer = text_field(entry, "reply")
            if answer not in ("allow", "reject") or not ACCOUNT.match(requester):
                raise Refusal("bad-request", "an answer is allow or reject for an account", "modify")
            group_of(request, group_id, ("owner", "manager"))
            if db.execute("DELETE FROM group_applications WHERE group_id = ? AND requester = ?",
                          (group_id, requester)).rowcount == 0:
                raise Refusal("item-not-found", "no such application")
            if answer == "allow":
                before = set(request.store.group_members(group_id))
                db.execute("INSERT OR IGNORE INTO group_members VALUES (?, ?, 'member')", (group_id, requester))
                announce(request.store, group_id, before)
                admitted.add(group_id)
    for group_id in sorted(admitted):
        await rooms.mirror(request.program, group_id)
    return None


@handles(MUCROOM + "#request_new", None)
def records(request, query):
    db = _db(request)
    rows = db.execute(
        "SELECT a.group_id, a.requester, a.reason, g.name, g.owner, "
        "CASE WHEN a.requester = ? THEN 'to' ELSE 'from' END AS direction "
        "FROM group_applications a JOIN groups g ON g.id = a.group_id "
        "WHERE a.requester = ? OR a.group_id IN "
        "(SELECT group_id FROM group_members WHERE account = ? AND role IN ('owner', 'manager')) "
        "ORDER BY a.rowid", (request.account, request.account, request.account)).fetchall()
    listed = [{"mucroomname": row["group_id"], "requester": row["requester"], "reason": row["reason"],
               "direction": row["direction"],
               "description": json.dumps({"name": row["name"], "owner": row["owner"]})} for row in rows]
    ns, name = wire.split_tag(query.tag)
    payload = wire.element(ns, name)
    wire.child(payload, ns, "result", text=json.dumps(listed))
    return payload


@handles("/protocol/xmpp/iq/userbasic", pb.UserBasicGetRequest)
def search_users(request, query):
    response = answered(pb.UserBasicGetResponse)
    key = query.filter
    rows = request.store.db.execute(
        "SELECT account, nickname FROM profiles "
        "WHERE account = ? OR (? != '' AND instr(lower(nickname), lower(?)) > 0) "
        "ORDER BY account", (key, key, key)).fetchall()
    for row in rows:
        found = response.users.add()
        found.user.username = row["account"]
        found.user.nickname = row["nickname"]
        found.isFriend = request.store.db.execute("SELECT 1 FROM friendships WHERE account = ? AND friend = ?",
                                                  (request.account, row["account"])).fetchone() is not None
    return response
