"""The groups' rooms on prosody's MUC service (mod_tarno_rooms): every change
of a group's membership is mirrored to its room's affiliations (owner, admin
for a manager, member), a disbanded group's room is destroyed, and joining
all groups enters the asking resource into each of its account's rooms. The
organisation's store stays the authority; a mirror that fails is logged."""

import logging

from . import wire
from .wire import CONTROL_NS

log = logging.getLogger("rooms")

AFFILIATIONS = {"owner": "owner", "manager": "admin", "member": "member"}


def _members(program, group_id):
    domain = program.settings["domain"]
    return [wire.element(CONTROL_NS, "member", {"jid": row["account"] + "@" + domain,
                                                "affiliation": AFFILIATIONS[row["role"]]})
            for row in program.store.db.execute("SELECT account, role FROM group_members WHERE group_id = ?",
                                                (group_id,))]


async def _ask(program, name, attrs, payload=None):
    done = await program.command(name, attrs, payload, to=program.settings["muc_host"])
    if not done:
        log.warning("the rooms did not take %s %s", name, attrs)
    return done


async def mirror(program, group_id):
    """The room of an existing group made or brought in line; a group that no
    longer exists has its room destroyed."""
    if program.store.db.execute("SELECT 1 FROM groups WHERE id = ?", (group_id,)).fetchone() is None:
        return await _ask(program, "destroy", {"group": group_id})
    return await _ask(program, "room", {"group": group_id}, _members(program, group_id))


async def mirror_all(program):
    for row in program.store.db.execute("SELECT id FROM groups ORDER BY id").fetchall():
        await mirror(program, row["id"])


async def join_all(program, full_jid, account):
    groups = [row["group_id"] for row in
              program.store.db.execute("SELECT group_id FROM group_members WHERE account = ? ORDER BY group_id",
                                       (account,))]
    return await _ask(program, "join", {"jid": full_jid},
                      [wire.element(CONTROL_NS, "room", {"group": group_id}) for group_id in groups])
