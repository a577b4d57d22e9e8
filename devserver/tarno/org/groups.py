"""Group creation and membership: the JSON requests in the "req" child of the
mucroom family. Only those the group allows may change it: any member
invites, the owner and managers remove ordinary members, the owner alone
disbands the group or hands it over; the owner cannot leave without handing
it over first."""

import re

from . import accountsync, pushes, rooms, wire
from .iqs import Refusal, handles

GROUP_ID = re.compile(r"^u[0-9]+_[0-9]+$")
ACCOUNT = re.compile(r"^u[0-9A-Za-z]+$")
MUCROOM = "/protocol/xmpp/iq/mucroom"


def request_json(query):
    """The parsed JSON of the query's "req" child."""
    ns = query.tag[1:].split("}")[0] if query.tag.startswith("{") else ""
    text = query.findtext("{%s}req" % ns) if ns else query.findtext("req")
    try:
        return wire.json_value(text or "")
    except ValueError:
        raise Refusal("bad-request", "the request is no JSON", "modify")


def text_field(payload, name):
    value = payload.get(name) if isinstance(payload, dict) else None
    if not isinstance(value, str) or not value:
        raise Refusal("bad-request", "the request needs " + name, "modify")
    return value


def accounts_field(payload, name):
    value = payload.get(name) if isinstance(payload, dict) else None
    if not isinstance(value, list) or not all(isinstance(v, str) and ACCOUNT.match(v) for v in value):
        raise Refusal("bad-request", name + " must be a list of account names", "modify")
    return value


def group_of(request, group_id, roles):
    """The role of the asking account in an existing group, refused unless
    it is one of roles."""
    if not GROUP_ID.match(group_id):
        raise Refusal("bad-request", "not a group id", "modify")
    if request.store.db.execute("SELECT 1 FROM groups WHERE id = ?", (group_id,)).fetchone() is None:
        raise Refusal("item-not-found", "no such group")
    role = request.store.group_role(group_id, request.account)
    if role not in roles:
        raise Refusal("forbidden", "the group does not allow this to " + request.account)
    return role


def group_and_accounts(request, query, field, roles):
    """(group id, listed accounts, asking account's role) of a request that
    names a group and a list of accounts."""
    payload = request_json(query)
    group_id = text_field(payload, "name")
    accounts = accounts_field(payload, field)
    return group_id, accounts, group_of(request, group_id, roles)


def announce(store, group_id, before):
    """Raises the group-list version of each account whose view of the group
    changed: added, removed, or still in it (updated). before: the members
    before the change; call it inside the change's transaction."""
    after = set(store.group_members(group_id))
    for accounts, op in ((after - before, "add"), (before - after, "delete"), (after & before, "update")):
        for account in sorted(accounts):
            accountsync.raise_version(store, account, accountsync.GROUPS, group_id, op)


def existing_accounts(request, names):
    return [name for name in names if request.store.account_exists(name)]


@handles(MUCROOM, None)
async def create(request, query):
    payload = request_json(query)
    group_id = text_field(payload, "name")
    if not GROUP_ID.match(group_id) or group_id.split("_")[0] != request.account:
        raise Refusal("bad-request", "a new group's id starts with its owner's name", "modify")
    subject = payload.get("subject") if isinstance(payload.get("subject"), str) else ""
    members = accounts_field(payload, "members")
    db = request.store.db
    with request.store.transaction():
        if db.execute("SELECT 1 FROM groups WHERE id = ?", (group_id,)).fetchone() is not None:
            raise Refusal("conflict", "the group exists")
        db.execute("INSERT INTO groups VALUES (?, ?, ?)", (group_id, subject, request.account))
        db.execute("INSERT INTO group_members VALUES (?, ?, 'owner')", (group_id, request.account))
        for member in existing_accounts(request, members):
            db.execute("INSERT OR IGNORE INTO group_members VALUES (?, ?, 'member')", (group_id, member))
        announce(request.store, group_id, set())
    await rooms.mirror(request.program, group_id)
    return None


@handles(MUCROOM + "#quit", None)
async def leave(request, query):
    group_id = text_field(request_json(query), "name")
    group_of(request, group_id, ("manager", "member"))
    before = set(request.store.group_members(group_id))
    with request.store.transaction():
        request.store.db.execute("DELETE FROM group_members WHERE group_id = ? AND account = ?",
                                 (group_id, request.account))
        announce(request.store, group_id, before)
    await rooms.mirror(request.program, group_id)
    return None


@handles(MUCROOM + "#roomdestroy", None)
async def disband(request, query):
    group_id = text_field(request_json(query), "name")
    group_of(request, group_id, ("owner",))
    before = set(request.store.group_members(group_id))
    with request.store.transaction():
        request.store.db.execute("DELETE FROM group_members WHERE group_id = ?", (group_id,))
        request.store.db.execute("DELETE FROM groups WHERE id = ?", (group_id,))
        announce(request.store, group_id, before)
    await rooms.mirror(request.program, group_id)
    return None


@handles(MUCROOM + "#invitemember", None)
async def invite(request, query):
    group_id, members, _role = group_and_accounts(request, query, "members", ("owner", "manager", "member"))
    before = set(request.store.group_members(group_id))
    with request.store.transaction():
        for member in existing_accounts(request, members):
            request.store.db.execute("INSERT OR IGNORE INTO group_members VALUES (?, ?, 'member')",
                                     (group_id, member))
        announce(request.store, group_id, before)
    await rooms.mirror(request.program, group_id)
    return None


@handles(MUCROOM + "#kickmember", None)
async def kick(request, query):
    group_id, members, role = group_and_accounts(request, query, "membersToRemove", ("owner", "manager"))
    removable = ("manager", "member") if role == "owner" else ("member",)
    before = set(request.store.group_members(group_id))
    with request.store.transaction():
        for member in members:
            if request.store.group_role(group_id, member) not in removable:
                raise Refusal("forbidden", member + " may not be removed by " + request.account)
        for member in members:
            request.store.db.execute("DELETE FROM group_members WHERE group_id = ? AND account = ?",
                                     (group_id, member))
        announce(request.store, group_id, before)
    await rooms.mirror(request.program, group_id)
    return None


@handles("/protocol/xmpp/iq/mucroomownerchange", None)
async def change_owner(request, query):
    payload = request_json(query)
    group_id = text_field(payload, "mucroom")
    new_owner = text_field(payload, "owner")
    group_of(request, group_id, ("owner",))
    if request.store.group_role(group_id, new_owner) not in ("manager", "member"):
        raise Refusal("not-acceptable", "the new owner must be a member", "modify")
    db = request.store.db
    with request.store.transaction():
        db.execute("UPDATE group_members SET role = 'member' WHERE group_id = ? AND account = ?",
                   (group_id, request.account))
        db.execute("UPDATE group_members SET role = 'owner' WHERE group_id = ? AND account = ?", (group_id, new_owner))
        db.execute("UPDATE groups SET owner = ? WHERE id = ?", (new_owner, group_id))
        announce(request.store, group_id, set(request.store.group_members(group_id)))
    await rooms.mirror(request.program, group_id)
    pushes.group_update(request.program, group_id, owner=new_owner)
    return None


@handles("/protocol/xmpp/iq/joinallmucroom", None)
async def join_all(request, query):
    # Group messages reach every member's bound sessions through the
    # organisation program; the rooms show who is there.
    if not await rooms.join_all(request.program, request.full, request.account):
        raise Refusal("internal-server-error", "the rooms could not be joined", "wait")
    return None
