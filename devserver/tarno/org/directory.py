"""The public directory: pages of the users and groups that chose to be
found (users counted from index 0, groups from 1), the same lists searched
without the public switch, and the group search by a key. The switch table of
the group properties says who is public; users are public until switched off, groups only
once switched on."""

from ..schema import pb
from .iqs import handles
from .properties import answered, prepared as _db


def _record(request, kind, query):
    """Kept for the tests to read back what the directory was asked."""
    request.store.db.execute("INSERT INTO directory_queries (account, kind, start, length, filter, public_only) "
                             "VALUES (?, ?, ?, ?, ?, ?)", (request.account, kind, query.index, query.len,
                                                           query.filter, int(query.checkPublicSwitch)))


def _page(rows, first_index, index, length):
    start = max(index - first_index, 0)
    return rows[start:start + max(length, 0)]


def fill_stranger(info, row):
    info.username = row["account"]
    info.nickname = row["nickname"]


def fill_room(db, room, row):
    room.mucroommname = row["id"]
    room.versioncode = 1
    room.subject = row["name"]
    room.owner = row["owner"]
    room.isPublic = bool(row["public"])
    room.memberCount = db.execute("SELECT COUNT(*) FROM group_members WHERE group_id = ?", (row["id"],)).fetchone()[0]


def _owner(db, info, owner):
    row = db.execute("SELECT account, nickname FROM profiles WHERE account = ?", (owner,)).fetchone()
    info.username = owner
    info.nickname = row["nickname"] if row else ""


def _groups(db, key, public_only):
    return db.execute(
        "SELECT g.id, g.name, g.owner, COALESCE(s.public, 0) AS public FROM groups g "
        "LEFT JOIN public_switches s ON s.kind = 'group' AND s.id = g.id "
        "WHERE (? = '' OR instr(lower(g.name), lower(?)) > 0 OR g.id = ?) "
        "AND (? = 0 OR COALESCE(s.public, 0) = 1) "
        "ORDER BY g.id", (key, key, key, int(public_only))).fetchall()


def add_rooms(request, listed, rows):
    db = request.store.db
    for row in rows:
        found = listed.add()
        fill_room(db, found.mucroom, row)
        found.isMember = request.store.group_role(row["id"], request.account) is not None
        _owner(db, found.owner, row["owner"])


@handles("/protocol/xmpp/iq/publicuser", pb.PublicUserGetRequest)
def public_users(request, query):
    _record(request, "users", query)
    db = _db(request)
    rows = db.execute(
        "SELECT p.account, p.nickname FROM profiles p "
        "LEFT JOIN public_switches s ON s.kind = 'user' AND s.id = p.account "
        "WHERE (? = '' OR instr(lower(p.nickname), lower(?)) > 0 OR p.account = ?) "
        "AND (? = 0 OR COALESCE(s.public, 1) = 1) "
        "ORDER BY p.account", (query.filter, query.filter, query.filter, int(query.checkPublicSwitch))).fetchall()
    response = answered(pb.PublicUserGetResponse)
    response.totalCount = len(rows)
    for row in _page(rows, 0, query.index, query.len):
        fill_stranger(response.publicUserList.add(), row)
    return response


@handles("/protocol/xmpp/iq/publicmuc", pb.PublicMucGetRequest)
def public_groups(request, query):
    _record(request, "groups", query)
    rows = _groups(_db(request), query.filter, query.checkPublicSwitch)
    response = answered(pb.PublicMucGetResponse)
    response.totalCount = len(rows)
    add_rooms(request, response.publicMucList, _page(rows, 1, query.index, query.len))
    return response


@handles("/protocol/xmpp/iq/mucroombasic", pb.MucroomBasicGetRequest)
def search_groups(request, query):
    response = answered(pb.MucroomBasicGetResponse)
    add_rooms(request, response.mucrooms, _groups(_db(request), query.filter, False) if query.filter else [])
    return response
