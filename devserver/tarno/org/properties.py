"""Group properties and switches (the owner and managers change them; only
the owner names managers) and the public ids of accounts and groups, one
owner per id: a taken id is refused with the error JSON the messenger reads
({"description", "return_code"})."""

import json

from ..schema import pb
from . import pushes, rooms
from .groups import GROUP_ID, MUCROOM, announce, group_of
from .iqs import Refusal, handles

SCHEMA = """
CREATE TABLE IF NOT EXISTS group_properties (group_id TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
    PRIMARY KEY (group_id, name));
CREATE TABLE IF NOT EXISTS public_ids (velkid TEXT PRIMARY KEY, holder TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS public_switches (kind TEXT NOT NULL CHECK (kind IN ('user', 'group')),
    id TEXT NOT NULL, public INTEGER NOT NULL, PRIMARY KEY (kind, id));
"""

ID_TAKEN = 409

SWITCHES = ("only_owner_voice", "only_audio", "velkidsearch", "screenshot_punish", "memberSendTopMessage",
            "autoRequestAgree", "remoteDestroyAllowed", "memberHide", "security")


def prepared(request):
    """The store's database with the tables of groups' properties, public
    ids and public switches."""
    request.store.db.executescript(SCHEMA)
    return request.store.db


def take_public_id(db, holder, velkid):
    """Gives the holder that public id, refused when another holds it (the
    own public information exchange calls it for its velkid field, with the
    tables prepared before its transaction)."""
    row = db.execute("SELECT holder FROM public_ids WHERE velkid = ?", (velkid,)).fetchone()
    if row is not None and row["holder"] != holder:
        raise Refusal("conflict", json.dumps({"description": "this public id is taken", "return_code": ID_TAKEN}))
    db.execute("DELETE FROM public_ids WHERE holder = ?", (holder,))
    db.execute("INSERT INTO public_ids VALUES (?, ?)", (velkid, holder))


def answered(response_type):
    """A response of that type whose result head says it went well."""
    response = response_type()
    response.result.return_code = 0
    response.result.description = ""
    return response


@handles(MUCROOM + "#updatenew", pb.MucRoomSetPropertiesRequest)
async def set_group_properties(request, query):
    group_id = query.mucroommname
    if not GROUP_ID.match(group_id):
        raise Refusal("bad-request", "not a group id", "modify")
    naming_managers = query.HasField("emptyMucroomManagers") or len(query.mucroomManagers) > 0
    group_of(request, group_id, ("owner",) if naming_managers else ("owner", "manager"))
    db = prepared(request)
    with request.store.transaction():
        if query.HasField("subject"):
            db.execute("UPDATE groups SET name = ? WHERE id = ?", (query.subject, group_id))
        if query.HasField("isPublic"):
            db.execute("INSERT OR REPLACE INTO public_switches VALUES ('group', ?, ?)", (group_id, int(query.isPublic)))
        if query.HasField("velkid"):
            take_public_id(db, group_id, query.velkid)
        for name in SWITCHES + ("avatarUrl", "news"):
            if query.HasField(name):
                db.execute("INSERT OR REPLACE INTO group_properties VALUES (?, ?, ?)",
                           (group_id, name, str(getattr(query, name))))
        if naming_managers:
            for manager in query.mucroomManagers:
                if request.store.group_role(group_id, manager) not in ("manager", "member"):
                    raise Refusal("not-acceptable", manager + " is not a member", "modify")
            db.execute("UPDATE group_members SET role = 'member' WHERE group_id = ? AND role = 'manager'", (group_id,))
            for manager in query.mucroomManagers:
                db.execute("UPDATE group_members SET role = 'manager' WHERE group_id = ? AND account = ?",
                           (group_id, manager))
        announce(request.store, group_id, set(request.store.group_members(group_id)))
    if naming_managers:
        await rooms.mirror(request.program, group_id)
    pushes.group_update(request.program, group_id, query)
    return answered(pb.MucRoomSetPropertiesResponse)
