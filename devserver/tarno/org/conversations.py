"""Which conversation a message or a session id belongs to: one numbering and
one history per pair of accounts, per group and per account and bot."""

from .iqs import Refusal


def single(first, second):
    low, high = sorted((first, second))
    return "single:%s|%s" % (low, high)


def group(group_id):
    return "group:" + group_id


def bot(account, bot_id):
    return "bot:%s|%s" % (account, bot_id)


def is_group_id(peer):
    # a group id is "u", digits, "_", digits; a user id has no "_"
    return "_" in peer


def of_session(session_id):
    """(own account, peer) named by a session id: the own account name and the
    peer id joined with "_"."""
    own, _, peer = (session_id or "").partition("_")
    return own, peer


def of_asking_account(store, account, session_id):
    """The conversation a session id of the asking account names; refused
    for another account's id and for a group the account is not in."""
    own, peer = of_session(session_id)
    if own != account or not peer:
        raise Refusal("forbidden", "a session id names the asking account first")
    # Bot ids may hold "_" like group ids: a subscribed bot is looked up first.
    if store.subscribes_to(own, "bot", peer):
        return bot(own, peer)
    if is_group_id(peer):
        if store.group_role(peer, own) is None:
            raise Refusal("forbidden", "not a member of the group")
        return group(peer)
    return single(own, peer)
