"""The one prosody set-up of the project: its configuration for a run, and
accounts, rosters and login sessions written straight into its data folder
(prosody reads those files when it needs them, so writing them while it runs
works too)."""

import os
import re

MODULES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "prosody")

ACCOUNT_NAME = re.compile(r"^u[0-9A-Za-z]+$")
SESSION_ID = re.compile(r"^[0-9A-Za-z][0-9A-Za-z_-]{0,127}$")
ACCESS_TOKEN = re.compile(r"^[0-9a-fA-F]{32}$")
# What prosody takes in one stanza from the organisation program; a larger one
# ends the program's link for everyone.
COMPONENT_STANZA_LIMIT = 16 * 1024 * 1024
# What prosody reads from a connection at once. Its default, 4 KiB, is half
# of what its socket library takes from the system in one go; what is left
# over waits for a later pass of prosody's loop, a millisecond or more away,
# so that a long answer of the organisation program (a thousand messages of
# history are 2 MB) often crawled through at a few MB a second and took up
# to 0.9 s instead of 0.1 s.
READ_SIZE = 1024 * 1024
_PLAIN = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ._-/:@+=,#")


def lua(text):
    """A Lua string literal holding text exactly, whatever it contains."""
    return '"' + "".join(chr(b) if b in _PLAIN else "\\%d" % b for b in str(text).encode("utf-8")) + '"'


def _encode(name):
    # prosody's file store names hosts and accounts this way
    return "".join(chr(b) if chr(b).isalnum() and b < 128 else "%%%02x" % b for b in name.encode("utf-8"))


def _store_path(settings, host, store, name):
    return os.path.join(settings["paths"]["data"], _encode(host), store, _encode(name) + ".dat")


def _write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".new", "w", encoding="utf-8") as out:
        out.write(content)
    os.replace(path + ".new", path)


def write_account(settings, user, password):
    if not ACCOUNT_NAME.match(user):
        raise ValueError("account names start with u and hold letters and digits only: %r" % user)
    _write(_store_path(settings, settings["domain"], "accounts", user),
           "return {\n\t[\"password\"] = %s;\n};\n" % lua(password))


def account_written(settings, user):
    return os.path.exists(_store_path(settings, settings["domain"], "accounts", user))


def write_roster(settings, user, friends):
    """friends: bare address to display name; both sides subscribed."""
    items = "".join("\t[%s] = { subscription = \"both\"; name = %s; groups = {}; };\n" % (lua(jid), lua(name))
                    for jid, name in sorted(friends.items()))
    _write(_store_path(settings, settings["domain"], "roster", user),
           "return {\n\t[false] = { version = 1; };\n%s};\n" % items)


def write_login_session(settings, session_id, user):
    if not SESSION_ID.match(session_id) or not ACCOUNT_NAME.match(user):
        raise ValueError("bad login session %r for %r" % (session_id, user))
    _write(os.path.join(settings["paths"]["sessions"], session_id), user + "\n")


def write_configuration(settings):
    paths, ports, domain = settings["paths"], settings["ports"], settings["domain"]
    organisation = settings["organisation"]
    # "register" for the signed-in user's own password change; no new accounts
    modules = ["roster", "saslauth", "tls", "disco", "ping", "time", "presence", "register"]
    if settings["own_mechanisms"]:
        modules.append("druv_sasl")
    if organisation:
        modules.append("tarno_org")
    ssl = "{ key = %s; certificate = %s; }" % (lua(paths["key"]), lua(paths["certificate"]))
    lines = [
        "daemonize = false",
        "data_path = %s" % lua(paths["data"]),
        "certificates = %s" % lua(settings["folder"]),
        "plugin_paths = { %s }" % lua(MODULES),
        # prosody refuses to run as root with mod_posix, which it loads by itself
        'modules_disabled = { "posix", "s2s" }',
        "modules_enabled = { %s }" % ", ".join(lua(m) for m in modules),
        'authentication = "internal_plain"',
        'storage = "internal"',
        "allow_registration = false",
        'interfaces = { "127.0.0.1" }',
        'local_interfaces = { "127.0.0.1" }',
        "c2s_ports = { %d }" % ports["c2s"],
        "component_ports = { %d }" % ports["component"] if organisation else "component_ports = { }",
        'component_interfaces = { "127.0.0.1" }',
        "component_stanza_size_limit = %d" % COMPONENT_STANZA_LIMIT,
        "network_default_read_size = %d" % READ_SIZE,
        "s2s_ports = { }", "http_ports = { }", "https_ports = { }",
        "c2s_require_encryption = true",
        "log = { info = %s }" % lua(paths["prosody_log"]),
        "druv_server_key = %s" % lua(settings["server_key"]),
        "druv_sessions_path = %s" % lua(paths["sessions"]),
        "druv_tokens_path = %s" % lua(paths["tokens"]),
        "druv_refusal_path = %s" % lua(paths["refusal"]),
        "druv_refuse_by_challenge = %s" % ("true" if settings["refuse_by_challenge"] else "false"),
        "tarno_org_host = %s" % lua(settings["org_host"]),
        "tarno_namespace_base = %s" % lua(settings["namespace_base"]),
        "tarno_muc_host = %s" % lua(settings["muc_host"]),
        "tarno_domain = %s" % lua(domain),
        "VirtualHost %s" % lua(domain),
        "    ssl = %s" % ssl,
        "Component %s \"muc\"" % lua(settings["muc_host"]),
    ]
    if organisation:
        # the groups' rooms, made and changed by the organisation program
        lines += ['    modules_enabled = { "tarno_rooms" }']
    if organisation:
        lines += ["Component %s" % lua(settings["org_host"]),
                  "    component_secret = %s" % lua(settings["component_secret"]),
                  # the program delivers and answers in the users' and services' names
                  "    validate_from_addresses = false"]
        lines += ["Component %s \"tarno_relay\"" % lua(service) for service in settings["services"]]
    _write(paths["prosody_config"], "\n".join(lines) + "\n")
    os.makedirs(paths["sessions"], exist_ok=True)
    os.makedirs(paths["tokens"], exist_ok=True)


def account_of_access_token(settings, token):
    """The account that signed in naming the access token, or None."""
    if not ACCESS_TOKEN.match(token or ""):
        return None
    try:
        with open(os.path.join(settings["paths"]["tokens"], token.lower()), encoding="utf-8") as source:
            account = source.readline().strip()
    except OSError:
        return None
    return account if ACCOUNT_NAME.match(account) else None
