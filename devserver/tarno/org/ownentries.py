"""The user's own entries: department and department group in the profile,
settings and search switches in the private settings, and the desktop's
away and push state. An account changes only its own entries."""

from ..schema import pb
from . import accountsync, wire
from .iqs import Refusal, handles
from .storage import department_number

USER_SETTINGS = ("sendDestroyReceipts", "sendRecvReadReceipts", "showReceiptsLabel", "publicSwitch",
                 "secModeSwitchHidden")
SEARCH_SWITCHES = ("phonesearch", "velkidsearch")
SWITCH_VALUES = ("on", "off")


def _ok(response):
    response.result.return_code = 0
    response.result.description = ""
    return response


def apply_department_fields(request, query):
    """The department and department group of the own public information
    exchange, inside the caller's transaction."""
    db = request.store.db
    if query.HasField("departmentId"):
        keys = [row["id"] for row in request.store.departments()
                if department_number(row["id"]) == query.departmentId]
        if not keys:
            raise Refusal("item-not-found", "no such department")
        db.execute("UPDATE profiles SET department = ? WHERE account = ?", (keys[0], request.account))
    if query.HasField("group"):
        db.execute("INSERT OR REPLACE INTO department_groups VALUES (?, ?)", (request.account, query.group))


def _json_of(query):
    ns = wire.split_tag(query.tag)[0]
    try:
        value = wire.json_value(query.findtext("{%s}req" % ns) or "")
    except ValueError as failure:
        raise Refusal("bad-request", "the request is no JSON: %s" % failure) from failure
    if not isinstance(value, dict) or not all(isinstance(v, str) for v in value.values()):
        raise Refusal("bad-request", "the request is no object of texts")
    return value


def _store_settings(request, entries):
    with request.store.transaction():
        for name, value in entries.items():
            request.store.db.execute("INSERT OR REPLACE INTO private_settings VALUES (?, ?, ?)",
                                     (request.account, name, value))
        accountsync.raise_version(request.store, request.account, accountsync.OWN_PRIVATE_SETTINGS)


@handles("/protocol/xmpp/iq/userpropertiesset", None)
def user_settings(request, query):
    entries = _json_of(query)
    for name, value in entries.items():
        if name not in USER_SETTINGS or value not in SWITCH_VALUES:
            raise Refusal("bad-request", "no setting %s = %s" % (name[:40], value[:10]))
    _store_settings(request, entries)
    return None


@handles("/protocol/xmpp/iq/user#setsearchswitch", None)
def search_switch(request, query):
    entries = _json_of(query)
    if sorted(entries) != sorted(SEARCH_SWITCHES):
        raise Refusal("bad-request", "the request names both search switches")
    meant = {name: value for name, value in entries.items() if value}
    if len(meant) != 1 or list(meant.values())[0] not in SWITCH_VALUES:
        raise Refusal("bad-request", "exactly one search switch is meant")
    _store_settings(request, meant)
    return None


@handles("/protocol/xmpp/iq/sekropush", None)
def away_and_push(request, query):
    entries = _json_of(query)
    if entries.get("username") != request.account:
        raise Refusal("forbidden", "an account sets only its own state")
    operation = entries.get("operation")
    db = request.store.db
    with request.store.transaction():
        db.execute("INSERT OR IGNORE INTO desktop_state (account) VALUES (?)", (request.account,))
        if operation in ("away", "chat"):
            db.execute("UPDATE desktop_state SET away = ? WHERE account = ?",
                       (int(operation == "away"), request.account))
        elif operation == "add":
            if not entries.get("pushServiceType") or not entries.get("deviceToken"):
                raise Refusal("bad-request", "a push registration names its service and token")
            db.execute("UPDATE desktop_state SET push_service = ?, device_token = ? WHERE account = ?",
                       (entries["pushServiceType"], entries["deviceToken"], request.account))
        elif operation == "remove":
            db.execute("UPDATE desktop_state SET push_service = '', device_token = '' WHERE account = ?",
                       (request.account,))
        else:
            raise Refusal("bad-request", "no operation %s" % str(operation)[:20])
    return None
