"""Contacts the server makes and the push switch per chat: adding a friend
makes the roster friendship on both sides at once (no subscription
exchange), and an account switches the push notifications of a chat with a
user or a group on or off."""

from ..schema import pb
from . import accountsync, wire
from .groups import ACCOUNT, GROUP_ID, request_json
from .iqs import Refusal, handles
from .properties import answered

PUSH_STATES = {"open": 1, "close": 0}


@handles("/protocol/xmpp/iq/addfriend", pb.AddFriendRequest)
async def add_friend(request, query):
    friend = query.username
    if not ACCOUNT.match(friend) or not request.store.account_exists(friend):
        raise Refusal("item-not-found", "no such account")
    if friend == request.account:
        raise Refusal("not-acceptable", "an account is no friend of itself", "modify")
    with request.store.transaction():
        request.store.db.executemany("INSERT OR IGNORE INTO friendships VALUES (?, ?)",
                                     [(request.account, friend), (friend, request.account)])
        accountsync.raise_version(request.store, request.account, accountsync.FRIENDS, friend, "add")
        accountsync.raise_version(request.store, friend, accountsync.FRIENDS, request.account, "add")
    if not await request.program.command("befriend", {"user": request.account, "friend": friend}):
        raise Refusal("internal-server-error", "the roster friendship was not made")
    return answered(pb.AddFriendResponse)


@handles("/protocol/xmpp/iq/userprop#pushstatus", None)
def push_status(request, query):
    payload = request_json(query)
    address = payload.get("jid") if isinstance(payload, dict) else None
    state = payload.get("pushstatus") if isinstance(payload, dict) else None
    domain = request.settings["domain"]
    peer = wire.node_of(address or "")
    host = wire.host_of(address or "")
    known = ((host == domain and ACCOUNT.match(peer) and request.store.account_exists(peer))
             or (host == request.settings["muc_host"] and GROUP_ID.match(peer)
                 and request.store.group_role(peer, request.account) is not None))
    if not known or state not in PUSH_STATES:
        raise Refusal("bad-request", "a push state names a known user or one's own group and open or close",
                      "modify")
    with request.store.transaction():
        request.store.db.execute("INSERT OR REPLACE INTO push_states VALUES (?, ?, ?)",
                                 (request.account, peer, PUSH_STATES[state]))
        accountsync.raise_version(request.store, request.account, accountsync.OWN_PRIVATE_SETTINGS)
    return None
