"""Which conversation a message or a session id belongs to: one numbering and
one history per pair of accounts and per group."""


def single(first, second):
    low, high = sorted((first, second))
    return "single:%s|%s" % (low, high)


def group(group_id):
    return "group:" + group_id


def is_group_id(peer):
    # a group id is "u", digits, "_", digits; a user id has no "_"
    return "_" in peer


def of_session(session_id):
    """(own account, peer) named by a session id: the own account name and the
    peer id joined with "_"."""
    own, _, peer = (session_id or "").partition("_")
    return own, peer
